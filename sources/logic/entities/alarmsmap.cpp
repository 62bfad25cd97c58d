/*
 * Flattens the named alerts of indicators into table rows and passes them to the alert controller
 * as messages. addIndicator makes a row for each alarm parameter, fills it from what the unit
 * already holds and then follows the unit's permanent signal. Each signal leads to update, which
 * changes the row of the last alert, emits the touched columns and reports or deletes its message.
 * Both paths read an alert through stateOf, so it looks the same at load and on change. m_rowIndex
 * mirrors the positions in m_rows, and the two must be changed together.
 */
#include "logic/entities/alarmsmap.h"

#include "bam/auth/sender.h"
#include "bam/projectindex.h"
#include "logic/entities/alarmparams.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/alarm.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlgroupalertfunit.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// One alert as a row needs it. status is what the table shows and alertStatus is what decides
// about messages; they are kept apart because an invalid alert still has a real status.
struct AlertState
{
    int status = AlarmsMapStatus::Empty;
    Zenkot::AlertStatus::Enum alertStatus = Zenkot::AlertStatus::Normal;
    bool hasAlarm = false;
    QDateTime alarmTime;
    QString alarmSender; // null unless a user sent it
    qint64 alarmCount = -1;
};

AlertState stateOf(const Zenkot::NamedAlert &alert)
{
    Zenkot::AlertStateValue value;
    value.fill(alert.object);
    AlertState state;
    state.alertStatus = value.status;
    // Invalid overrides the shown status alone. An invalid alert with status Alarmed shows as
    // Invalid, but alertStatus stays Alarmed and its message is still reported.
    if (alert.invalid) {
        state.status = AlarmsMapStatus::Invalid;
    } else {
        switch (value.status) {
        case Zenkot::AlertStatus::Normal: state.status = AlarmsMapStatus::Normal; break;
        case Zenkot::AlertStatus::Alarmed: state.status = AlarmsMapStatus::Alarmed; break;
        case Zenkot::AlertStatus::Accepted: state.status = AlarmsMapStatus::Accepted; break;
        case Zenkot::AlertStatus::Unaccepted: state.status = AlarmsMapStatus::Unaccepted; break;
        default: state.status = AlarmsMapStatus::Empty; break;
        }
    }
    // Without an alarm the defaults stay: null time, null sender and count -1, the same values
    // update writes into a row whose alarm has gone.
    if (const Zenkot::Alarm *alarm = value.alarm.constData()) {
        state.hasAlarm = true;
        state.alarmTime = alarm->timestamp;
        Auth::senderDisplayName(alarm->sender.constData(), state.alarmSender);
        state.alarmCount = alarm->count;
    }
    return state;
}

// The display name of the sender the unit keeps under name; false when it
// keeps none.
bool acceptorOf(const Zenkot::FRLGroupAlertFUnit &unit, const QString &name, QString &acceptor)
{
    // The unit keeps the senders as one JSON object keyed by alert name. On false the acceptor
    // argument is left untouched.
    const QJsonObject senders = unit.sender();
    if (!senders.contains(name))
        return false;
    Auth::Sender sender;
    sender.fill(senders.value(name).toObject());
    Auth::senderDisplayName(&sender, acceptor);
    return true;
}

QString alarmsKey()
{
    return QString::fromLatin1(
        QMetaEnum::fromType<Zenkot::ClassId::Enum>().valueToKey(Zenkot::ClassId::Indicator_Alarms));
}

} // namespace

AlarmsMapRow::AlarmsMapRow(QObject *parent)
    : IAlertNode(parent)
{
}

void AlarmsMapRow::acceptMessage(const QString &id)
{
    // An empty id stands for the row's own message. The handler is told first and the accept is
    // sent afterwards, also when there is no handler.
    const QString message = id.isEmpty() ? m_messageId : id;
    if (m_handler)
        m_handler->messageAccepted(this, message);
    sendAccept(message);
}

IEntity *AlarmsMapRow::entity() const
{
    return m_entity.data();
}

void AlarmsMapRow::reportRaw(bool isAlarmed, const QDateTime &date, const QDateTime &eventDate)
{
    // An invalid event date is replaced by the current time, so the controller gets a usable one
    // even for an alert without a timestamp.
    if (m_handler)
        m_handler->addRawMessage(this, m_messageId, isAlarmed, m_messageText, date,
                                 eventDate.isValid() ? eventDate : QDateTime::currentDateTime());
}

void AlarmsMapRow::reportKey(bool isAlarmed, const QDateTime &date, const QDateTime &eventDate)
{
    if (m_handler)
        m_handler->addKeyMessage(this, m_messageId, isAlarmed, m_messageText, date,
                                 eventDate.isValid() ? eventDate : QDateTime::currentDateTime());
}

void AlarmsMapRow::deleteMessage()
{
    if (m_handler)
        m_handler->deleteMessage(this, m_messageId);
}

// The map gets a new random uuid each time it is built, so that id cannot be used to recognise it
// later.
AlarmsMapObject::AlarmsMapObject(int id, const QString &name, Synchronizer::IKiroManager *manager)
    : IEntity(id, QUuid::createUuid(), name, manager)
{
}

void AlarmsMapObject::addIndicator(const QSharedPointer<EngineryShell> &object, const Bam::Root &root,
                                   const Bam::ProjectIndex &index, Logic::IAlertController *handler)
{
    const bool defaultType = EntityOptions::current().enableEngineryDefaultType;
    if (!object || object->type() != Bam::EngineryType::Indicator)
        return;
    // The shell type does not reveal the alarm interface, hence the cross cast; an indicator
    // without the interface or without a unit adds no rows.
    auto *source = dynamic_cast<IAlarmsMapSource *>(object.data());
    Zenkot::FRLGroupAlertFUnit *unit = source ? source->alarmsUnit() : nullptr;
    if (!unit)
        return;

    const Bam::Enginery &record = object->record();
    const QString key = alarmsKey();
    RowsByName rows;
    for (const AlarmParams &params : source->alarmsParams()) {
        if (index.engineryIndex(record.id) < 0)
            continue;
        auto *row = new AlarmsMapRow(this);
        row->m_entity = object.data();
        row->m_engineryId = record.id;
        row->m_handler = handler;
        QList<qint32> ids;
        Bam::engineryLocations(record.id, row->m_locationName, ids, root, index);
        row->m_locationIds = ids.toVector();
        row->m_engineryName = record.displayName();
        const qint32 customType = Bam::customTypeIdOf(record.id, root, index);
        // A custom type wins over the built-in one. With neither a custom type nor the default
        // type setting, m_type keeps its initial value.
        if (customType >= 0)
            row->m_type = customType;
        else if (defaultType)
            row->m_type = record.type;
        // For a parameter named Overheat the id is Indicator_Alarms/Overheat. It also serves as
        // the text when the title is null; a title that is empty but not null is kept as it is.
        row->m_messageId = QStringLiteral("%1/%2").arg(key, params.name);
        row->m_unit = params.title.isNull() ? row->m_messageId : params.title;
        row->m_messageText = row->m_unit;

        // The signal connected below brings later changes alone, so alerts the unit already holds
        // are read here. Without one the row keeps its initial values.
        const auto found = unit->values().constFind(params.name);
        const bool hasAlert = found != unit->values().constEnd();
        AlertState state;
        if (hasAlert) {
            state = stateOf(found.value());
            row->m_status = state.status;
            if (state.hasAlarm) {
                row->m_alarmTime = state.alarmTime;
                row->m_alarmSender = state.alarmSender;
                row->m_alarmCount = state.alarmCount;
            }
            if (state.status == AlarmsMapStatus::Accepted) {
                row->m_acceptTime = found.value().timestamp;
                acceptorOf(*unit, params.name, row->m_acceptor);
            }
        }

        // The size before the append is the new row's position: with two rows present the third
        // gets index 2. Swapping these two lines would shift the index by one.
        m_rowIndex.insert(row, m_rows.size());
        m_rows.append(row);
        rows.insert(params.name, row);
        emit rowsChanged();

        // Alerts that are active or waiting for acceptance are announced at load. Normal and
        // accepted ones have no message yet, so there is nothing to delete as in update.
        if (hasAlert && state.alertStatus == Zenkot::AlertStatus::Alarmed)
            row->reportRaw(true, QDateTime(), found.value().timestamp);
        else if (hasAlert && state.alertStatus == Zenkot::AlertStatus::Unaccepted)
            row->reportRaw(false, QDateTime(), found.value().timestamp);
    }

    // The unit is the context (the connection ends with it); the indicator
    // and the map are followed, not kept alive.
    const QPointer<EngineryShell> indicator(object.data());
    const QPointer<AlarmsMapObject> map(this);
    // The direct connection runs update inside the signal, while lastName still belongs to it; a
    // queued call could find a later name. The rows have the map as parent, so checking the map
    // also covers the raw row pointers captured here.
    connect(
        unit, &IStoredChannel::permanent, unit,
        [indicator, map, rows](bool, const QDateTime &) {
            if (indicator && map)
                map->update(indicator.data(), rows);
        },
        Qt::DirectConnection);
}

void AlarmsMapObject::update(EngineryShell *indicator, const RowsByName &rows)
{
    auto *source = dynamic_cast<IAlarmsMapSource *>(indicator);
    Zenkot::FRLGroupAlertFUnit *unit = source ? source->alarmsUnit() : nullptr;
    if (!unit)
        return;
    // A signal concerns one alert, named by lastName. A name that is not among the indicator's
    // parameters has no row and is ignored.
    const QString name = unit->lastName();
    AlarmsMapRow *row = rows.value(name, nullptr);
    if (!row)
        return;
    const auto found = unit->values().constFind(name);
    if (found == unit->values().constEnd())
        return;
    const Zenkot::NamedAlert &alert = found.value();
    const AlertState state = stateOf(alert);

    // Gathers the columns to repaint; being a set, it holds 7 once although both status and count
    // mark it. Going from Normal to Alarmed with a new time and count but no sender gives 4, 5, 7
    // and 10.
    QSet<int> columns;
    if (state.status != row->m_status) {
        row->m_status = state.status;
        columns << 4 << 7 << 10;
    }
    if (state.hasAlarm) {
        if (row->m_alarmTime != state.alarmTime) {
            row->m_alarmTime = state.alarmTime;
            columns << 5;
        }
        if (row->m_alarmSender != state.alarmSender) {
            row->m_alarmSender = state.alarmSender;
            columns << 6;
        }
        if (row->m_alarmCount != state.alarmCount) {
            row->m_alarmCount = state.alarmCount;
            columns << 7;
        }
    } else {
        // The alarm has gone, so its cells return to their empty values; each test keeps cells
        // that are already empty out of the repaint.
        if (!row->m_alarmTime.isNull()) {
            row->m_alarmTime = QDateTime();
            columns << 5;
        }
        if (!row->m_alarmSender.isNull()) {
            row->m_alarmSender = QString();
            columns << 6;
        }
        if (row->m_alarmCount != -1) {
            row->m_alarmCount = -1;
            columns << 7;
        }
    }
    // The alert's own timestamp is the acceptance time while the status is Accepted; in other
    // states it dates something else, so both accept cells are cleared below.
    if (row->m_status == AlarmsMapStatus::Accepted) {
        if (row->m_acceptTime != alert.timestamp) {
            row->m_acceptTime = alert.timestamp;
            columns << 8;
        }
        QString acceptor;
        // If the unit keeps no sender under this name, the acceptor already in the row stays.
        if (acceptorOf(*unit, name, acceptor) && acceptor != row->m_acceptor) {
            row->m_acceptor = acceptor;
            columns << 9;
        }
    } else {
        if (!row->m_acceptTime.isNull()) {
            row->m_acceptTime = QDateTime();
            columns << 8;
        }
        if (!row->m_acceptor.isNull()) {
            row->m_acceptor = QString();
            columns << 9;
        }
    }
    if (!columns.isEmpty())
        emit cellsChanged(m_rowIndex.value(row), columns);

    // Runs even when no column changed. Unaccepted reports the alarm as over but keeps its message
    // for the operator, while Normal, Accepted and other states delete it.
    switch (state.alertStatus) {
    case Zenkot::AlertStatus::Alarmed:
        row->reportRaw(true, QDateTime(), alert.timestamp);
        break;
    case Zenkot::AlertStatus::Unaccepted:
        row->reportRaw(false, QDateTime(), alert.timestamp);
        break;
    default:
        row->deleteMessage();
        break;
    }
}

} // namespace Quor::Ferlo::Logic::Entities
