/*
 * Moves one stored value between preliminary, final and empty, and tells the rest of the client. A
 * preliminary write starts or restarts the hold timer; a final write or the timer's expiry settles
 * the value. On these paths the stored value is altered first, then updateProps refreshes the
 * derived classes' caches, and only then do followers and slots hear of it, so they read current
 * properties. Acknowledgements bypass this path and touch just the pending ids and their flag.
 */
#include "zenkot/units/storedchannel.h"

#include <QTimerEvent>

#include <algorithm>

namespace Quor::Ferlo {

IStoredChannel::IStoredChannel(IStoredValue *value) : m_storedValue(value) {}

IStoredChannel::~IStoredChannel() = default;

void IStoredChannel::follow(Follower follower)
{
    if (!follower)
        return;
    if (!m_follower) {
        m_follower = std::move(follower);
        return;
    }
    // A second follower is rare: chained behind the first.
    m_follower = [first = std::move(m_follower), second = std::move(follower)](
                     IStoredChannel &channel, bool permanent, const QDateTime &time) {
        first(channel, permanent, time);
        second(channel, permanent, time);
    };
}

void IStoredChannel::announcePermanent(bool permanent, const QDateTime &time)
{
    if (m_follower)
        m_follower(*this, permanent, time);
    emit this->permanent(permanent, time);
}

void IStoredChannel::setPermanentTimeout(int ms)
{
    // For example, 50 becomes 100 and 20000 becomes 10000.
    m_holdInterval = std::clamp(ms, 100, 10000);
}

void IStoredChannel::setSender(const QJsonObject &sender)
{
    if (m_sender == sender)
        return;
    m_sender = sender;
    emit senderChanged();
}

void IStoredChannel::setSenderValue(const QString &key, const QJsonValue &value)
{
    const auto it = m_sender.constFind(key);
    // The end check keeps a missing key apart from a stored null, so adding a null under a new key
    // still counts as a change.
    if (it != m_sender.constEnd() && it.value() == value)
        return;
    m_sender.insert(key, value);
    emit senderChanged();
}

void IStoredChannel::removeSenderValue(const QString &key)
{
    if (!m_sender.contains(key))
        return;
    m_sender.remove(key);
    emit senderChanged();
}

void IStoredChannel::hold(const QDateTime &time)
{
    updateProps();
    // A further preliminary write restarts the interval: with 100 ms and writes at 0 and 60 ms,
    // the fallback comes at about 160 ms.
    if (m_holdTimer > 0)
        killTimer(m_holdTimer);
    m_holdTimer = startTimer(m_holdInterval, Qt::CoarseTimer);
    if (m_holdTimer > 0) {
        announcePermanent(false, time);
        return;
    }
    // Without a timer nothing would ever fall back: show the value as final.
    announcePermanent(true, time);
    emit changed(true);
}

void IStoredChannel::settle(const QDateTime &time, int index)
{
    if (m_holdTimer > 0)
        killTimer(m_holdTimer);
    // Marked idle before the announcements, so a follower or slot that asks isHolding gets false.
    m_holdTimer = -1;
    m_storedValue->settleHistory(index);
    updateProps();
    announcePermanent(true, time);
    // A hold that outlived a reset falls back to nothing: no data to read.
    emit changed(!m_storedValue->isEmpty());
}

void IStoredChannel::releaseRequest(const QUuid &request, const QDateTime &time)
{
    // The signals sent by settle still find this request in the pending set.
    settle(time, -1);
    // An id that was not pending leaves the flag alone. With A and B pending, the final value for
    // A keeps the flag and the one for B clears it.
    if (m_pending.remove(request) && m_pending.isEmpty())
        m_storedValue->clearRequestPending();
}

// Only a null error means acceptance; an empty but non-null one is a rejection. A rejection leaves
// the value and the pending set as they were.
void IStoredChannel::registerAck(const QUuid &request, const QDateTime &time, const QByteArray &error)
{
    Q_UNUSED(time)
    if (!error.isNull()) {
        emit changed(true);
        emit this->error(error);
        return;
    }
    // Set on every accepted acknowledgement, not only the first: a reset
    // clears the flag but keeps the pending ids, and the next request must
    // still show as pending.
    m_storedValue->setRequestPending();
    if (m_pending.contains(request))
        qWarning("duplicate keys");
    else
        m_pending.insert(request);
    emit changed(false);
}

void IStoredChannel::resetValue(const QDateTime &time)
{
    m_storedValue->reset();
    updateProps();
    announcePermanent(true, time);
    // Not settled data: a slot that reads the value on changed(true) must
    // not take the emptied one for a report.
    emit changed(false);
}

void IStoredChannel::timerEvent(QTimerEvent *event)
{
    // Qt timers repeat until killed; settle kills this one, so each hold falls back once. No
    // report supplies a time here, so the current time is used.
    if (event->timerId() == m_holdTimer)
        settle(QDateTime::currentDateTime(), 0);
}

IStoredChannelProp::IStoredChannelProp(IStoredValue *value) : IStoredChannel(value) {}

IStoredChannelProp::~IStoredChannelProp() = default;

void IStoredChannelProp::setValue(const QVariant &value)
{
    // Without a setter the write is dropped.
    if (m_setter)
        m_setter(value);
}

void IStoredChannelProp::initProps()
{
    // Fills the cache without emitting updated, so later refreshes report only differences from
    // this point.
    m_value = storedValue()->toVariant();
    m_state = storedValue()->state();
}

void IStoredChannelProp::updateProps()
{
    if (refreshProps())
        emit updated();
}

bool IStoredChannelProp::refreshProps()
{
    // Both updates run before their results are combined; a direct || between the calls would skip
    // the state whenever the value had changed.
    const bool valueChanged = updateValueProp();
    const bool stateChanged = updateStateProp();
    return valueChanged || stateChanged;
}

bool IStoredChannelProp::updateValueProp()
{
    QVariant current = storedValue()->toVariant();
    if (current == m_value)
        return false;
    m_value = std::move(current);
    return true;
}

bool IStoredChannelProp::updateStateProp()
{
    const StoreType::Enum current = storedValue()->state();
    if (current == m_state)
        return false;
    m_state = current;
    return true;
}

IStoredChannelPropInc::IStoredChannelPropInc(IStoredValue *value) : IStoredChannelProp(value) {}

void IStoredChannelPropInc::initProps()
{
    IStoredChannelProp::initProps();
    m_inconsistent = storedValue()->isInconsistent();
}

bool IStoredChannelPropInc::refreshProps()
{
    // Stored first for the same reason: the inconsistent flag must be refreshed even when the base
    // already reports a change.
    const bool changed = IStoredChannelProp::refreshProps();
    const bool inconsistentChanged = updateInconsistentProp();
    return changed || inconsistentChanged;
}

bool IStoredChannelPropInc::updateInconsistentProp()
{
    const bool current = storedValue()->isInconsistent();
    if (current == m_inconsistent)
        return false;
    m_inconsistent = current;
    return true;
}

} // namespace Quor::Ferlo
