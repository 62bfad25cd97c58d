// The booking operations of a bookable resource: each runs synchronously
// against the scheduler, whose calls wait in a local event loop, so the
// object may be gone after any of them.
#include "logic/entities/coworking/coworkingresobject.h"

#include "app/utilities.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

namespace {

Q_LOGGING_CATEGORY(lcCoworking, "pavik.coworking")

constexpr int coworkingValidKey = -1;
// Waits in milliseconds before followUp() scales them: the first before reading back items by the
// ids of an answer, the second before looking for the resource's copy of a personal meeting, the
// third before looking for it after a change in the organizer's name.
constexpr int coworkingDumpDelay = 5000;
constexpr int coworkingPersonalDelay = 10000;
constexpr int coworkingImpersonatedDelay = 15000;

// A missing or non-array "Items" gives an empty array, so callers loop over nothing instead of
// failing.
QJsonArray coworkingItems(const QJsonObject &answer)
{
    return answer.value(QLatin1String("Items")).toArray();
}

// One-element list in the form the scheduler's item calls take. In Exchange the change key marks
// the version of an item, so it has to travel with the id.
QJsonArray coworkingItemIds(const CoworkingEventRecord &record)
{
    return QJsonArray{QJsonObject{{QStringLiteral("Id"), record.id}, {QStringLiteral("ChangeKey"), record.changeKey}}};
}

// A time of the bar (the program's own zone) on the scheduler's clock:
// requests carry wall times that Exchange reads in the scheduler's zone.
// An invalid time (a bound left as it is) stays invalid.
QDateTime coworkingOnClock(const QDateTime &time, const QTimeZone &zone)
{
    // The instant stays the same and only the wall time moves: 10:00 at UTC+2 becomes 09:00 at
    // UTC+1. An invalid zone leaves the time as it is.
    return time.isValid() && zone.isValid() ? time.toTimeZone(zone) : time;
}

QList<CoworkingMember> coworkingAttendeeList(const QJsonArray &array)
{
    QList<CoworkingMember> members;
    for (const QJsonValue &value : array) {
        const QJsonObject mailbox = value.toObject().value(QLatin1String("Mailbox")).toObject();
        members.append(CoworkingMember(mailbox.value(QLatin1String("Name")).toString(),
                                       mailbox.value(QLatin1String("EmailAddress")).toString()));
    }
    return members;
}

// Attendees of one meeting by role. _fillMembers() fills it with a braced list, so the order of
// the fields matters.
struct CoworkingAttendees
{
    QList<CoworkingMember> required;
    QList<CoworkingMember> optional;
    QList<CoworkingMember> resources;
};

// The fresh list takes the photos of the members that stay; true when
// members came or went (a new order alone is no change).
bool coworkingMergeMembers(QList<CoworkingMember> fresh, QList<CoworkingMember> &held)
{
    // With held {a, b} and fresh {b, c}, b keeps its photo and leaves held, c sets added and a is
    // left over, so the result is true. With fresh {b, a} held ends empty and the result is false,
    // though the new order is still stored.
    bool added = false;
    for (CoworkingMember &member : fresh) {
        const auto found = std::find_if(held.begin(), held.end(),
                                        [&member](const CoworkingMember &old) { return old.email == member.email; });
        if (found == held.end()) {
            added = true;
            continue;
        }
        member.image = found->image;
        member.imageType = found->imageType;
        // Taking the match out leaves only departed members in held at the end. It also means a
        // second fresh entry with the same email finds no partner and counts as added.
        held.erase(found);
    }
    const bool changed = added || !held.isEmpty();
    held = fresh;
    return changed;
}

} // namespace

// Common end of a failed operation: logs it, tells the listeners, marks the resource invalid and
// clears the busy flag. The object may be gone afterwards, so callers return at once without
// touching a member.
void CoworkingResObject::failed(const char *end, int error, const char *text)
{
    const QString name = networkErrorName(QNetworkReply::NetworkError(error));
    qCInfo(lcCoworking) << end << name << text;
    // Told before the validity goes, which closes the pages bound to it.
    QPointer<CoworkingResObject> self(this);
    // Cuts the operation's name out of the log text: " end [addMeeting]" becomes "addMeeting]" and
    // then "addMeeting". Without a closing bracket the second cut keeps the whole rest.
    emit operationFailed(QString::fromLatin1(end).section(QLatin1Char('['), 1).section(QLatin1Char(']'), 0, 0), name);
    if (!self)
        return;
    setValid(coworkingValidKey, false);
    if (m_busy)
        setBusy(false);
}

// Returns at once and runs refresh later. The wait is ms times m_followUpScale, so 5000 at a scale
// of 0.5 gives 2500 ms.
void CoworkingResObject::followUp(int ms, std::function<void()> refresh)
{
    // Context this: a follow-up dies with its object.
    QTimer::singleShot(int(ms * m_followUpScale), Qt::CoarseTimer, this, [this, refresh]() {
        // The refresh waits in an event loop of its own, so it is queued to start after the
        // timer's callback has returned.
        QMetaObject::invokeMethod(this, refresh, Qt::QueuedConnection);
    });
}

// Creates the meeting and schedules its reading back. On success the busy flag stays set on
// purpose: the operation is over only when _dumpMeetings() has stored the new records and clears
// it.
void CoworkingResObject::_addMeeting(const QString &subject, const QDateTime &start, const QDateTime &end,
                                     bool appendResource, const QStringList &required, const QStringList &optional)
{
    if (!m_scheduler)
        return;
    const QPair<QString, QString> mailbox = m_scheduler->resourceMailbox(m_resourceId);
    // Without a complete mailbox the call ends silently, before the busy flag is set, so there is
    // nothing to undo.
    if (mailbox.first.isNull() || mailbox.second.isNull())
        return;
    qCInfo(lcCoworking) << " begin [addMeeting]";
    if (!m_busy)
        setBusy(true);
    QPointer<CoworkingResObject> self(this);
    // Starts as a failure, so a call that leaves the code untouched does not pass for a success.
    int error = -1;
    const QTimeZone zone = schedulerZone();
    const QJsonObject answer =
        m_scheduler->createMeeting(mailbox, !m_usePrivateProcessing, coworkingOnClock(start, zone),
                                   coworkingOnClock(end, zone), subject, QString(), required, optional,
                                   appendResource, &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [addMeeting]", error, "eventAppendObject failed");
    qCInfo(lcCoworking) << " end [addMeeting] success";
    const QString address = mailbox.second;
    followUp(coworkingDumpDelay, [this, address, answer]() { _dumpMeetings(address, answer); });
}

// Reads back the items named in the answer to a create or update call. With private processing
// they are kept as personal records and a second pass by UID has to fetch the resource's copies;
// the address serves only that pass.
void CoworkingResObject::_dumpMeetings(const QString &address, const QJsonObject &answer)
{
    if (!m_scheduler)
        return;
    qCInfo(lcCoworking) << " begin [dumpMeetings]";
    QPointer<CoworkingResObject> self(this);
    int error = -1;
    const QJsonObject items = m_scheduler->getItems(coworkingItems(answer), false, &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [dumpMeetings]", error, "eventsDumpObject failed");
    const auto records = parseCalendarItems(items, schedulerZone());
    if (m_usePrivateProcessing) {
        QSet<QString> uids;
        for (const CoworkingEventRecord &record : records) {
            // Replaces the record held under the same UID, so after a change the new change key
            // takes the place of the old one.
            personalEvents.insert(record.uid, record);
            uids.insert(record.uid);
        }
        qCInfo(lcCoworking) << " end [dumpMeetings] success";
        // Neither validity nor the busy flag is settled here; that is left to the pass by UID,
        // which ends the operation.
        followUp(coworkingPersonalDelay, [this, address, uids]() { _dumpMeetings(address, uids); });
        return;
    }
    // Without private processing the items read back are stored as the resource's own, so no
    // search follows and the operation ends here.
    setValid(coworkingValidKey, true);
    for (const CoworkingEventRecord &record : records)
        resourceEvents.insert(record.uid, record);
    mergeEvents({});
    if (m_busy)
        setBusy(false);
    qCInfo(lcCoworking) << " end [dumpMeetings] success";
}

// Fetches the resource's copies of meetings in three calls: the calendar folders of the address,
// the items with these UIDs in them, then the full items. The detour is needed because in Exchange
// an item id belongs to one mailbox, while the copies of a meeting share its UID.
void CoworkingResObject::_dumpMeetings(const QString &address, const QSet<QString> &uids)
{
    if (!m_scheduler)
        return;
    qCInfo(lcCoworking) << " begin [dumpMeetings]";
    QPointer<CoworkingResObject> self(this);
    int error = -1;
    const QJsonObject folders = m_scheduler->getCalendarFolders({address}, QString(), &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [dumpMeetings]", error, "foldersFindObject failed");
    // Set back so that the 0 of the folder call cannot stand in for the result of the search.
    error = -1;
    const QJsonObject found = m_scheduler->findItemsByUid(coworkingItems(folders), uids, QString(), &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [dumpMeetings]", error, "eventsFindObject failed");
    // The code stays as the search left it: nothing found sends nothing.
    const QJsonObject items = m_scheduler->getItems(coworkingItems(found), false, &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [dumpMeetings]", error, "eventsDumpObject failed");
    setValid(coworkingValidKey, true);
    // If the search found nothing, no record is added, yet the operation still ends as a success
    // and clears the busy flag.
    for (const CoworkingEventRecord &record : parseCalendarItems(items, schedulerZone()))
        resourceEvents.insert(record.uid, record);
    mergeEvents({});
    if (m_busy)
        setBusy(false);
    qCInfo(lcCoworking) << " end [dumpMeetings] success";
}

// Decides which record an edit works on. Without private processing that is the resource's record;
// with it, the personal one comes first, and the resource's is used only under the organizer's
// name. A null record tells the caller to stop. A found record points into one of the maps, so it
// must be copied before a call that waits.
CoworkingResObject::MeetingChoice CoworkingResObject::chooseMeeting(const QString &uid, bool impersonate) const
{
    MeetingChoice choice;
    if (!m_usePrivateProcessing) {
        const auto found = resourceEvents.constFind(uid);
        if (found != resourceEvents.constEnd())
            choice.record = &found.value();
        return choice;
    }
    const auto own = personalEvents.constFind(uid);
    if (own != personalEvents.constEnd()) {
        choice.record = &own.value();
        return choice;
    }
    // The organizer's name needs the page's wish and the event's own flag.
    const auto event = std::find_if(m_events.begin(), m_events.end(),
                                    [&uid](const CoworkingEvent *e) { return e->uid() == uid; });
    const bool allowed = impersonate && event != m_events.end() && (*event)->enableImpersonatingEdit();
    const auto room = resourceEvents.constFind(uid);
    if (allowed && room != resourceEvents.constEnd()) {
        choice.record = &room.value();
        choice.impersonation = room->data.organizer.email;
        // Null stands for no impersonation in the callers. A null organizer address is therefore
        // replaced by a non-null string, so that meetingItems() still searches the organizer's
        // calendar.
        if (choice.impersonation.isNull())
            choice.impersonation = QLatin1String("");
    }
    return choice;
}

// Finds the item ids an edit needs. Without impersonation the chosen record has them; otherwise
// that record is the resource's copy, so the organizer's own item is searched by UID. On false the
// caller must return at once: either the object is gone or failed() has already run.
bool CoworkingResObject::meetingItems(const QString &uid, const MeetingChoice &choice, const char *operation,
                                      QJsonArray *items)
{
    const QByteArray closed = QByteArray(" end [") + operation + "]";
    // Used for the failed search only. It lacks the closing bracket in the log, but failed() still
    // reads the same operation name from it.
    const QByteArray open = QByteArray(" end [") + operation;
    if (choice.impersonation.isNull()) {
        *items = coworkingItemIds(*choice.record);
        return true;
    }
    QPointer<CoworkingResObject> self(this);
    int error = -1;
    const QJsonObject folders = m_scheduler->getCalendarFolders({}, choice.impersonation, &error);
    if (!self)
        return false;
    if (error != 0) {
        failed(closed.constData(), error, "foldersFindObject failed");
        return false;
    }
    error = -1;
    const QJsonObject found =
        m_scheduler->findItemsByUid(coworkingItems(folders), {uid}, choice.impersonation, &error);
    if (!self)
        return false;
    if (error != 0) {
        failed(open.constData(), error, "eventsFindObject failed");
        return false;
    }
    *items = coworkingItems(found);
    return true;
}

// Moves a meeting to new bounds and schedules a reading back. As when adding, the busy flag stays
// set after success until that refresh clears it.
void CoworkingResObject::_changeMeeting(const QString &uid, const QDateTime &start, const QDateTime &end,
                                        bool impersonate)
{
    if (!m_scheduler)
        return;
    const QPair<QString, QString> mailbox = m_scheduler->resourceMailbox(m_resourceId);
    if (mailbox.first.isNull() || mailbox.second.isNull())
        return;
    // An unknown UID or an impersonation that is not allowed ends the call here, without a signal
    // and before the busy flag is set.
    const MeetingChoice choice = chooseMeeting(uid, impersonate);
    if (!choice.record)
        return;
    // The record may go while the calls wait: keep what is needed.
    const MeetingChoice held{nullptr, choice.impersonation};
    const CoworkingEventRecord record = *choice.record;
    qCInfo(lcCoworking) << " begin [changeMeeting]";
    if (!m_busy)
        setBusy(true);
    QPointer<CoworkingResObject> self(this);
    QJsonArray items;
    // Points to the local copy of the record, which lasts through the waiting calls whatever
    // happens to the maps.
    MeetingChoice local{&record, held.impersonation};
    if (!meetingItems(uid, local, "changeMeeting", &items))
        return;
    int error = -1;
    const QTimeZone zone = schedulerZone();
    const EWS::Period period(coworkingOnClock(start, zone), coworkingOnClock(end, zone));
    const QJsonObject answer = m_scheduler->updateItemPeriods(items, {period}, held.impersonation, &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [changeMeeting]", error, "eventsUpdateBound failed");
    qCInfo(lcCoworking) << " end [changeMeeting] success";
    const QString address = mailbox.second;
    // An own update can be read back through the ids in its answer. An impersonated one changed
    // the organizer's item, so the resource's copy has to be searched by UID, after 15 s instead
    // of 5 s before scaling.
    if (held.impersonation.isNull()) {
        followUp(coworkingDumpDelay, [this, address, answer]() { _dumpMeetings(address, answer); });
    } else {
        const QSet<QString> uids{uid};
        followUp(coworkingImpersonatedDelay, [this, address, uids]() { _dumpMeetings(address, uids); });
    }
}

// Cancels a meeting. Unlike adding or changing, it needs no follow-up: there is nothing to read
// back, so the records are dropped and the busy flag is cleared right here.
void CoworkingResObject::_releaseMeeting(const QString &uid, bool impersonate)
{
    if (!m_scheduler)
        return;
    const MeetingChoice choice = chooseMeeting(uid, impersonate);
    if (!choice.record)
        return;
    const CoworkingEventRecord record = *choice.record;
    const MeetingChoice local{&record, choice.impersonation};
    qCInfo(lcCoworking) << " begin [releaseMeeting]";
    if (!m_busy)
        setBusy(true);
    QPointer<CoworkingResObject> self(this);
    QJsonArray items;
    if (!meetingItems(uid, local, "releaseMeeting", &items))
        return;
    int error = -1;
    m_scheduler->cancelCalendarItems(items, false, local.impersonation, &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [releaseMeeting]", error, "eventsCancelObject failed");
    setValid(coworkingValidKey, true);
    // The meeting may be held in either map or in both; removing a UID that is absent does
    // nothing.
    personalEvents.remove(uid);
    resourceEvents.remove(uid);
    mergeEvents({});
    if (m_busy)
        setBusy(false);
    qCInfo(lcCoworking) << " end [releaseMeeting] success";
}

// Fetches one photo into the member and tells whether image or type changed. A failure is not
// reported: both fields are then set to null, which also clears a photo held before.
bool CoworkingResObject::refreshPhoto(const QString &email, CoworkingMember *target)
{
    int error = -1;
    const QJsonArray photo = coworkingItems(m_scheduler->getUserPhoto(email, &error));
    QString image;
    QString imageType;
    // The answer has to hold exactly two entries, the image and then its type; any other number
    // counts as no photo.
    if (error == 0 && photo.size() == 2) {
        image = photo.at(0).toVariant().toString();
        imageType = photo.at(1).toVariant().toString();
    }
    bool changed = false;
    // QString compares null and empty as equal, so the null state is compared separately to notice
    // a change between the two.
    if (target->image != image || target->image.isNull() != image.isNull()) {
        target->image = image;
        changed = true;
    }
    if (target->imageType != imageType || target->imageType.isNull() != imageType.isNull()) {
        target->imageType = imageType;
        changed = true;
    }
    return changed;
}

bool CoworkingResObject::refreshPhotos(QList<CoworkingMember> &members)
{
    bool changed = false;
    // The call stands left of the ||, so the remaining photos are still fetched once a change has
    // been found.
    for (CoworkingMember &member : members)
        changed = refreshPhoto(member.email, &member) || changed;
    return changed;
}

// Loads the attendees of one meeting into the events shown for it. A single request brings the
// lists, which are merged into the stored ones; photos of the members cost one more waiting call
// each and are fetched only on request.
void CoworkingResObject::_fillMembers(const QString &uid, bool withPhotos, bool withResources)
{
    if (!m_scheduler)
        return;
    const auto own = personalEvents.constFind(uid);
    const auto room = resourceEvents.constFind(uid);
    if (own == personalEvents.constEnd() && room == resourceEvents.constEnd())
        return;
    qCInfo(lcCoworking) << " begin [fillMembers]";
    if (!m_busy)
        setBusy(true);
    // The personal record is preferred when both maps hold the meeting.
    const QJsonArray itemIds = coworkingItemIds(own != personalEvents.constEnd() ? own.value() : room.value());
    QPointer<CoworkingResObject> self(this);
    int error = -1;
    const QJsonObject answer = m_scheduler->getItemAttendees(itemIds, &error);
    if (!self)
        return;
    if (error != 0)
        return failed(" end [fillMembers]", error, "eventsGetMembers failed");
    setValid(coworkingValidKey, true);
    QMap<QString, CoworkingAttendees> parsed;
    for (const QJsonValue &value : coworkingItems(answer)) {
        const QJsonObject item = value.toObject();
        // Keyed by the UID in the answer, which then selects the events to update. Should two
        // items carry the same UID, the later one replaces the earlier.
        parsed.insert(item.value(QLatin1String("UID")).toString(),
                      {coworkingAttendeeList(item.value(QLatin1String("RequiredAttendees")).toArray()),
                       coworkingAttendeeList(item.value(QLatin1String("OptionalAttendees")).toArray()),
                       coworkingAttendeeList(item.value(QLatin1String("Resources")).toArray())});
    }
    // The photo calls wait too: walk guarded pointers, not the live list.
    QList<QPointer<CoworkingEvent>> targets;
    for (CoworkingEvent *event : m_events) {
        if (parsed.contains(event->uid()))
            targets.append(event);
    }
    for (const QPointer<CoworkingEvent> &event : qAsConst(targets)) {
        if (!self)
            return;
        if (!event)
            continue;
        const CoworkingAttendees &fresh = parsed[event->uid()];
        if (event->hasOrganizer()) {
            CoworkingEventData *data = event->personalData() ? event->personalData() : event->resourceData();
            const bool changed = refreshPhoto(event->organizer()->email(), &data->organizer);
            if (!self || !event)
                return;
            if (changed)
                emit event->dataChanged();
        }
        bool changed = coworkingMergeMembers(fresh.required, event->storedRequired());
        // Merging comes before the ||, so this list is updated even when the required one has
        // already changed.
        changed = coworkingMergeMembers(fresh.optional, event->storedOptional()) || changed;
        if (withResources)
            changed = coworkingMergeMembers(fresh.resources, event->storedResources()) || changed;
        if (withPhotos) {
            // Photos are fetched into copies, so a list replaced meanwhile is not written through.
            QList<CoworkingMember> required = event->storedRequired();
            QList<CoworkingMember> optional = event->storedOptional();
            QList<CoworkingMember> resources = event->storedResources();
            bool photos = refreshPhotos(required);
            photos = refreshPhotos(optional) || photos;
            if (withResources)
                photos = refreshPhotos(resources) || photos;
            if (!self)
                return;
            if (!event)
                continue;
            event->storedRequired() = required;
            event->storedOptional() = optional;
            event->storedResources() = resources;
            changed = photos || changed;
        }
        // One signal covers membership and photos together; an event whose lists stayed the same
        // sends none.
        if (changed)
            emit event->membersChanged();
    }
    if (m_busy)
        setBusy(false);
    qCInfo(lcCoworking) << " end [fillMembers] success";
}

// Searches people by text. The personas returned belong to m_personas, so callers must not keep
// them beyond the next successful search. A failed search returns an empty list and leaves the
// earlier personas alone.
QVariantList CoworkingResObject::findPeople(const QString &query)
{
    if (!m_scheduler)
        return {};
    qCInfo(lcCoworking) << " begin [findPeople](" << query << ")";
    if (!m_busy)
        setBusy(true);
    QPointer<CoworkingResObject> self(this);
    int error = -1;
    const QJsonObject answer = m_scheduler->findPeople(query, &error);
    if (!self)
        return {};
    if (error != 0) {
        failed(" end [findPeople]", error, "foundPeopleObject failed");
        return {};
    }
    setValid(coworkingValidKey, true);
    // One holder per search: the previous search's personas go with it.
    if (m_personas)
        m_personas->deleteLater();
    m_personas = new QObject(this);
    QVariantList people;
    for (const QJsonValue &value : coworkingItems(answer)) {
        const QJsonObject entry = value.toObject();
        const QJsonObject address = entry.value(QLatin1String("EmailAddress")).toObject();
        auto *persona = new CoworkingPersona(entry.value(QLatin1String("Id")).toString(),
                                             entry.value(QLatin1String("PersonaType")).toString(),
                                             address.value(QLatin1String("Name")).toString(),
                                             address.value(QLatin1String("EmailAddress")).toString(), m_personas);
        people.append(QVariant::fromValue(persona));
    }
    if (m_busy)
        setBusy(false);
    qCInfo(lcCoworking) << " end [findPeople] success";
    return people;
}

// Builds a member with its photo for the page. A photo that cannot be fetched is no failure here:
// the member comes back without one, and validity stays untouched. The result is an invalid
// QVariant only without a scheduler or when the object went away during the call.
QVariant CoworkingResObject::makeMember(const QString &name, const QString &email)
{
    if (!m_scheduler)
        return {};
    qCInfo(lcCoworking) << " begin [makeMember](" << name << email << ")";
    if (!m_busy)
        setBusy(true);
    QPointer<CoworkingResObject> self(this);
    CoworkingMember member(name, email);
    refreshPhoto(email, &member);
    if (!self)
        return {};
    if (m_busy)
        setBusy(false);
    qCInfo(lcCoworking) << " end [makeMember] success";
    return QVariant::fromValue(member);
}

} // namespace Quor::Ferlo::Logic::Entities
