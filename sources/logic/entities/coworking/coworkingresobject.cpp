/*
 * Keeps one list of bookings for a resource from two calendar answers, the account's and the
 * resource's own. An answer enters through updateEvents, which parses each calendar into a map
 * keyed by UID; mergeEvents then fits the event list to both maps, so event objects that persist
 * keep their identity. Time values use the scheduler's zone, and the scheduler is the owner of the
 * first provider. Without one, the booking signals stay unconnected. The busy flag gates updates,
 * and the validity entry tells whether the last accepted answer succeeded.
 */
#include "logic/entities/coworking/coworkingresobject.h"

#include "logic/entities/hardwareshell.h"

#include <QJsonArray>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// The Exchange entry of the validity map.
constexpr int coworkingExchangeKey = -1;

} // namespace

// The object is usable in stages: with no provider it has only a name and a validity entry, with a
// mailbox also a resource id, and with an owner that is a scheduler also the booking slots. Every
// later use of m_scheduler therefore has to allow for null.
CoworkingResObject::CoworkingResObject(const Bam::Enginery *record, const Providers &providers,
                                       Synchronizer::IKiroManager *session)
    : EngineryObjTemplate(record, providers, session)
{
    insertValidity(coworkingExchangeKey);
    // The record's own name stands in when there are no attributes.
    m_displayName = attributes() ? attributes()->displayName : name();
    if (providers.isEmpty() || !providers.first())
        return;
    const QSharedPointer<ProviderShell> &mailbox = providers.first();
    m_resourceId = mailbox->uuid();
    const QSharedPointer<IEntity> owner = mailbox->owner();
    // A cross-cast: it gives null when the owner does not implement IEventsScheduler, or when
    // there is no owner, and m_scheduler then stays empty.
    if (auto *scheduler = dynamic_cast<IEventsScheduler *>(owner.data())) {
        // The deleter holds the owner: the scheduler shares its ownership.
        m_scheduler = QSharedPointer<IEventsScheduler>(scheduler, [owner](IEventsScheduler *) { Q_UNUSED(owner) });
        m_scheduler->registerHandler(m_resourceId, this);
        // Queued, so an emit from a page returns before the slot runs, and the arguments are
        // copied for the later call.
        connect(this, &CoworkingResObject::fillMembers, this, &CoworkingResObject::_fillMembers, Qt::QueuedConnection);
        connect(this, &CoworkingResObject::addMeeting, this, &CoworkingResObject::_addMeeting, Qt::QueuedConnection);
        connect(this, &CoworkingResObject::changeMeeting, this, &CoworkingResObject::_changeMeeting,
                Qt::QueuedConnection);
        connect(this, &CoworkingResObject::releaseMeeting, this, &CoworkingResObject::_releaseMeeting,
                Qt::QueuedConnection);
    }
}

CoworkingResObject::~CoworkingResObject() = default;

QByteArray CoworkingResObject::timeZoneWindowsId() const
{
    return m_scheduler ? m_scheduler->timeZoneWindowsId() : QByteArray();
}

QDateTime CoworkingResObject::currentLocalDateTime() const
{
    return QDateTime::currentDateTime().toTimeZone(schedulerZone());
}

int CoworkingResObject::utcOffsetAt(const QDateTime &at) const
{
    // The offset depends on the moment as well as the zone: for Berlin it is 3600 in January and
    // 7200 in July.
    const QTimeZone zone = schedulerZone();
    return zone.isValid() ? zone.offsetFromUtc(at) : 0;
}

QVariant CoworkingResObject::getOrganizer() const
{
    if (!m_scheduler)
        return {};
    return QVariant::fromValue(CoworkingMember(m_scheduler->account));
}

QTimeZone CoworkingResObject::schedulerZone() const
{
    return m_scheduler ? m_scheduler->timeZone() : QTimeZone();
}

// While the flag is true, updateEvents discards what it is given. The signal goes out even if the
// value stays the same.
void CoworkingResObject::setBusy(bool value)
{
    m_busy = value;
    emit busyChanged();
}

// The two arguments act independently: events can be dropped without a change of mode, and the
// mode can change with the events kept.
void CoworkingResObject::setPrivateProcessing(bool usePrivateProcessing, bool dropEvents)
{
    if (dropEvents) {
        personalEvents.clear();
        resourceEvents.clear();
        for (CoworkingEvent *event : m_events)
            event->deleteLater();
        // deleteLater defers the deletion to the event loop, so the old pointers still work while
        // handlers of eventsChanged run, and those handlers already read an empty list.
        m_events.clear();
        emit eventsChanged();
        setValid(coworkingExchangeKey, false);
    }
    if (usePrivateProcessing != m_usePrivateProcessing) {
        m_usePrivateProcessing = usePrivateProcessing;
        emit processingChanged();
    }
}

void CoworkingResObject::updateEvents(bool ok, const QJsonObject &ownEvents, const QJsonObject &roomEvents,
                                      const QSet<QString> &groupMemberAddresses)
{
    // A booking fetches its own result; this answer may predate it.
    if (m_busy)
        return;
    // The result flag only sets the validity. Both answers are merged either way, so two empty
    // ones remove the events from the list.
    setValid(coworkingExchangeKey, ok);
    const QTimeZone zone = schedulerZone();
    personalEvents = parseCalendarItems(ownEvents, zone);
    resourceEvents = parseCalendarItems(roomEvents, zone);
    mergeEvents(groupMemberAddresses);
    // Counts accepted answers, not changes: it moves on even when the merge found nothing new, and
    // after the list has been brought up to date.
    ++m_tick;
    emit tickChanged();
}

// A missing or malformed Items gives an empty map. Items not marked as meetings are skipped, and
// of several items with the same UID the last one wins.
QMap<QString, CoworkingEventRecord> CoworkingResObject::parseCalendarItems(const QJsonObject &answer,
                                                                          const QTimeZone &zone)
{
    QMap<QString, CoworkingEventRecord> records;
    const QJsonArray items = answer.value(QLatin1String("Items")).toArray();
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        if (!item.value(QLatin1String("IsMeeting")).toBool(false))
            continue;
        const auto text = [&item](const char *key) { return item.value(QLatin1String(key)).toString(); };
        // The instant stays the same and only its zone changes: 2024-05-01T08:00:00Z becomes 10:00
        // in a zone two hours ahead of UTC.
        const auto time = [&text, &zone](const char *key) {
            return QDateTime::fromString(text(key), Qt::ISODateWithMs).toTimeZone(zone);
        };
        CoworkingEventRecord record;
        record.uid = text("UID");
        record.id = text("Id");
        record.changeKey = text("ChangeKey");
        record.data.start = time("Start");
        record.data.end = time("End");
        record.data.subject = text("Subject");
        record.data.legacyFreeBusyStatus = text("LegacyFreeBusyStatus");
        record.data.isCancelled = item.value(QLatin1String("IsCancelled")).toBool(false);
        record.data.myResponseType = text("MyResponseType");
        const QJsonObject mailbox =
            item.value(QLatin1String("Organizer")).toObject().value(QLatin1String("Mailbox")).toObject();
        record.data.organizer.name = mailbox.value(QLatin1String("Name")).toString();
        record.data.organizer.email = mailbox.value(QLatin1String("EmailAddress")).toString();
        records.insert(record.uid, record);
    }
    return records;
}

// A booking from 9:00 to 12:00 comes before one from 9:00 to 10:00. For equal start and end the
// answer is false both ways, as std::upper_bound needs of its comparison.
bool CoworkingResObject::eventBefore(const CoworkingEvent *a, const CoworkingEvent *b)
{
    const QDateTime aStart = a->start();
    const QDateTime bStart = b->start();
    if (aStart != bStart)
        return aStart < bStart;
    return a->end() > b->end();
}

void CoworkingResObject::insertEvent(CoworkingEvent *event)
{
    // After every event not ordered after it: equal ones keep their turn.
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), event, &CoworkingResObject::eventBefore);
    m_events.insert(at, event);
}

// Returns true only if an event was added, since that alone changes the list here; changed
// contents are announced by the event itself through dataChanged.
bool CoworkingResObject::mergeCalendar(const QMap<QString, CoworkingEventRecord> &records, bool personal)
{
    bool changed = false;
    for (const CoworkingEventRecord &record : records) {
        const auto found = std::find_if(m_events.begin(), m_events.end(),
                                        [&record](const CoworkingEvent *event) { return event->uid() == record.uid; });
        if (found == m_events.end()) {
            // A new event knows just the calendar it was found in. If the other calendar has the
            // same UID, its pass finds this event and fills the empty side, which also changes the
            // event's mode.
            insertEvent(new CoworkingEvent(record.uid, personal ? &record.data : nullptr,
                                           personal ? nullptr : &record.data, this));
            changed = true;
            continue;
        }
        CoworkingEvent *event = *found;
        CoworkingEventData *data = personal ? event->personalData() : event->resourceData();
        if (!data) {
            if (personal)
                event->setPersonalData(record.data);
            else
                event->setResourceData(record.data);
            emit event->dataChanged();
            emit event->modeChanged();
        } else if (*data != record.data) {
            // The response type and the organizer stay as first seen.
            data->start = record.data.start;
            data->end = record.data.end;
            data->subject = record.data.subject;
            data->legacyFreeBusyStatus = record.data.legacyFreeBusyStatus;
            data->isCancelled = record.data.isCancelled;
            emit event->dataChanged();
        }
    }
    return changed;
}

void CoworkingResObject::mergeEvents(const QSet<QString> &groupMemberAddresses)
{
    bool changed = mergeCalendar(personalEvents, true);
    // The call stands to the left of ||, so it runs even when the first pass already changed
    // something; the other way round, short-circuiting would skip the resource's calendar.
    changed = mergeCalendar(resourceEvents, false) || changed;
    // An event goes only when neither map has its UID; one cancelled in the account's calendar but
    // still in the resource's stays.
    const auto gone = [this](const CoworkingEvent *event) {
        return !personalEvents.contains(event->uid()) && !resourceEvents.contains(event->uid());
    };
    for (auto it = m_events.begin(); it != m_events.end();) {
        if (gone(*it)) {
            (*it)->deleteLater();
            // erase invalidates the iterator, so the loop goes on from the one it returns.
            it = m_events.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        emit eventsChanged();
    // The edit flags below are recomputed only in private processing, and only if the scheduler's
    // own account belongs to the group.
    if (!m_usePrivateProcessing || !m_scheduler || !groupMemberAddresses.contains(m_scheduler->account.email))
        return;
    for (CoworkingEvent *event : m_events) {
        if (!event->resourceData())
            continue;
        // Decided by the organizer in the resource's record: a meeting organized by a group member
        // can be edited, one by an outsider cannot.
        const bool editable = groupMemberAddresses.contains(event->resourceData()->organizer.email);
        if (editable != event->enableImpersonatingEdit()) {
            event->setEnableImpersonatingEdit(editable);
            emit event->modeChanged();
        }
    }
}

} // namespace Quor::Ferlo::Logic::Entities
