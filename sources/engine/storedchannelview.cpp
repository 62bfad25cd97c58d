/*
 * Keeps an edit field in step with a stored channel. Binding, refreshing and channel notifications
 * all meet in onChannelChanged, which updates valid and isSyn, and with them the enabled state,
 * then loads the stored value as current; setCurrent hands it on as the new edit.
 */
#include "engine/storedchannelview.h"

#include "zenkot/units/storedchannel.h"

namespace Quor::Ferlo::Engine {

StoredChannelView::StoredChannelView(QQuickItem *parent)
    : QQuickItem(parent)
{
}

StoredChannelView::~StoredChannelView() = default;

IStoredChannel *StoredChannelView::channel() const
{
    return m_channel;
}

void StoredChannelView::setValue(const QVariant &value)
{
    m_value = value;
    setChanged(m_value != m_current);
    emit valueChanged();
}

void StoredChannelView::setCurrent(const QVariant &current)
{
    m_current = current;
    emit currentChanged();
    setValue(QVariant(m_current));
}

void StoredChannelView::setChanged(bool changed)
{
    if (changed == m_changed)
        return;
    m_changed = changed;
    emit changedChanged();
}

void StoredChannelView::setIgnoreChannel(bool ignore)
{
    if (ignore == m_ignoreChannel)
        return;
    m_ignoreChannel = ignore;
    emit ignoreChannelChanged();
    updateEnabled();
}

// Enabled is worked out again even when the flag kept its value, so a setEnabled from elsewhere
// lasts only until the next notification.
void StoredChannelView::setValid(bool valid)
{
    if (valid != m_valid) {
        m_valid = valid;
        emit validChanged();
    }
    updateEnabled();
}

void StoredChannelView::setIsSyn(bool isSyn)
{
    if (isSyn != m_isSyn) {
        m_isSyn = isSyn;
        emit isSynChanged();
    }
    updateEnabled();
}

void StoredChannelView::updateEnabled()
{
    setEnabled((m_valid && m_isSyn) || m_ignoreChannel);
}

void StoredChannelView::setValueFromJson(const QJsonObject &value)
{
    setValue(QVariant(value));
}

void StoredChannelView::setValueFromJsonArray(const QJsonArray &value)
{
    setValue(QVariant(value));
}

void StoredChannelView::setChannel(IStoredChannel *channel)
{
    // Dropping the old connection first also keeps a second binding to the same channel from
    // delivering each notification twice.
    if (m_channel)
        disconnect(m_channel, &QMutable::changed, this, &StoredChannelView::onChannelChanged);
    m_channel = channel;
    if (!channel)
        return;
    connect(channel, &QMutable::changed, this, &StoredChannelView::onChannelChanged);
    onChannelChanged(true);
}

void StoredChannelView::refresh()
{
    onChannelChanged(true);
}

void StoredChannelView::onChannelChanged(bool isSyn)
{
    // Without a channel (gone, or never bound) there is nothing valid to show.
    setValid(m_ignoreChannel || (m_channel && m_channel->storedValue()->isValid()));
    setIsSyn(isSyn);
    // An unsettled notification (isSyn false) leaves current and the edit as they were; the field
    // is merely disabled, unless it ignores its channel.
    if (isSyn && m_channel)
        setCurrent(m_channel->storedValue()->toVariant());
}

} // namespace Quor::Ferlo::Engine
