/*
 * Checks coworking resources, their events, personas and the group that lists them, then runs a
 * second set of tests in the same process. A test typically builds a Site, takes a resource from
 * it, feeds it calendars through poll or starts an operation, and compares events, signal counts,
 * recorded calls and log lines. Operations are started either by emitting a signal, which is
 * queued and needs the event loop, or by calling the underscored method, which returns after its
 * first round of scripted calls. Log lines gather in one process-wide list that is emptied before
 * each run of a test.
 */
#include "coworkingtesting.h"

#include "logic/entities/coworking/coworkingobject.h"
#include "logic/entities/detachedsession.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/entityqmltypes.h"
#include "zenkot/flagsdata.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace CoworkingTesting;

namespace {

// One hour from 09:00 UTC on 2 March 2026, organized by Ann. The response is the part that edit
// modes depend on, so it is the argument without a default.
CoworkingEventData eventData(const QString &response, const QString &status = QStringLiteral("Busy"))
{
    CoworkingEventData data;
    data.start = QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    data.end = data.start.addSecs(3600);
    data.subject = QStringLiteral("Review");
    data.legacyFreeBusyStatus = status;
    data.myResponseType = response;
    data.organizer = CoworkingMember(QStringLiteral("Ann"), QStringLiteral("ann@example.test"));
    return data;
}

// The uids come in the order of the resource's list, so a comparison checks sorting as well as
// membership.
QStringList uidsOf(const CoworkingResObject &resource)
{
    QStringList uids;
    for (const CoworkingEvent *event : resource.events())
        uids << event->uid();
    return uids;
}

// Shared by the whole process, because a Qt message handler is a plain function and has no object
// to keep its lines in.
QStringList coworkingLog;

// Messages of other kinds or categories, warnings included, are swallowed while this handler is
// installed: nothing is passed on to the handler that was there before.
void keepCoworkingLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtInfoMsg && QByteArray(context.category) == "pavik.coworking")
        coworkingLog << text;
}

// The log of one operation, its lines joined by "|", quotes dropped.
QString takeLog()
{
    // Reading empties the list, so a second call gives an empty string. Tests that poll or prepare
    // something first clear the log themselves before the operation they check.
    QString joined = coworkingLog.join('|');
    coworkingLog.clear();
    return joined.remove('"');
}

// The times are fixed on 2 March 2026 and do not follow the clock. Tests that need another
// organizer or end change a copy.
const Item bookedNow{"new", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z", "Booked"};

using C = Zenkot::ClassId;

// A state item of classId for the entity id, through the session's routing.
void deliverState(RecordingManager &session, int id, int classId, Zenkot::SynDataBase *payload)
{
    // The random key makes this an item of its own; the reader is found by the address, that is by
    // id and classId together.
    const QUuid key = QUuid::createUuid();
    QExplicitlySharedDataPointer<Zenkot::SynItem> item(new Zenkot::SynItem(&key, qint64(0)));
    item->action = Zenkot::Action::state;
    item->setAddress(new Zenkot::Address(id, classId));
    item->setData(payload);
    // receiveSynItem is called with the variable manager's mutex held, and the lock lasts to the
    // end of the function.
    QMutexLocker lock(session.variableManager()->mutex());
    session.variableManager()->receiveSynItem(*item);
}

} // namespace

// QtTest runs the private slots by name; a slot ending in _data fills the rows that its partner
// reads one at a time with QFETCH. Sites are local to a slot, so calendars never pass from one
// test to the next. What does outlive a slot is process-wide: the log, the options provider and
// the detached session.
class TestCoworking : public QObject
{
    Q_OBJECT

private slots:
    // The QML types must be registered before groupMadeInQml can import Ferlo. The handler is
    // installed here, after QtTest has set its own, so that this one receives the messages.
    void initTestCase()
    {
        registerEntityQmlTypes();
        qInstallMessageHandler(keepCoworkingLog);
    }
    void init() { coworkingLog.clear(); }

    // --- records

    void resourceOnlyEventShowsResourceData()
    {
        CoworkingEventData room = eventData(QStringLiteral("Accept"), QStringLiteral("Tentative"));
        room.subject = QStringLiteral("Room copy");
        CoworkingEvent event(QStringLiteral("u1"), nullptr, &room, nullptr);
        // A missing personal copy reads as "Unknown" rather than as an empty status, while times
        // and subject fall back to the room's copy.
        QCOMPARE(event.personalLFBStatus(), QStringLiteral("Unknown"));
        QCOMPARE(event.resourceLFBStatus(), QStringLiteral("Tentative"));
        QCOMPARE(event.start(), room.start);
        QCOMPARE(event.end(), room.end);
        QCOMPARE(event.subject(), QStringLiteral("Room copy"));

        CoworkingEventData own = eventData(QStringLiteral("Organizer"));
        own.subject = QStringLiteral("Own copy");
        // With both copies present the personal one supplies the subject, but the two statuses
        // stay apart: Busy from the personal calendar, Tentative from the room's.
        CoworkingEvent both(QStringLiteral("u2"), &own, &room, nullptr);
        QCOMPARE(both.subject(), QStringLiteral("Own copy"));
        QCOMPARE(both.personalLFBStatus(), QStringLiteral("Busy"));
        QCOMPARE(both.resourceLFBStatus(), QStringLiteral("Tentative"));
    }

    // The rows spell out an order of rules. Personal data decides alone, and only the exact text
    // "Organizer" makes an editor: "own accept" stays a reviewer although the room copy says
    // Organizer and the flag is on. Without personal data an event needs a parent resource. In
    // room mode the room's response then decides; in personal mode the impersonating flag does,
    // whatever the response.
    void editMode_data()
    {
        QTest::addColumn<QString>("personal"); // null: no personal data
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("parent"); // 0 none, 1 resource, 2 resource in personal mode
        QTest::addColumn<bool>("impersonating");
        QTest::addColumn<int>("mode");
        const int editor = CoworkingEditMode::Editor;
        const int reviewer = CoworkingEditMode::Reviewer;
        QTest::newRow("own organizer") << "Organizer" << "Accept" << 1 << false << editor;
        QTest::newRow("own accept") << "Accept" << "Organizer" << 2 << true << reviewer;
        QTest::newRow("own organizer, other case") << "organizer" << "" << 0 << false << reviewer;
        QTest::newRow("room only, no parent") << QString() << "Organizer" << 0 << true << reviewer;
        QTest::newRow("room organizer") << QString() << "Organizer" << 1 << false << editor;
        QTest::newRow("room accept") << QString() << "Accept" << 1 << true << reviewer;
        QTest::newRow("personal mode, flag") << QString() << "Accept" << 2 << true << editor;
        QTest::newRow("personal mode, no flag") << QString() << "Organizer" << 2 << false << reviewer;
    }
    void editMode()
    {
        QFETCH(QString, personal);
        QFETCH(QString, resource);
        QFETCH(int, parent);
        QFETCH(bool, impersonating);
        QFETCH(int, mode);
        Site site;
        auto owner = site.resource();
        // The mode is switched after the resource exists, so it has to arrive through the
        // scheduler's notice. The event is made afterwards, because an account change drops the
        // events a resource already has.
        site.scheduler->changeAccount(parent == 2);
        QCOMPARE(owner->usePrivateProcessing(), parent == 2);
        const CoworkingEventData own = eventData(personal);
        const CoworkingEventData room = eventData(resource);
        // A null personal text means no personal data at all, which differs from data with an
        // empty response. The parent argument makes the resource the event's owner.
        auto *event = new CoworkingEvent(QStringLiteral("u"), personal.isNull() ? nullptr : &own, &room,
                                         parent ? owner.get() : nullptr);
        // Without a parent nobody else deletes the event, so it is held here. With one this stays
        // null, which avoids a second delete.
        std::unique_ptr<CoworkingEvent> orphan(parent ? nullptr : event);
        event->setEnableImpersonatingEdit(impersonating);
        QCOMPARE(int(event->editMode()), mode);
    }

    // The stored lists keep everyone; the organizer is left out when a list is read. Addresses are
    // compared with their case, so of bob, ann@ and Ann@ two remain, bob and Ann@, in their stored
    // order.
    void attendeesLeaveOutTheOrganizer()
    {
        const CoworkingEventData own = eventData(QStringLiteral("Organizer"));
        CoworkingEvent event(QStringLiteral("u"), &own, nullptr, nullptr);
        const CoworkingMember ann(QStringLiteral("Ann"), QStringLiteral("ann@example.test"));
        const CoworkingMember annUpper(QStringLiteral("Ann"), QStringLiteral("Ann@example.test"));
        const CoworkingMember bob(QStringLiteral("Bob"), QStringLiteral("bob@example.test"));
        event.storedRequired() = {bob, ann, annUpper};
        event.storedOptional() = {ann};
        event.storedResources() = {bob};
        const QList<CoworkingMember> required = event.required();
        QCOMPARE(required.size(), 2);
        QCOMPARE(required.at(0).email, bob.email);
        QCOMPARE(required.at(1).email, annUpper.email);
        QVERIFY(event.optional().isEmpty());
        QCOMPARE(event.resources().size(), 1);
    }

    // The organizer object is made once for an event and is its child, so a page can hold the
    // pointer as long as the event lives. It reads through to the event's data instead of copying,
    // which is why the later photo needs no new object.
    void organizerIsOneObject()
    {
        const CoworkingEventData room = eventData(QStringLiteral("Accept"));
        CoworkingEvent event(QStringLiteral("u"), nullptr, &room, nullptr);
        CoworkingOrganizer *first = event.organizer();
        QCOMPARE(event.organizer(), first);
        QCOMPARE(first->parent(), &event);
        QCOMPARE(first->email(), QStringLiteral("ann@example.test"));
        // A later photo shows through the same view.
        event.resourceData()->organizer.image = QStringLiteral("aGk=");
        QCOMPARE(first->image(), QStringLiteral("aGk="));
        QCOMPARE(event.property("organizer").value<CoworkingOrganizer *>(), first);
    }

    // A change of either the image or its type counts as real. The four calls leave the counter at
    // 0 (null to null), 1 (first photo), 1 (same photo again) and 2 (same image, new type).
    void personaAnnouncesRealChangesOnly()
    {
        CoworkingPersona persona(QStringLiteral("id"), QStringLiteral("Person"), QStringLiteral("Ann"),
                                 QStringLiteral("ann@example.test"));
        QSignalSpy changed(&persona, &CoworkingPersona::dataChanged);
        persona.setImageData(QString(), QString());
        QCOMPARE(changed.count(), 0);
        persona.setImageData(QStringLiteral("aGk="), QStringLiteral("image/png"));
        QCOMPARE(changed.count(), 1);
        persona.setImageData(QStringLiteral("aGk="), QStringLiteral("image/png"));
        QCOMPARE(changed.count(), 1);
        persona.setImageData(QStringLiteral("aGk="), QStringLiteral("image/jpeg"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(persona.imageType(), QStringLiteral("image/jpeg"));
    }

    // --- the resource and its calendars

    void withoutMailboxTheResourceIsInert()
    {
        Site site;
        // The null display name leaves the record without attributes, so the name falls back to
        // the record's own, "Room".
        auto resource = site.resource(false, QString());
        QCOMPARE(resource->displayName(), QStringLiteral("Room"));
        QVERIFY(!resource->scheduler());
        QVERIFY(!resource->getOrganizer().isValid());
        QVERIFY(resource->timeZoneWindowsId().isNull());
        QCOMPARE(resource->utcOffsetAt(QDateTime::currentDateTime()), 0);
        QVERIFY(!resource->isValid());
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        QSignalSpy busy(resource.get(), &CoworkingResObject::busyChanged);
        emit resource->addMeeting(QStringLiteral("Now"), QDateTime::currentDateTime(),
                                  QDateTime::currentDateTime().addSecs(600), false, {}, {});
        // The request is delivered through the event loop. Without this call the zero counts below
        // would prove nothing, because the handler would not have had its turn.
        QCoreApplication::processEvents();
        QCOMPARE(events.count() + busy.count(), 0);
        QVERIFY(resource->events().empty());
        // The scheduler polls only the mailbox's handlers.
        site.poll(true, {{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"}}, {});
        QVERIFY(resource->events().empty());
    }

    void boundResourceReadsTheScheduler()
    {
        Site site;
        // QString("") is empty but not null, so the attribute is written into the record and read
        // back as an empty name.
        auto resource = site.resource(true, QString(""));
        // The attributes' name wins, even empty.
        QCOMPARE(resource->displayName(), QString(""));
        // The cast is needed because the interface is a second base of the scheduler, and the
        // resource hands out a pointer to that base.
        QCOMPARE(resource->scheduler(), static_cast<IEventsScheduler *>(site.scheduler.data()));
        QCOMPARE(resource->resourceId(), site.mailbox->uuid());
        QCOMPARE(resource->timeZoneWindowsId(), QByteArray("W. Europe Standard Time"));
        QCOMPARE(resource->currentLocalDateTime().timeZone(), site.scheduler->zone);
        // The scheduler's lead over UTC, summer time included.
        QCOMPARE(resource->utcOffsetAt(QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC)), 3600);
        // The offset belongs to the moment passed in, not to the current one: Berlin gives 3600
        // seconds for 15 January and 7200 for 15 July.
        QCOMPARE(resource->utcOffsetAt(QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC)), 7200);
        const auto organizer = resource->getOrganizer().value<CoworkingMember>();
        QCOMPARE(organizer.name, QStringLiteral("Booking"));
        QCOMPARE(organizer.email, QStringLiteral("booking@example.test"));
    }

    // Four items go in and two records come out. The one without IsMeeting is skipped, and the
    // repeated uid "m" replaces the earlier record instead of adding one. An item with an
    // unreadable start or a subject of the wrong type is still kept, with that field left invalid
    // or empty.
    void parsesMeetingsOnly()
    {
        Item meeting{"m", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"};
        QJsonObject notMeeting = Item{"n", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"}.json();
        notMeeting.remove("IsMeeting");
        QJsonObject boolSubject = Item{"b", "not a time", "2026-03-02T10:00:00.000Z"}.json();
        boolSubject.insert("Subject", true); // the reader turns "true" into a boolean
        QJsonObject repeated = meeting.json();
        repeated.insert("Subject", "Later copy");
        const QJsonObject answer{{"Items", QJsonArray{meeting.json(), notMeeting, boolSubject, repeated}}};
        const QTimeZone zone("Europe/Berlin");
        const auto records = CoworkingResObject::parseCalendarItems(answer, zone);
        // The map is ordered by uid, so "b" comes before "m" although "m" was read first.
        QCOMPARE(records.keys(), (QStringList{"b", "m"}));
        const CoworkingEventRecord &m = records.value("m");
        QCOMPARE(m.id, QStringLiteral("id-m"));
        QCOMPARE(m.changeKey, QStringLiteral("ck-m"));
        QCOMPARE(m.data.subject, QStringLiteral("Later copy"));
        // 09:00 UTC is 10:00 in Berlin on 2 March, before summer time begins. Equal moments
        // compare equal in any zone, so the zone itself is checked separately.
        QCOMPARE(m.data.start, QDateTime(QDate(2026, 3, 2), QTime(10, 0), zone));
        QCOMPARE(m.data.start.timeZone(), zone);
        QCOMPARE(m.data.organizer.email, QStringLiteral("booking@example.test"));
        QCOMPARE(m.data.organizer.name, QStringLiteral("booking"));
        QVERIFY(records.value("b").data.subject.isEmpty());
        QVERIFY(!records.value("b").data.start.isValid());
        // An answer without an Items array counts as an empty calendar, not as an error.
        QVERIFY(CoworkingResObject::parseCalendarItems({}, zone).isEmpty());
    }

    // The uid joins the two calendars. The copies differ here in times, subject, status and
    // response, so each getter shows which copy it reads.
    void oneMeetingInBothCalendarsIsOneEvent()
    {
        Site site;
        auto resource = site.resource();
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        QSignalSpy tick(resource.get(), &CoworkingResObject::tickChanged);
        Item own{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z", "Own subject"};
        Item room{"a", "2026-03-02T09:30:00.000Z", "2026-03-02T10:30:00.000Z", "Room subject", "Tentative",
                  "Accept"};
        site.poll(true, {own}, {room});
        QVERIFY(resource->isValid());
        QCOMPARE(events.count(), 1);
        // The tick counts the polls that were taken in, not the changes they brought: the
        // identical second poll moves it to 2 while eventsChanged stays at 1.
        QCOMPARE(resource->tick(), 1);
        QCOMPARE(tick.count(), 1);
        QCOMPARE(int(resource->events().size()), 1);
        CoworkingEvent *event = resource->events().front();
        QCOMPARE(event->parent(), resource.get());
        QVERIFY(event->personalData() && event->resourceData());
        QCOMPARE(event->subject(), QStringLiteral("Own subject"));
        // The personal copy gives the start, 09:00 and not the room's 09:30. The event holds it in
        // the scheduler's zone, and the comparison is by moment.
        QCOMPARE(event->start(), QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC));
        QCOMPARE(event->resourceLFBStatus(), QStringLiteral("Tentative"));
        // The personal response is Organizer, the default of Item, and it outweighs the room's
        // Accept.
        QCOMPARE(event->editMode(), CoworkingEditMode::Editor);
        // The same answer again changes nothing.
        QSignalSpy data(event, &CoworkingEvent::dataChanged);
        site.poll(true, {own}, {room});
        QCOMPARE(events.count(), 1);
        QCOMPARE(data.count(), 0);
        QCOMPARE(resource->tick(), 2);
    }

    // A new event gets its place by start time when it is inserted, and the list is not sorted
    // again later. The three polls show the plain order, the handling of equal starts, and an
    // event whose start moves.
    void orderIsKeptFromInsertion()
    {
        Site site;
        auto resource = site.resource();
        const QString nine = "2026-03-02T09:00:00.000Z";
        site.poll(true, {}, {{"short", nine, "2026-03-02T09:30:00.000Z"}, {"late", "2026-03-02T11:00:00.000Z",
                               "2026-03-02T12:00:00.000Z"}});
        QCOMPARE(uidsOf(*resource), (QStringList{"short", "late"}));
        // Equal starts: longest first; an equal event goes after the one listed.
        site.poll(true, {{"twin", nine, "2026-03-02T09:30:00.000Z"}},
                  {{"short", nine, "2026-03-02T09:30:00.000Z"},
                   {"late", "2026-03-02T11:00:00.000Z", "2026-03-02T12:00:00.000Z"},
                   {"long", nine, "2026-03-02T10:30:00.000Z"}});
        // "long" runs from 09:00 to 10:30 and so goes before "short", which ends at 09:30. "twin"
        // has the same times as "short" and lands behind it.
        QCOMPARE(uidsOf(*resource), (QStringList{"long", "short", "twin", "late"}));
        // A moved start updates the event in place.
        CoworkingEvent *late = resource->events().back();
        QSignalSpy data(late, &CoworkingEvent::dataChanged);
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        site.poll(true, {{"twin", nine, "2026-03-02T09:30:00.000Z"}},
                  {{"short", nine, "2026-03-02T09:30:00.000Z"},
                   {"late", "2026-03-02T08:00:00.000Z", "2026-03-02T12:00:00.000Z"},
                   {"long", nine, "2026-03-02T10:30:00.000Z"}});
        // "late" now starts at 08:00, an hour before the rest, and still stands last. Code that
        // reads the list must not take it as sorted after a meeting has moved. The list itself did
        // not change, so the event's own signal is the one that tells of the move.
        QCOMPARE(uidsOf(*resource), (QStringList{"long", "short", "twin", "late"}));
        QCOMPARE(data.count(), 1);
        QCOMPARE(events.count(), 0);
        QCOMPARE(late->start(), QDateTime(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC));
    }

    void calendarDataIsNeverTakenAway()
    {
        Site site;
        auto resource = site.resource();
        Item own{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z", "Own"};
        Item room{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z", "Room"};
        // The event starts with room data alone, so that the arrival of a personal copy can be
        // watched on the same object.
        site.poll(true, {}, {room});
        CoworkingEvent *event = resource->events().front();
        QSignalSpy data(event, &CoworkingEvent::dataChanged);
        QSignalSpy mode(event, &CoworkingEvent::modeChanged);
        site.poll(true, {own}, {room});
        QCOMPARE(data.count(), 1);
        // The mode is announced along with the data because a personal copy, once present, decides
        // the edit mode.
        QCOMPARE(mode.count(), 1);
        QCOMPARE(event->subject(), QStringLiteral("Own"));
        // Gone from the personal calendar: its data stays.
        site.poll(true, {}, {room});
        // An event stays as long as its uid is in at least one of the two calendars, and a copy it
        // has once received stays with it. "Own" therefore remains the subject although only the
        // room lists the meeting now.
        QCOMPARE(resource->events().front(), event);
        QCOMPARE(event->subject(), QStringLiteral("Own"));
        QVERIFY(event->personalData());
        // A failed poll still replaces the maps.
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        QPointer<CoworkingEvent> watched(event);
        // A failed poll does two things: it marks the resource invalid, and its empty lists
        // replace the known calendars. The uid is then in neither of them and the event is
        // removed.
        site.poll(false, {}, {});
        QVERIFY(!resource->isValid());
        QVERIFY(resource->events().empty());
        QCOMPARE(events.count(), 1);
        // The event is let go with a deferred delete. No event loop runs in this test, so the
        // pending deletes are sent by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(watched.isNull());
    }

    // A poll that arrives during an operation is dropped, not postponed: when the busy flag falls,
    // the tick is still 0, and it takes a fresh poll to bring the event and tick 1.
    void busyDropsPolls()
    {
        Site site;
        // BookingResource makes setBusy callable, so the flag can be held up without an operation
        // running.
        auto resource = site.resource<BookingResource>();
        QSignalSpy busy(resource.get(), &CoworkingResObject::busyChanged);
        resource->setBusy(true);
        QCOMPARE(busy.count(), 1);
        site.poll(true, {{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"}}, {});
        QCOMPARE(resource->tick(), 0);
        QVERIFY(resource->events().empty());
        QVERIFY(!resource->isValid());
        resource->setBusy(false);
        site.poll(true, {{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"}}, {});
        QCOMPARE(resource->tick(), 1);
        QCOMPARE(int(resource->events().size()), 1);
    }

    // Events read for the old account go at once, without waiting for the next poll, and the
    // resource is invalid until a poll succeeds.
    void accountChangeDropsEvents()
    {
        Site site;
        auto resource = site.resource();
        site.poll(true, {{"a", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"}}, {});
        QVERIFY(resource->isValid());
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        QSignalSpy processing(resource.get(), &CoworkingResObject::processingChanged);
        site.scheduler->changeAccount(true);
        QVERIFY(resource->events().empty());
        QCOMPARE(events.count(), 1);
        QCOMPARE(processing.count(), 1);
        QVERIFY(resource->usePrivateProcessing());
        QVERIFY(!resource->isValid());
        // The account notice is not a poll, so the tick keeps its value.
        QCOMPARE(resource->tick(), 1);
        // An empty answer is enough to make the resource valid again; what counts is that the poll
        // succeeded.
        site.poll(true, {}, {});
        QVERIFY(resource->isValid());
    }

    // Three conditions must hold together: personal mode, the account's own address in the group,
    // and the organizer's address in the group. The second row has Carl in the group but not the
    // account, so even Carl's event stays closed. Dora is in no group, so the stranger column is
    // false throughout.
    void groupRuleAllowsImpersonating_data()
    {
        QTest::addColumn<bool>("privateProcessing");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<bool>("colleague"); // the event organized by a group member
        QTest::addColumn<bool>("stranger");
        const QString own = "booking@example.test";
        const QString carl = "carl@example.test";
        QTest::newRow("group holds the account") << true << QStringList{own, carl} << true << false;
        QTest::newRow("group without the account") << true << QStringList{carl} << false << false;
        QTest::newRow("not in personal mode") << false << QStringList{own, carl} << false << false;
    }
    void groupRuleAllowsImpersonating()
    {
        QFETCH(bool, privateProcessing);
        QFETCH(QStringList, group);
        QFETCH(bool, colleague);
        QFETCH(bool, stranger);
        Site site;
        // Set directly before the resource is built, so the resource starts in this mode and gets
        // no account notice.
        site.scheduler->usePrivateProcessing = privateProcessing;
        auto resource = site.resource();
        Item byCarl{"c", "2026-03-02T09:00:00.000Z", "2026-03-02T10:00:00.000Z"};
        byCarl.organizer = "carl@example.test";
        Item byDora{"d", "2026-03-02T11:00:00.000Z", "2026-03-02T12:00:00.000Z"};
        byDora.organizer = "dora@example.test";
        site.poll(true, {}, {byCarl, byDora}, QSet<QString>(group.begin(), group.end()));
        // Carl's meeting starts at 09:00 and Dora's at 11:00, so index 0 is Carl's and index 1
        // Dora's.
        QCOMPARE(resource->events().at(0)->enableImpersonatingEdit(), colleague);
        QCOMPARE(resource->events().at(1)->enableImpersonatingEdit(), stranger);
        // In room mode the flag does not decide the edit mode. The items carry the default
        // response Organizer, which would make an editor even with the flag off.
        if (privateProcessing)
            QCOMPARE(resource->events().at(0)->editMode(),
                     colleague ? CoworkingEditMode::Editor : CoworkingEditMode::Reviewer);
    }
    // --- booking

    void addAppearsAfterTheFollowUps_data()
    {
        // In room mode the new item is read back once. In personal mode it is read back and then
        // looked up by uid through the folders and read again, so that the event ends up with both
        // a personal and a room copy.
        QTest::addColumn<bool>("privateProcessing");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("room calendar") << false << QStringList{"createMeeting room", "getItems"};
        QTest::newRow("personal calendar")
            << true
            << QStringList{"createMeeting own", "getItems", "getCalendarFolders", "findItemsByUid", "getItems"};
    }
    void addAppearsAfterTheFollowUps()
    {
        QFETCH(bool, privateProcessing);
        QFETCH(QStringList, calls);
        Site site;
        site.scheduler->usePrivateProcessing = privateProcessing;
        auto resource = site.resource();
        // The follow-ups wait seconds between their steps; the scale cuts those waits to a
        // hundredth so that the test ends quickly.
        resource->setFollowUpScale(0.01);
        // Creating a meeting answers with an id alone. The full item comes from getItems, whose
        // one answer serves both reads in the personal row.
        site.scheduler->answers["createMeeting"] = QJsonObject{{"Items", QJsonArray{QJsonObject{{"Id", "n"}}}}};
        site.scheduler->answers["getItems"] = answer({bookedNow});
        QVector<bool> busyOnPoll;
        // The request asks for a meeting starting now, while the scripted calendar says 2 March.
        // The event that appears has the uid from the calendar, which shows that it is built from
        // the answer and not from the arguments.
        emit resource->addMeeting("Booked", QDateTime::currentDateTime(), QDateTime::currentDateTime().addSecs(600),
                                  false, {}, {});
        QVERIFY(site.scheduler->calls.isEmpty()); // queued
        QTRY_COMPARE(site.scheduler->calls.size(), 1);
        // Still busy although the meeting has been created: the flag covers the follow-ups too.
        QVERIFY(resource->busy());
        // Success is logged as soon as the creating call is answered. It says nothing about the
        // follow-ups, which have not run yet.
        QCOMPARE(takeLog(), QStringLiteral(" begin [addMeeting]| end [addMeeting] success"));
        // A poll meanwhile is dropped.
        site.poll(true, {}, {});
        QCOMPARE(resource->tick(), 0);
        // QTRY_VERIFY keeps the event loop turning, which the timed follow-ups need in order to
        // run. The event must be in the list by the time the flag falls, as no further waiting
        // follows.
        QTRY_VERIFY(!resource->busy());
        QCOMPARE(site.scheduler->calls, calls);
        QCOMPARE(uidsOf(*resource), QStringList{"new"});
        // A personal copy exists only when the meeting was created in the personal calendar; the
        // room's copy is there in both rows.
        QCOMPARE(bool(resource->events().front()->personalData()), privateProcessing);
        QVERIFY(resource->events().front()->resourceData());
        QVERIFY(resource->isValid());
    }

    void failuresAreLogged_data()
    {
        // "operation" picks the branch in failuresAreLogged, "failing" names the scripted call
        // that reports the error, and "log" is the expected text with its lines joined by "|". The
        // folder and find rows of change and release need impersonate, because in the account's
        // own name the known item is used directly and no search takes place.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("impersonate");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("log");
        QTest::newRow("add") << "add" << false << "createMeeting"
                             << " begin [addMeeting]| end [addMeeting] ProtocolFailure eventAppendObject failed";
        QTest::newRow("change, folder") << "change" << true << "getCalendarFolders"
                                        << " begin [changeMeeting]| end [changeMeeting] ProtocolFailure foldersFindObject failed";
        QTest::newRow("change, find") << "change" << true << "findItemsByUid"
                                      << " begin [changeMeeting]| end [changeMeeting ProtocolFailure eventsFindObject failed";
        QTest::newRow("change, update") << "change" << false << "updateItemPeriods"
                                        << " begin [changeMeeting]| end [changeMeeting] ProtocolFailure eventsUpdateBound failed";
        QTest::newRow("release, folder") << "release" << true << "getCalendarFolders"
                                         << " begin [releaseMeeting]| end [releaseMeeting] ProtocolFailure foldersFindObject failed";
        QTest::newRow("release, find") << "release" << true << "findItemsByUid"
                                       << " begin [releaseMeeting]| end [releaseMeeting ProtocolFailure eventsFindObject failed";
        QTest::newRow("release, cancel") << "release" << false << "cancelCalendarItems"
                                         << " begin [releaseMeeting]| end [releaseMeeting] ProtocolFailure eventsCancelObject failed";
        QTest::newRow("dump answer") << "dump" << false << "getItems"
                                     << " begin [dumpMeetings]| end [dumpMeetings] ProtocolFailure eventsDumpObject failed";
        QTest::newRow("dump uids, folder") << "dumpUids" << false << "getCalendarFolders"
                                           << " begin [dumpMeetings]| end [dumpMeetings] ProtocolFailure foldersFindObject failed";
        QTest::newRow("dump uids, find") << "dumpUids" << false << "findItemsByUid"
                                         << " begin [dumpMeetings]| end [dumpMeetings] ProtocolFailure eventsFindObject failed";
        QTest::newRow("dump uids, items") << "dumpUids" << false << "getItems"
                                          << " begin [dumpMeetings]| end [dumpMeetings] ProtocolFailure eventsDumpObject failed";
        QTest::newRow("members") << "members" << false << "getItemAttendees"
                                 << " begin [fillMembers]| end [fillMembers] ProtocolFailure eventsGetMembers failed";
        QTest::newRow("people") << "people" << false << "findPeople"
                                << " begin [findPeople]( x )| end [findPeople] ProtocolFailure foundPeopleObject failed";
    }
    void failuresAreLogged()
    {
        QFETCH(QString, operation);
        QFETCH(bool, impersonate);
        QFETCH(QString, failing);
        QFETCH(QString, log);
        Site site;
        site.scheduler->usePrivateProcessing = impersonate;
        auto resource = site.resource();
        Item meeting = bookedNow;
        // Carl organizes the meeting and shares the group with the account, so in personal mode
        // the event may be edited in his name, as the impersonating rows require.
        meeting.organizer = "carl@example.test";
        const QString group[] = {"booking@example.test", "carl@example.test"};
        site.poll(true, {}, {meeting}, QSet<QString>(std::begin(group), std::end(group)));
        QVERIFY(resource->isValid());
        // Starts the comparison with the operation itself; whatever the set-up logged is left out.
        coworkingLog.clear();
        site.scheduler->errors[failing] = int(QNetworkReply::ProtocolFailure);
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        const QDateTime later = QDateTime::currentDateTime();
        // The methods are called directly instead of through the signals, so the failure has been
        // handled when the call returns and no event loop is needed.
        if (operation == "add")
            resource->_addMeeting("x", later, later.addSecs(600), false, {}, {});
        else if (operation == "change")
            resource->_changeMeeting("new", later, later.addSecs(600), impersonate);
        else if (operation == "release")
            resource->_releaseMeeting("new", impersonate);
        else if (operation == "dump")
            resource->_dumpMeetings("blue.room@example.test", QJsonObject());
        else if (operation == "dumpUids")
            resource->_dumpMeetings("blue.room@example.test", QSet<QString>{"new"});
        else if (operation == "members")
            resource->_fillMembers("new", true, false);
        else
            QVERIFY(resource->findPeople("x").isEmpty());
        QCOMPARE(takeLog(), log);
        // Every failing row must leave the same state: the resource turns invalid, the busy flag
        // is down again, and the event list is untouched. A failed release in particular must not
        // remove the meeting, since it is still in the calendar.
        QVERIFY(!resource->isValid());
        QVERIFY(!resource->busy());
        QCOMPARE(events.count(), 0);
        QCOMPARE(uidsOf(*resource), QStringList{"new"});
    }

    void nothingHappensWithoutMailboxOrMeeting()
    {
        Site site;
        // Emptied before the resource is built, so it never sees a usable address. The poll
        // further down still works, because it goes by the mailbox's id.
        site.scheduler->mailbox = {QString(), QString()};
        auto resource = site.resource();
        const QDateTime now = QDateTime::currentDateTime();
        resource->_addMeeting("x", now, now.addSecs(60), false, {}, {});
        site.poll(true, {}, {bookedNow});
        // "new" is in the list by now, so it is the empty address that stops this change.
        // "unknown" is in neither calendar, which leaves release and fillMembers without a meeting
        // to work on. A refusal of this kind is silent: no call, no log line, no busy flag left
        // up.
        resource->_changeMeeting("new", now, now.addSecs(60), false);
        resource->_releaseMeeting("unknown", false);
        resource->_fillMembers("unknown", true, false);
        QVERIFY(site.scheduler->calls.isEmpty());
        QVERIFY(takeLog().isEmpty());
        QVERIFY(!resource->busy());
    }

    // In the account's own name the update uses the item already known and one read follows. In
    // the organizer's name the meeting must first be found by uid in Carl's folders, because an
    // item id is valid for one mailbox; after the update the lookup is repeated without a name to
    // refresh the resource's own view.
    void changeFollowUps_data()
    {
        QTest::addColumn<bool>("impersonate");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("own name") << false << QStringList{"updateItemPeriods", "getItems"};
        // The event's flag (carl is in the group with the account) and the page's wish.
        QTest::newRow("organizer's name")
            << true
            << QStringList{"getCalendarFolders carl@example.test", "findItemsByUid carl@example.test",
                           "updateItemPeriods carl@example.test", "getCalendarFolders", "findItemsByUid",
                           "getItems"};
    }
    void changeFollowUps()
    {
        QFETCH(bool, impersonate);
        QFETCH(QStringList, calls);
        Site site;
        site.scheduler->usePrivateProcessing = impersonate;
        auto resource = site.resource();
        resource->setFollowUpScale(0.01);
        Item meeting = bookedNow;
        meeting.organizer = "carl@example.test";
        const QString group[] = {"booking@example.test", "carl@example.test"};
        site.poll(true, {}, {meeting}, QSet<QString>(std::begin(group), std::end(group)));
        Item moved = meeting;
        // The poll gave an end of 10:00 and the follow-up read gives 11:00, so the final check can
        // pass only if that read was taken in.
        moved.end = "2026-03-02T11:00:00.000Z";
        site.scheduler->answers["getItems"] = answer({moved});
        QElapsedTimer clock;
        clock.start();
        // The page's wish is true in both rows. What differs is the event's flag, which the group
        // rule leaves off outside personal mode, so the first row goes out in the account's own
        // name. The start is left invalid; the change names just a new end.
        resource->_changeMeeting("new", QDateTime(), QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC), true);
        QVERIFY(resource->busy());
        QTRY_VERIFY(!resource->busy());
        // 5 s or 15 s at the test's scale.
        QVERIFY(clock.elapsed() >= (impersonate ? 150 : 50));
        QCOMPARE(site.scheduler->calls, calls);
        QCOMPARE(resource->events().front()->end(), QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC));
    }

    // In personal mode, for a meeting that is only in the room's calendar, the page's wish is not
    // enough. With the event's own flag off, release and change return without a call or a log
    // line and do not fall back to the account's own name.
    void impersonationNeedsBothFlags()
    {
        Site site;
        site.scheduler->usePrivateProcessing = true;
        auto resource = site.resource();
        Item meeting = bookedNow;
        meeting.organizer = "dora@example.test"; // not in the group: the event's flag stays off
        const QString group[] = {"booking@example.test", "carl@example.test"};
        site.poll(true, {}, {meeting}, QSet<QString>(std::begin(group), std::end(group)));
        QVERIFY(!resource->events().front()->enableImpersonatingEdit());
        resource->_releaseMeeting("new", true);
        resource->_changeMeeting("new", QDateTime(), QDateTime(), true);
        QVERIFY(site.scheduler->calls.isEmpty());
        QVERIFY(takeLog().isEmpty());
    }

    // A release needs no follow-up: once the cancel call succeeds the event leaves the list,
    // before any poll confirms it.
    void releaseRemovesAtOnce()
    {
        Site site;
        auto resource = site.resource();
        // The meeting is in both calendars, so both copies have to go for the event to disappear.
        // "other" stays and shows that nothing else is touched.
        site.poll(true, {bookedNow}, {bookedNow, {"other", "2026-03-02T12:00:00.000Z", "2026-03-02T13:00:00.000Z"}});
        QSignalSpy events(resource.get(), &CoworkingResObject::eventsChanged);
        QSignalSpy busy(resource.get(), &CoworkingResObject::busyChanged);
        resource->_releaseMeeting("new", false);
        QCOMPARE(events.count(), 1);
        // Two changes, up and down, both within the direct call.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(uidsOf(*resource), QStringList{"other"});
        QCOMPARE(site.scheduler->calls, QStringList{"cancelCalendarItems"});
        QCOMPARE(takeLog(), QStringLiteral(" begin [releaseMeeting]| end [releaseMeeting] success"));
    }

    void fillMembersKeepsStayingPhotos()
    {
        Site site;
        auto resource = site.resource();
        site.poll(true, {}, {bookedNow});
        CoworkingEvent *event = resource->events().front();
        // Builds an attendee as the reader expects it, with the part of the address before "@" as
        // the name.
        const auto attendee = [](const QString &email) {
            return QJsonObject{{"Mailbox", QJsonObject{{"Name", email.section('@', 0, 0)}, {"EmailAddress", email}}}};
        };
        const auto attendees = [&](const QStringList &required) {
            QJsonArray list;
            for (const QString &email : required)
                list.append(attendee(email));
            return QJsonObject{{"Items", QJsonArray{QJsonObject{{"UID", "new"}, {"RequiredAttendees", list}}}}};
        };
        site.scheduler->photos["ann@example.test"] = QJsonArray{"YW5u", "image/png"};
        site.scheduler->answers["getItemAttendees"] = attendees({"ann@example.test", "bob@example.test"});
        QSignalSpy members(event, &CoworkingEvent::membersChanged);
        resource->_fillMembers("new", true, false);
        // One signal for the whole call, although the list was filled and photos were fetched as
        // well.
        QCOMPARE(members.count(), 1);
        QCOMPARE(event->required().size(), 2);
        QCOMPARE(event->required().at(0).image, QStringLiteral("YW5u"));
        // Bob has no entry in photos, so his request ends in error 404. He stays in the list
        // without an image, and the call as a whole is not spoiled by it.
        QVERIFY(event->required().at(1).image.isNull());
        // Bob leaves, Carl comes; Ann's photo can no longer be fetched but
        // is kept by the merge until the photo pass clears it.
        site.scheduler->photos.clear();
        site.scheduler->answers["getItemAttendees"] = attendees({"carl@example.test", "ann@example.test"});
        resource->_fillMembers("new", false, false);
        QCOMPARE(members.count(), 2);
        // The new list takes the order of the answer, with Carl first. Ann's image is carried over
        // from her old entry, since this call does not ask for photos.
        QCOMPARE(event->required().at(0).email, QStringLiteral("carl@example.test"));
        QCOMPARE(event->required().at(1).image, QStringLiteral("YW5u"));
        // The same people in another order: no change.
        site.scheduler->answers["getItemAttendees"] = attendees({"ann@example.test", "carl@example.test"});
        resource->_fillMembers("new", false, false);
        // The lists are compared by their people and not by position, so a server that returns
        // attendees in changing order does not cause repeated updates.
        QCOMPARE(members.count(), 2);
        QVERIFY(!resource->busy());
    }

    void peopleAndMembers()
    {
        Site site;
        auto resource = site.resource();
        // Makes the resource invalid on purpose, to show next that a search can turn it valid
        // again.
        site.poll(false, {}, {});
        QVERIFY(resource->findPeople("nobody").isEmpty());
        // A search that succeeds proves the connection, even when it finds nobody, so the resource
        // counts as valid without a new poll.
        QVERIFY(resource->isValid());
        const auto persona = [](const QString &type, const QString &email) {
            return QJsonObject{{"Id", email}, {"PersonaType", type},
                               {"EmailAddress", QJsonObject{{"Name", email.section('@', 0, 0)}, {"EmailAddress", email}}}};
        };
        site.scheduler->answers["findPeople"] =
            QJsonObject{{"Items", QJsonArray{persona("Person", "ann@example.test"), persona("Room", "blue@example.test")}}};
        const QVariantList first = resource->findPeople("a");
        QCOMPARE(first.size(), 2);
        // QPointer turns null when its object is deleted, which is how the test sees the end of a
        // persona it does not own.
        QPointer<CoworkingPersona> ann = first.at(0).value<CoworkingPersona *>();
        QPointer<CoworkingPersona> blue = first.at(1).value<CoworkingPersona *>();
        QCOMPARE(ann->type(), QStringLiteral("Person"));
        QCOMPARE(ann->email(), QStringLiteral("ann@example.test"));
        // After detach the persona is deleted with the next round of deferred deletes, so the
        // caller must not use it afterwards.
        ann->detach();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(ann.isNull());
        // The next search replaces the previous personas.
        resource->findPeople("b");
        // Personas live until the next search at the longest. A page that keeps one beyond that
        // has to copy what it needs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(blue.isNull());

        site.scheduler->photos["ann@example.test"] = QJsonArray{"YW5u", "image/png"};
        auto withPhoto = resource->makeMember("Ann", "ann@example.test").value<CoworkingMember>();
        QCOMPARE(withPhoto.imageType, QStringLiteral("image/png"));
        coworkingLog.clear();
        // The missing photo makes the scripted call report 404, yet the member is returned with
        // name and address and the log says success: a photo is optional.
        auto without = resource->makeMember("Bob", "bob@example.test").value<CoworkingMember>();
        QCOMPARE(without.email, QStringLiteral("bob@example.test"));
        QVERIFY(without.image.isNull());
        QCOMPARE(takeLog(), QStringLiteral(" begin [makeMember]( Bob bob@example.test )| end [makeMember] success"));

        // A resource without a mailbox has no scheduler to ask, so the search gives an empty list
        // and makeMember an invalid value instead of a half-filled member.
        Site bare;
        auto unbound = bare.resource(false);
        QVERIFY(unbound->findPeople("a").isEmpty());
        QVERIFY(!unbound->makeMember("Ann", "ann@example.test").isValid());
    }

    // The column holds the name of the scripted call during which the resource is deleted; the
    // test method derives the operation to start from it.
    void destroyedDuringACallIsSafe_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("add") << "createMeeting";
        QTest::newRow("members") << "getItemAttendees";
        QTest::newRow("people") << "findPeople";
    }
    void destroyedDuringACallIsSafe()
    {
        QFETCH(QString, operation);
        Site site;
        auto owned = site.resource();
        // fillMembers needs a known meeting, otherwise it would return before making its call and
        // the hook would never fire.
        site.poll(true, {}, {bookedNow});
        // The hook empties owned while a method of the object is still on the stack, so the call
        // is made through a plain pointer taken beforehand. An operation must find out after a
        // scheduler call whether its object still exists before it touches a member again.
        CoworkingResObject *resource = owned.get();
        // The project closes while the call waits.
        site.scheduler->during = [&owned, operation](const QString &name) {
            if (name == operation)
                owned.reset();
        };
        const QDateTime now = QDateTime::currentDateTime();
        if (operation == "createMeeting")
            resource->_addMeeting("x", now, now.addSecs(60), false, {}, {});
        else if (operation == "getItemAttendees")
            resource->_fillMembers("new", true, false);
        else
            resource->findPeople("a");
        // Confirms that the hook really ran; without this the log check would also pass for an
        // operation that never reached its call.
        QVERIFY(!owned);
        // A resource that is gone must not report success, even though the scripted call itself
        // came back without an error.
        QCOMPARE(takeLog().count("success"), 0);
    }
    // --- rooms, workplaces and the group

    void meetingRoomUnits()
    {
        Site site;
        auto room = site.resource<MeetingRoomObject>();
        // The count is 1 straight after construction: the room subscribes itself, and its two
        // readers are registered from the start.
        QCOMPARE(room->useCount(), 1);
        const auto reader = [&](int classId) {
            return site.session.variableManager()->reader({room->devId(), classId});
        };
        // A reader is found by the pair of device id and class id. The cast brings both sides to
        // the reader interface so that the pointers can be compared.
        QCOMPARE(reader(C::MeetingRoom_Capacity), static_cast<Zenkot::JIItemReader *>(room->capacity()));
        QCOMPARE(reader(C::MeetingRoom_Equipment), static_cast<Zenkot::JIItemReader *>(room->equipment()));
        deliverState(site.session, room->devId(), C::MeetingRoom_Capacity, new Zenkot::AtomData<quint8>(12));
        using Eq = Zenkot::MeetingRoomEquipment;
        // 65 is 64 + 1, so two bits are set; the check below expects them as TV and AudioRenderer.
        deliverState(site.session, room->devId(), C::MeetingRoom_Equipment,
                     new Zenkot::FlagsData<Eq::Enum>(QFlags<Eq::Enum>(65)));
        auto *capacity = room->property("capacity").value<IStoredChannelProp *>();
        QCOMPARE(capacity->property("value").toInt(), 12);
        const auto equipment = QFlags<Eq::Enum>(room->property("equipment").value<IStoredChannelProp *>()->property("value").toInt());
        QCOMPARE(equipment, QFlags<Eq::Enum>(Eq::TV | Eq::AudioRenderer));
        // A second user registers nothing more; the last one takes both readers.
        QCOMPARE(room->subscribe(), 2);
        // The count runs 1, 2, 1, 0. The readers must survive the step back to 1, because another
        // user still depends on them, and go at 0.
        QCOMPARE(room->unsubscribe(), 1);
        QVERIFY(reader(C::MeetingRoom_Capacity));
        QCOMPARE(room->unsubscribe(), 0);
        QVERIFY(!reader(C::MeetingRoom_Capacity) && !reader(C::MeetingRoom_Equipment));

        auto workplace = site.resource<WorkplaceObject>();
        QCOMPARE(workplace->useCount(), 1);
        // A workplace has no capacity property, hence index -1, but it takes in polls the same way
        // as a room.
        QCOMPARE(workplace->metaObject()->indexOfProperty("capacity"), -1);
        site.poll(true, {}, {bookedNow});
        QCOMPARE(uidsOf(*workplace), QStringList{"new"});
    }

    void groupListsItsResources_data()
    {
        // Topics are subscribed in one combination alone, an MQTT project with the Tolvex
        // protocol. The demo row has that protocol switched on too and still expects none.
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<bool>("topics");
        QTest::newRow("demo") << int(EntityOptions::Demo) << true << false;
        QTest::newRow("mqtt") << int(EntityOptions::MQTT) << false << false;
        QTest::newRow("mqtt tolvex") << int(EntityOptions::MQTT) << true << true;
    }
    void groupListsItsResources()
    {
        QFETCH(int, source);
        QFETCH(bool, tolvex);
        QFETCH(bool, topics);
        // The provider is process-wide. Its lambda copies the row's values, because it may be
        // asked at any time until it is replaced.
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = source;
            options.useTolvexProto = tolvex;
            return options;
        });
        Site site;
        auto recorded = QSharedPointer<RecordingTopics>::create();
        // Put in place before the group is built, so that what the group subscribes is recorded
        // from the beginning.
        site.session.topics = recorded;
        // release() hands the resource from the unique pointer to the shared one, which becomes
        // its sole owner.
        QSharedPointer<EngineryShell> blue(site.resource<MeetingRoomObject>().release());
        QSharedPointer<EngineryShell> green(site.resource<MeetingRoomObject>().release());
        const auto workplaceRec = record<Bam::Enginery>(entityJson(470, "Workplace", "Desk"));
        QSharedPointer<EngineryShell> desk(new WorkplaceObject(workplaceRec.data(), {}, &site.session));
        const auto otherRec = record<Bam::Enginery>(entityJson(471, "MeetingRoom", "Odd"));
        // A room record whose object is not a room: listed, as null.
        QSharedPointer<EngineryShell> odd(new TestLight(otherRec.data(), {}, &site.session));
        const auto lightRec = record<Bam::Enginery>(entityJson(472, "SwitchingLight", "Lamp"));
        QSharedPointer<EngineryShell> lamp(new TestLight(lightRec.data(), {}, &site.session));
        const auto groupRec = record<Bam::Subginery>(entityJson(480, "Coworking", "Coworking"));
        CoworkingObject group(groupRec.data(), {blue, lamp, desk, green, odd}, &site.session);
        QCOMPARE(group.classId(), 1100000);
        const auto rooms = group.property("meetingRooms").value<std::vector<MeetingRoomObject *>>();
        // The list is chosen by the type in the record and keeps the order of the resources. Blue
        // and green come first, the lamp is left out, and "odd" has a room record but is a light,
        // so its place holds null. Code that walks the rooms has to allow for that.
        QCOMPARE(rooms, (std::vector<MeetingRoomObject *>{qobject_cast<MeetingRoomObject *>(blue.data()),
                                                          qobject_cast<MeetingRoomObject *>(green.data()), nullptr}));
        QCOMPARE(group.workplaces(), std::vector<WorkplaceObject *>{qobject_cast<WorkplaceObject *>(desk.data())});
        // Unlike a resource, the group starts without users, so the first subscribe gives 1.
        QCOMPARE(group.subscribe(), 1);
        QCOMPARE(group.subscribe(), 2);
        // The topics follow the source and the protocol of the row, and the check comes while two
        // users are counted.
        QCOMPARE(recorded->subscribed.isEmpty(), !topics);
        QCOMPARE(group.unsubscribe(), 1);
        QCOMPARE(group.unsubscribe(), 0);
        // What was subscribed is given back in full when the last user leaves, and not a second
        // time for the user who left before. In the rows without topics both sides are empty.
        QCOMPARE(recorded->unsubscribed, recorded->subscribed);
        // Takes the row's options away again, so that later tests do not run with them.
        EntityOptions::setProvider(nullptr);
    }

    // QML makes a group of its own: a coworking group without resources on
    // a session that reaches nobody, used and let go like any group; two of
    // them share that session, which stays after both have gone.
    void groupMadeInQml()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The extra properties read both lists and the type from within QML, which shows that the
        // C++ lists are usable there as arrays with a length. The URL just gives the component a
        // name for its messages.
        component.setData("import QtQml 2.15\nimport Ferlo 1.0\n"
                          "CoworkingObject {\n"
                          "    readonly property int rooms: meetingRooms.length\n"
                          "    readonly property int desks: workplaces.length\n"
                          "    readonly property int kind: type\n"
                          "}",
                          QUrl("qrc:/group.qml"));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        // Both objects are declared after the engine and so would be destroyed before it even if a
        // check ends the test early.
        std::unique_ptr<QObject> first(component.create());
        std::unique_ptr<QObject> second(component.create());
        auto *group = qobject_cast<CoworkingObject *>(first.get());
        QVERIFY(group && qobject_cast<CoworkingObject *>(second.get()));
        QCOMPARE(group->property("rooms").toInt(), 0);
        QCOMPARE(group->property("desks").toInt(), 0);
        QCOMPARE(group->property("kind").toInt(), int(Bam::SubgineryType::Coworking));
        QCOMPARE(group->classId(), 1100000);
        // A group made in QML has no record from a project, and the name falls back to one formed
        // from its id, 0.
        QCOMPARE(group->name(), QStringLiteral("Id:0"));
        QCOMPARE(group->session(), static_cast<Synchronizer::IKiroManager *>(DetachedSession::instance()));
        QCOMPARE(qobject_cast<CoworkingObject *>(second.get())->session(), group->session());
        // activate and deactivate are the calls open to QML; they move the same count as subscribe
        // and unsubscribe, from 0 to 1 and back.
        group->activate();
        QCOMPARE(group->useCount(), 1);
        group->deactivate();
        QCOMPARE(group->useCount(), 0);
        // What goes to that session is dropped, not kept.
        const int classIds[] = {1100000};
        group->requestValues(classIds, 1);
        // Both groups are destroyed before the last check, since the point is that the shared
        // session does not depend on any group being alive.
        first.reset();
        second.reset();
        QVERIFY(DetachedSession::instance()->variableManager());
    }
};

// The returned object passes to the caller: main deletes it after its run.
QObject *createBookingTests();

int main(int argc, char **argv)
{
    // The application object must exist before the tests start, because queued signals, timers and
    // deferred deletes are delivered through it.
    QCoreApplication app(argc, argv);
    int failures = 0;
    // Both test objects are built before the first one runs, so the second must not rely in its
    // constructor on anything the first sets up. The cast gives the list a single element type.
    // Failures add up: 2 in the first run and 1 in the second return 3, and 0 means that both
    // passed.
    for (QObject *tests : {static_cast<QObject *>(new TestCoworking), createBookingTests()}) {
        failures += QTest::qExec(tests, argc, argv);
        delete tests;
    }
    return failures;
}
#include "tst_coworking.moc"
