/*
 * Carries alarms from stored channels to an alert controller, and acceptances back to the unit
 * that raised them. ZenkotAlert keeps the last valid state of its channel in m_active and turns
 * changes of it into report and deleteMessage calls, which Alert forwards to its handler. In the
 * other direction acceptMessage informs the handler and then lets sendAccept build a command
 * addressed through the owning entity.
 */
#include "logic/entities/alerts.h"

#include "logic/entities/engineryobject.h"
#include "zenkot/bundleitem.h"
#include "zenkot/classid.h"
#include "zenkot/enumdata.h"
#include "zenkot/units/storedchannel.h"

#include <QMetaEnum>
#include <QPointer>

namespace Quor::Ferlo::Logic::Entities {

IAlertNode::IAlertNode(QObject *parent)
    : QObject(parent)
{
}

void IAlertNode::sendAccept(const QString &id)
{
    IEntity *owner = entity();
    if (!owner)
        return;
    // Empty parts are kept, so "Key/" still counts as two parts with an empty tag, while "Key"
    // (one part) and "a/b/c" (three) end here.
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 2)
        return;
    bool known = false;
    // The known flag decides, not the returned number, which is -1 for an unknown key.
    const int classId =
        QMetaEnum::fromType<Zenkot::ClassId::Enum>().keyToValue(parts.at(0).toLatin1().constData(), &known);
    if (!known)
        return;
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::set;
    item->setAddress(owner->taggedAddress(classId, parts.at(1), true));
    auto *command = new Zenkot::EnumData<Zenkot::AlertCommand::Enum>;
    command->value = Zenkot::AlertCommand::Accept;
    item->setData(command);
    QVector<Zenkot::SynItem *> items{item};
    owner->send(items);
}

Alert::Alert(QObject *parent)
    : IAlertNode(parent)
{
}

IEntity *Alert::entity() const
{
    // Null when the parent is missing or is no IEntity; sendAccept then sends nothing.
    return qobject_cast<IEntity *>(parent());
}

void Alert::acceptMessage(const QString &id)
{
    if (m_handler)
        m_handler->messageAccepted(this, id);
    sendAccept(id);
}

void Alert::report(const QString &id, bool isAlarmed, const QString &text, const QDateTime &date,
                   const QDateTime &eventDate)
{
    // Only eventDate is replaced when invalid; date is passed on as it came, and ZenkotAlert
    // passes an invalid one on purpose.
    if (m_handler)
        m_handler->addKeyMessage(this, id, isAlarmed, text, date,
                                 eventDate.isValid() ? eventDate : QDateTime::currentDateTime());
}

void Alert::reportRaw(const QString &id, bool isAlarmed, const QString &text, const QDateTime &date,
                      const QDateTime &eventDate)
{
    if (m_handler)
        m_handler->addRawMessage(this, id, isAlarmed, text, date,
                                 eventDate.isValid() ? eventDate : QDateTime::currentDateTime());
}

void Alert::deleteMessage(const QString &id)
{
    if (m_handler)
        m_handler->deleteMessage(this, id);
}

ZenkotAlert::ZenkotAlert(IStoredChannel *channel, const QString &id, const QString &text, bool deleteOnClear,
                         bool enabled, EngineryObject *owner)
    : Alert(owner)
    , m_enabled(enabled)
{
    if (!channel || !channel->storedValue()->toVariant().canConvert<bool>())
        return;
    // The channel is the context: the connection ends with it. The alert may
    // go first (a sibling child of the owner), hence the guard.
    const QPointer<ZenkotAlert> self(this);
    // The signal's bool is ignored, as onPermanent reads the stored value itself. Being direct,
    // the call runs in the emitting thread before the emission returns.
    QObject::connect(
        channel, &IStoredChannel::permanent, channel,
        [self, channel, id, text, deleteOnClear](bool, const QDateTime &eventDate) {
            if (self)
                self->onPermanent(channel, id, text, deleteOnClear, eventDate);
        },
        Qt::DirectConnection);
}

void ZenkotAlert::onPermanent(IStoredChannel *channel, const QString &id, const QString &text, bool deleteOnClear,
                              const QDateTime &eventDate)
{
    const IStoredValue *stored = channel->storedValue();
    // An invalid value leaves m_active alone, so true, invalid, true reports once.
    if (!stored->isValid())
        return;
    const bool value = stored->toVariant().toBool();
    if (value == m_active)
        return;
    // Recorded even while disabled, so that setEnabled can later report an alarm that rose in the
    // meantime.
    m_active = value;
    if (value && m_enabled)
        report(id, true, text, QDateTime(), eventDate);
    // Does not depend on m_enabled: a message reported before disabling still goes when the
    // channel falls.
    if (!value && deleteOnClear)
        deleteMessage(id);
}

void ZenkotAlert::setEnabled(const QDateTime &eventDate, const QString &id, const QString &text, bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_active && enabled)
        report(id, true, text, QDateTime(), eventDate);
}

} // namespace Quor::Ferlo::Logic::Entities
