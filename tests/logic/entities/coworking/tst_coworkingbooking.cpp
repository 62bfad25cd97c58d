// Booking through the Exchange host manager against a local HTTPS server
// with a throwaway certificate authority that keeps a room calendar: a
// meeting booked, moved and freed shows in the room's events as Exchange
// holds it, and a refused request is told with its cause.
#include "coworkingtesting.h"
#include "logic/entities/ews/ewstesting.h"

#include "logic/entities/coworking/coworkingrooms.h"
#include "logic/entities/ews/ewseventsdumper.h"
#include "logic/entities/ews/ewshostobject.h"
#include "support/httpstub.h"
#include "support/testcertificates.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>

using namespace CoworkingTesting;
using Quor::Ferlo::System::CoreOptions;
using Quor::Ferlo::System::MemoryCredentialStore;
using TestSupport::HttpStub;

namespace {

// The element name in response goes into both the opening and the closing tag, and messages is
// pasted in unescaped, so callers must pass well-formed XML. The m and t prefixes declared here
// are what make the fragments from bookingMessage() and itemId() valid.
QByteArray bookingEnvelope(const QByteArray &response, const QByteArray &messages)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
           "<m:" + response + " xmlns:m=\"http://schemas.microsoft.com/exchange/services/2006/messages\" "
           "xmlns:t=\"http://schemas.microsoft.com/exchange/services/2006/types\"><m:ResponseMessages>"
           + messages + "</m:ResponseMessages></m:" + response + "></s:Body></s:Envelope>";
}

// One success message for one item. The wrapper is the element that holds the items: m:Items by
// default, m:RootFolder for FindItem. Empty items are fine, as for a cancelled meeting.
QByteArray bookingMessage(const QByteArray &name, const QByteArray &items, const QByteArray &wrapper = "m:Items")
{
    return "<m:" + name + " ResponseClass=\"Success\"><m:ResponseCode>NoError</m:ResponseCode><" + wrapper + ">"
           + items + "</" + wrapper + "></m:" + name + ">";
}

// A refusal is told inside the body: handle() sends it with HTTP status 200, so the client learns
// of it only from ResponseClass and ResponseCode.
QByteArray bookingError(const QByteArray &name)
{
    return "<m:" + name + " ResponseClass=\"Error\"><m:MessageText>The room is not available.</m:MessageText>"
           "<m:ResponseCode>ErrorCalendarIsDelegatedForAccept</m:ResponseCode><m:Items/></m:" + name + ">";
}

// Text of the first such element, or an empty string when there is none. update() relies on the
// empty result to leave a time alone. Only tags without attributes are matched, and only plain
// text inside them.
QString bookingText(const QByteArray &body, const QString &element)
{
    // One compiled pattern is kept per element name for the whole run, since handle() and the
    // tests ask for the same few names again and again.
    static QHash<QString, QRegularExpression> patterns;
    auto found = patterns.find(element);
    if (found == patterns.end())
        found = patterns.insert(element, QRegularExpression("<t:" + element + ">([^<]*)</t:" + element + ">"));
    QString text = found->match(QString::fromUtf8(body)).captured(1);
    // The ampersand is unescaped last. Done first, "&amp;lt;" would turn into "&lt;" and then into
    // "<", though the sender meant the text "&lt;".
    return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
}

// Exchange as far as booking needs it: one room mailbox ("Ann Lee") with
// its calendar kept in memory. Times in requests are read in the zone the
// request names (its time-zone context), answers carry UTC.
class RoomCalendar
{
public:
    struct Meeting
    {
        QString id;
        QString changeKey;
        QString uid; // hex, as Exchange shows it
        QString subject;
        QDateTime start;
        QDateTime end;
    };

    // The zone of a request that names none.
    QTimeZone zone;
    QUuid directoryId = QUuid::createUuid();
    // What the server holds. Requests change it through create(), update() and cancel(), while
    // init() clears or seeds it and the tests read it directly to compare with what the room
    // shows.
    QList<Meeting> meetings;
    // Request elements answered with an error message.
    QSet<QByteArray> refused;
    // One entry per authorized request, in order of arrival, with a cancellation listed as
    // CancelCalendarItem. Entries match those of impersonated by index.
    QStringList served;
    // The mailbox each request spoke for ("" when none).
    QStringList impersonated;
    // The last body of each request element.
    QHash<QString, QByteArray> bodies;

    // A request is noted before it is checked against refused, so a refused one still shows in
    // served, impersonated and bodies.
    HttpStub::Response handle(const HttpStub::Request &request)
    {
        // The challenge returns before anything is noted. A client that first asks without
        // credentials and then repeats the request with them leaves one entry in served, not two.
        if (!request.headers.value("authorization").startsWith("Basic ")) {
            HttpStub::Response challenge{401, "Unauthorized", "text/plain"};
            challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
            return challenge;
        }
        const QByteArray &body = request.body;
        // The operation is the first element inside the SOAP body. When nothing matches, the name
        // is empty and the request ends in the fault at the bottom.
        const QRegularExpression element(QStringLiteral("<s:Body>\\s*<m:(\\w+)"));
        const QString name = element.match(QString::fromUtf8(body)).captured(1);
        QByteArray key = name.toLatin1();
        // A cancellation arrives as a CreateItem with a CancelCalendarItem inside. Its own key
        // lets a test refuse the freeing of a meeting without refusing bookings; responseOf() and
        // messageOf() map it back for the answer.
        if (key == "CreateItem" && body.contains("<t:CancelCalendarItem>"))
            key = "CancelCalendarItem";
        served << QString::fromLatin1(key);
        bodies.insert(QString::fromLatin1(key), body);
        const QRegularExpression context(QStringLiteral("<t:TimeZoneDefinition Id=\"([^\"]+)\""));
        const QString windowsId = context.match(QString::fromUtf8(body)).captured(1);
        // Must be set before create() or update() runs, as local() reads their times in this zone.
        // "Russian Standard Time", for one, becomes Europe/Moscow.
        requestZone = windowsId.isEmpty() ? zone : QTimeZone(QTimeZone::windowsIdToDefaultIanaId(windowsId.toLatin1()));
        impersonated << bookingText(body, "PrimarySmtpAddress");
        if (refused.contains(key))
            return xml(bookingEnvelope(responseOf(key), bookingError(messageOf(key))));
        if (key == "ResolveNames") {
            QByteArray answer = EwsTesting::answerFixture("resolvenames");
            // The id goes in escaped angle brackets, as the value itself contains them, and is
            // spliced in before the closing Contact tag because the fixture's answer is fixed
            // while the id is made anew in each run.
            const QByteArray id = "<t:DirectoryId>&lt;GUID=" + directoryId.toByteArray(QUuid::WithoutBraces)
                                  + "&gt;</t:DirectoryId>";
            return xml(answer.replace("</t:Contact>", id + "</t:Contact>"));
        }
        if (key == "GetFolder") {
            // The room's calendar when a mailbox is named, the account's otherwise.
            const QByteArray folder = body.contains("<t:EmailAddress>") ? "AAMkRoomCal=" : "AAMkOwnCal=";
            // The folder id given here decides what a later search finds: findItems() lists the
            // meetings of a folder only when the request names AAMkRoomCal=.
            return xml(EwsTesting::answerFixture("getfolder").replace("AAMkCal=", folder));
        }
        if (key == "FindItem")
            return xml(bookingEnvelope("FindItemResponse", findItems(body)));
        if (key == "GetItem")
            return xml(bookingEnvelope("GetItemResponse", getItems(body)));
        if (key == "CreateItem")
            return xml(bookingEnvelope("CreateItemResponse", create(body)));
        if (key == "UpdateItem")
            return xml(bookingEnvelope("UpdateItemResponse", update(body)));
        if (key == "CancelCalendarItem")
            return xml(bookingEnvelope("CreateItemResponse", cancel(body)));
        // The team: the account and the organizer of the seeded meeting.
        if (key == "ExpandDL") {
            return xml(EwsTesting::answerFixture("expanddl")
                           .replace("ann@example.test", "plain@example.test")
                           .replace("bob@example.test", "booking@example.test"));
        }
        if (key == "GetUserPhoto")
            return xml(EwsTesting::answerFixture("getuserphoto"));
        if (key == "FindPeople")
            return xml(EwsTesting::answerFixture("findpeople"));
        // An operation that is not served here fails loudly with a SOAP fault, and its name can
        // still be read in served.
        return xml(EwsTesting::answerFixture("fault"), 500);
    }

private:
    // Zone of the request being answered; handle() sets it anew each time and local() reads it.
    QTimeZone requestZone;

    static HttpStub::Response xml(const QByteArray &body, int status = 200)
    {
        return HttpStub::Response{status, body, "text/xml; charset=utf-8"};
    }
    static QByteArray responseOf(const QByteArray &key)
    {
        return (key == "CancelCalendarItem" ? QByteArray("CreateItem") : key) + "Response";
    }
    static QByteArray messageOf(const QByteArray &key)
    {
        return (key == "CancelCalendarItem" ? QByteArray("CreateItem") : key) + "ResponseMessage";
    }
    static QByteArray itemId(const Meeting &meeting)
    {
        return "<t:ItemId Id=\"" + meeting.id.toLatin1() + "\" ChangeKey=\"" + meeting.changeKey.toLatin1() + "\"/>";
    }
    // A time with an offset or a Z keeps its instant. One without is parsed as the program's local
    // time, so its date and clock are taken again in the request's zone: 15:00 from a Moscow
    // request means 12:00 UTC, whatever zone the program runs in.
    QDateTime local(const QString &text) const
    {
        QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (time.timeSpec() == Qt::LocalTime)
            time = QDateTime(time.date(), time.time(), requestZone);
        return time;
    }
    // Id attributes of all such elements, in document order. The "<t:" in front keeps ItemId from
    // matching ReferenceItemId, and the blank required before Id keeps out attributes whose names
    // merely end in it.
    QStringList ids(const QByteArray &body, const QString &element) const
    {
        QStringList found;
        // Attributes in any order.
        const QRegularExpression pattern("<t:" + element + "\\b[^>]*\\sId=\"([^\"]+)\"");
        for (auto it = pattern.globalMatch(QString::fromUtf8(body)); it.hasNext();)
            found << it.next().captured(1);
        return found;
    }
    // Points into the list itself, so update() can change the meeting in place. The pointer holds
    // only until meetings is next changed, and is null for an unknown id.
    Meeting *meeting(const QString &id)
    {
        for (Meeting &each : meetings) {
            if (each.id == id)
                return &each;
        }
        return nullptr;
    }
    // Times go out as UTC in whole seconds, so milliseconds of a booking are lost on the way back.
    // The subject is escaped, "&" as "&amp;", and the organizer is the same for every meeting.
    QByteArray full(const Meeting &meeting) const
    {
        const auto utc = [](const QDateTime &t) { return t.toUTC().toString(Qt::ISODate).toLatin1(); };
        return "<t:CalendarItem>" + itemId(meeting) + "<t:Subject>" + meeting.subject.toHtmlEscaped().toUtf8()
               + "</t:Subject><t:UID>" + meeting.uid.toLatin1() + "</t:UID><t:Start>" + utc(meeting.start)
               + "</t:Start><t:End>" + utc(meeting.end)
               + "</t:End><t:LegacyFreeBusyStatus>Busy</t:LegacyFreeBusyStatus><t:IsMeeting>true</t:IsMeeting>"
                 "<t:IsCancelled>false</t:IsCancelled><t:MyResponseType>Organizer</t:MyResponseType>"
                 "<t:Organizer><t:Mailbox><t:Name>Booking</t:Name><t:EmailAddress>booking@example.test"
                 "</t:EmailAddress></t:Mailbox></t:Organizer></t:CalendarItem>";
    }

    // Answers with ids and change keys alone, so a client has to follow with GetItem for the
    // details. A search by UID looks at the wanted values and ignores the folder; any other search
    // lists the whole room calendar or nothing.
    QByteArray findItems(const QByteArray &body) const
    {
        QByteArray items;
        const QRegularExpression uidConstant(QStringLiteral("<t:Constant Value=\"([^\"]+)\"/>"));
        const bool byUid = body.contains("PropertyId=\"3\"");
        QSet<QByteArray> wanted;
        for (auto it = uidConstant.globalMatch(QString::fromUtf8(body)); it.hasNext();)
            wanted.insert(it.next().captured(1).toLatin1());
        // Bookings live in the room's calendar only.
        const bool roomFolder = body.contains("AAMkRoomCal=");
        for (const Meeting &meeting : meetings) {
            // The search carries the UID as Base64 of its bytes while the meeting keeps it as hex,
            // so the hex is converted before comparing: "0400" is the bytes 04 00, in Base64
            // "BAA=".
            if (byUid ? wanted.contains(QByteArray::fromHex(meeting.uid.toLatin1()).toBase64()) : roomFolder)
                items += "<t:CalendarItem>" + itemId(meeting) + "</t:CalendarItem>";
        }
        return bookingMessage("FindItemResponseMessage", "<t:Items>" + items + "</t:Items>", "m:RootFolder");
    }
    // One message per meeting found, in the order asked. Unknown ids are skipped, so asking for a
    // freed meeting gives an answer with no messages.
    QByteArray getItems(const QByteArray &body)
    {
        QByteArray messages;
        for (const QString &id : ids(body, "ItemId")) {
            if (const Meeting *found = meeting(id))
                messages += bookingMessage("GetItemResponseMessage", full(*found));
        }
        return messages;
    }
    QByteArray create(const QByteArray &body)
    {
        // Counts through the whole run and is not reset with the calendar, so a booking never gets
        // the id or UID of one from an earlier test.
        static int made = 0;
        ++made;
        Meeting meeting;
        meeting.id = QStringLiteral("AAMkBooked%1=").arg(made);
        meeting.changeKey = QStringLiteral("DwAAAA%1").arg(made);
        meeting.uid = QStringLiteral("040000008200E00074C5B7101A82E0080000000000000000000000000000000%1").arg(made);
        meeting.subject = bookingText(body, "Subject");
        meeting.start = local(bookingText(body, "Start"));
        meeting.end = local(bookingText(body, "End"));
        meetings.append(meeting);
        // Only the id and change key are returned, as the new UID and the stored times are to be
        // learned by reading the item back.
        return bookingMessage("CreateItemResponseMessage", "<t:CalendarItem>" + itemId(meeting) + "</t:CalendarItem>");
    }
    // Changes only the times the request names: with an End and no Start, the start stays. Unknown
    // ids are passed over without a message.
    QByteArray update(const QByteArray &body)
    {
        QByteArray messages;
        const QString start = bookingText(body, "Start");
        const QString end = bookingText(body, "End");
        for (const QString &id : ids(body, "ItemId")) {
            Meeting *found = meeting(id);
            if (!found)
                continue;
            if (!start.isEmpty())
                found->start = local(start);
            if (!end.isEmpty())
                found->end = local(end);
            // Each update gives the item a new change key, DwAAAA1 becoming DwAAAA1x, and the
            // answer below already carries it.
            found->changeKey += QLatin1Char('x');
            messages += bookingMessage("UpdateItemResponseMessage",
                                       "<t:CalendarItem>" + itemId(*found) + "</t:CalendarItem>");
        }
        return messages;
    }
    QByteArray cancel(const QByteArray &body)
    {
        QByteArray messages;
        for (const QString &id : ids(body, "ReferenceItemId")) {
            for (int i = 0; i < meetings.size(); ++i) {
                // Stepping back after the removal makes the loop look at the meeting that moved
                // into the gap: removing index 0 sets i to -1, and the increment returns it to 0.
                if (meetings.at(i).id == id)
                    meetings.removeAt(i--);
            }
            messages += bookingMessage("CreateItemResponseMessage", QByteArray());
        }
        return messages;
    }
};

} // namespace

// Runs the real manager and room object against RoomCalendar. The server and its certificates last
// for the whole run, while init() builds a new manager, mailbox and room for each test and data
// row. Tests emit the room's request signals, wait for busy to rise and fall, then compare three
// views: the requests served, the meetings the server holds and the events the room shows.
class TestCoworkingBooking : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    HttpStub m_stub;
    RoomCalendar m_calendar;
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    std::unique_ptr<CoreOptions> m_settings;
    RecordingManager m_session;
    QSharedPointer<ProviderShell> m_mailbox;
    QSharedPointer<EwsHostObject> m_manager;
    // Keeps the record referenced for as long as m_room, which is built from its raw pointer.
    QExplicitlySharedDataPointer<Bam::Enginery> m_roomRecord;
    std::unique_ptr<MeetingRoomObject> m_room;

    // Compared as a whole list, so a check against one subject also proves that the room shows no
    // second event.
    QStringList subjects() const
    {
        QStringList list;
        for (const CoworkingEvent *event : m_room->events())
            list << event->subject();
        return list;
    }

private slots:
    // Runs once. If a check fails here, Qt Test skips the test functions, as none could work
    // without the server.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        QVERIFY(m_stub.useTls(m_certificates.certFile, m_certificates.keyFile));
        QVERIFY(m_stub.start());
        m_stub.setHandler([this](const HttpStub::Request &request) { return m_calendar.handle(request); });
    }

    // A room on the host manager, its mailbox matched by a first poll.
    void init()
    {
        m_env = std::make_unique<TestSupport::TempEnvironment>();
        // A new store in memory for each test, so an account added for one test is not there in
        // the next.
        m_settings = std::make_unique<CoreOptions>(QSharedPointer<MemoryCredentialStore>::create());
        // Names the throwaway authority for this host, which the manager needs to accept the
        // stub's certificate.
        m_settings->setValue("Tls/Hosts/127.0.0.1/caFile", m_certificates.caFile);
        // Bookings through the account's own calendar: an account of the
        // settings that does not impersonate.
        const QString test = QString::fromLatin1(QTest::currentTestFunction());
        // The setup depends on the name of the running test, so renaming one of these two tests
        // means changing the name here as well.
        const bool inTheTeam = test == QLatin1String("changeInTheOrganizersName");
        if (test == QLatin1String("bookThroughTheAccount") || inTheTeam) {
            m_settings->addEWSAccount("plain", "plain-secret", false, "127.0.0.1", "example.test");
            m_settings->setEwsCurrentAccount("plain@example.test");
        }
        m_settings->sync();
        m_calendar.meetings.clear();
        // The calendar outlives the single test. A refusal left by refusalsAreTold() could make
        // the first poll of the next test fail.
        m_calendar.refused.clear();
        if (inTheTeam) {
            // Booking's meeting, in the room's calendar only.
            const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
            // Seeded before the manager starts, so the first poll already brings it and the test
            // finds it in the room from the outset.
            m_calendar.meetings.append({"AAMkTeam=", "DwTeam",
                                        "040000008200E00074C5B7101A82E0080000000000000000000000000000000F",
                                        "Team sync", start, start.addSecs(1800)});
        }
        m_mailbox = EwsTesting::mailbox(1090, "Ann", &m_session);
        QJsonObject attributes = EwsTesting::managerAttributes();
        attributes.insert("url", m_stub.origin());
        if (inTheTeam)
            attributes.insert("distributionGroup", "team");
        const auto rec = EwsTesting::managerRecord(950, attributes);
        QVector<QSharedPointer<ProviderShell>> providers{m_mailbox};
        m_manager.reset(new EwsHostObject(rec.data(), providers, &m_session, m_settings.get()));
        m_mailbox->setOwner(m_manager);
        // Requests that name no zone are read on the manager's clock. Set before start(), so that
        // it holds from the first request.
        m_calendar.zone = m_manager->timeZone();
        QJsonObject json = entityJson(251, "MeetingRoom", "Blue room");
        json.insert("attributes", QJsonObject{{"displayName", "Blue room"}});
        m_roomRecord = record<Bam::Enginery>(json);
        m_room = std::make_unique<MeetingRoomObject>(m_roomRecord.data(), providers, &m_session);
        // Shortens the waits before reading back a hundredfold: 5 s become 50 ms, 10 s become 100
        // ms and 15 s become 150 ms.
        m_room->setFollowUpScale(0.01);
        // Set up before start(), so the first poll cannot finish unnoticed.
        QSignalSpy polled(&m_manager->poller(), &EwsEventsDumper::polled);
        m_manager->start();
        QVERIFY(polled.wait(15000));
        QTRY_VERIFY(m_room->isValid());
        QCOMPARE(m_manager->resourceMailbox(m_mailbox->uuid()).second, QStringLiteral("ann@example.test"));
        // Drops the requests of the first poll, so that index 0 in a test is the first request of
        // its own operation.
        m_calendar.served.clear();
        m_calendar.impersonated.clear();
    }
    void cleanup()
    {
        // The manager is stopped while all it was given still exists. It holds the settings by raw
        // pointer, so they are reset after it.
        if (m_manager)
            m_manager->stop();
        m_room.reset();
        m_manager.reset();
        m_mailbox.reset();
        m_settings.reset();
        // Goes before tzset(), which takes TZ as it stands at that moment.
        m_env.reset();
        tzset(); // a test may have set the program's zone
    }

    // Booked in the room's calendar, read back 5 s (scaled) later; moved
    // by its end only; freed at once.
    void bookChangeRelease()
    {
        // The current time has milliseconds, which the server's answers drop, so the checks below
        // compare whole seconds.
        const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
        const QDateTime end = start.addSecs(1800);
        emit m_room->addMeeting("Stand-up & review", start, end, false, {}, {});
        // Both edges are awaited. Waiting only for the room not to be busy could succeed at once,
        // before the operation has begun.
        QTRY_VERIFY(m_room->busy());
        QTRY_VERIFY(!m_room->busy());
        // Only the first two requests are compared, as a regular poll may add others after them.
        QCOMPARE(m_calendar.served.mid(0, 2), (QStringList{"CreateItem", "GetItem"}));
        QCOMPARE(m_calendar.meetings.size(), 1);
        QCOMPARE(subjects(), QStringList{"Stand-up & review"});
        CoworkingEvent *event = m_room->events().front();
        QVERIFY(event->resourceData());
        QCOMPARE(event->start().toSecsSinceEpoch(), start.toSecsSinceEpoch());
        QCOMPARE(event->end().toSecsSinceEpoch(), end.toSecsSinceEpoch());
        QCOMPARE(event->editMode(), CoworkingEditMode::Editor);

        // The end 30 min later, the start as it was.
        m_calendar.served.clear();
        // A null start means that it stays as it is. A meeting from 10:00 to 10:30 now ends at
        // 11:00.
        emit m_room->changeMeeting(event->uid(), QDateTime(), end.addSecs(1800), false);
        QTRY_VERIFY(m_room->busy());
        QTRY_VERIFY(!m_room->busy());
        QCOMPARE(m_calendar.served.mid(0, 2), (QStringList{"UpdateItem", "GetItem"}));
        QCOMPARE(m_calendar.meetings.front().start.toSecsSinceEpoch(), start.toSecsSinceEpoch());
        // Read through the pointer taken before the move: the room updates the event it has and
        // does not replace it.
        QCOMPARE(event->end().toSecsSinceEpoch(), end.addSecs(1800).toSecsSinceEpoch());
        QCOMPARE(event->start().toSecsSinceEpoch(), start.toSecsSinceEpoch());

        // Created only now, so that it counts the changes made by the release and not those of
        // booking and moving.
        QSignalSpy events(m_room.get(), &CoworkingResObject::eventsChanged);
        emit m_room->releaseMeeting(event->uid(), false);
        QTRY_VERIFY(m_room->events().empty());
        QCOMPARE(events.count(), 1);
        QVERIFY(m_calendar.meetings.isEmpty());
        QVERIFY(m_room->isValid());
    }

    // The program runs in another zone than the manager's (Moscow): a
    // booking and its move carry the manager's wall times of the instants
    // chosen, and the room shows the meeting at those instants.
    void bookedOnTheManagersClock_data()
    {
        QTest::addColumn<QByteArray>("programZone");
        QTest::newRow("UTC") << QByteArray("UTC");
        QTest::newRow("New York") << QByteArray("America/New_York");
    }
    void bookedOnTheManagersClock()
    {
        QFETCH(QByteArray, programZone);
        // Setting the variable alone is not enough: tzset() makes the C library take up the new
        // zone before any local time is made.
        m_env->set("TZ", programZone);
        tzset();
        const QTimeZone moscow("Europe/Moscow");
        // The format has to match the request's text to the character, milliseconds included,
        // because the checks compare strings. 12:00 UTC gives a text ending in T15:00:00.000.
        const auto wall = [&moscow](const QDateTime &t) {
            return t.toTimeZone(moscow).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
        };
        // A whole minute two hours on, of the program's clock, as the bar's dates arrive.
        const QDateTime soon = QDateTime::currentDateTime().addSecs(7200);
        // With seconds and milliseconds cut off, nothing is lost on the way through the server,
        // and the instants below can be compared to the millisecond.
        const QDateTime start(soon.date(), QTime(soon.time().hour(), soon.time().minute()));
        QCOMPARE(start.timeSpec(), Qt::LocalTime);
        // Guards the test itself: with equal offsets the wall times would agree even if no
        // conversion took place.
        QVERIFY(start.offsetFromUtc() != moscow.offsetFromUtc(start));
        const QDateTime end = start.addSecs(1800);
        emit m_room->addMeeting("Planning", start, end, false, {}, {});
        QTRY_VERIFY(m_room->busy());
        QTRY_VERIFY(!m_room->busy());
        // Checks the text that was sent, apart from how the stub reads it; the event's times
        // further down check the way back.
        QCOMPARE(bookingText(m_calendar.bodies.value("CreateItem"), "Start"), wall(start));
        QCOMPARE(bookingText(m_calendar.bodies.value("CreateItem"), "End"), wall(end));
        QCOMPARE(subjects(), QStringList{"Planning"});
        CoworkingEvent *event = m_room->events().front();
        QCOMPARE(event->start().toMSecsSinceEpoch(), start.toMSecsSinceEpoch());
        QCOMPARE(event->end().toMSecsSinceEpoch(), end.toMSecsSinceEpoch());

        const QDateTime later = end.addSecs(900);
        emit m_room->changeMeeting(event->uid(), QDateTime(), later, false);
        QTRY_VERIFY(m_room->busy());
        QTRY_VERIFY(!m_room->busy());
        QCOMPARE(bookingText(m_calendar.bodies.value("UpdateItem"), "End"), wall(later));
        QCOMPARE(event->start().toMSecsSinceEpoch(), start.toMSecsSinceEpoch());
        QCOMPARE(event->end().toMSecsSinceEpoch(), later.toMSecsSinceEpoch());
    }

    // Through the account's calendar: created there, read back 5 s (scaled)
    // later as the account's copy, and 10 s after that the room's copy found
    // by its UID; busy all along; one event holding both copies.
    void bookThroughTheAccount()
    {
        // Depends on the account that init() adds for this test by name.
        QVERIFY(m_room->usePrivateProcessing());
        const QDateTime start = QDateTime::currentDateTime().addSecs(3600);
        QSignalSpy busy(m_room.get(), &CoworkingResObject::busyChanged);
        emit m_room->addMeeting("Retro", start, start.addSecs(1800), true, {}, {});
        QTRY_VERIFY(m_room->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!m_room->busy(), 10000);
        // Once on and once off. Had the room gone idle between two of its steps, the count would
        // be higher.
        QCOMPARE(busy.count(), 2);
        // Each read of items may take more than one request.
        QStringList steps;
        // Folds neighbouring repeats only: GetItem, GetItem, GetFolder becomes GetItem, GetFolder,
        // while the second GetItem after FindItem stays a step of its own.
        for (const QString &request : qAsConst(m_calendar.served)) {
            if (steps.isEmpty() || steps.last() != request)
                steps << request;
        }
        QCOMPARE(steps, (QStringList{"CreateItem", "GetItem", "GetFolder", "FindItem", "GetItem"}));
        QCOMPARE(subjects(), QStringList{"Retro"});
        const CoworkingEvent *event = m_room->events().front();
        QVERIFY(event->personalData() && event->resourceData());
        QCOMPARE(event->start().toSecsSinceEpoch(), start.toSecsSinceEpoch());
        QVERIFY(m_room->isValid());
    }

    // In the organizer's name: the account and the organizer are both of
    // the manager's group, so a meeting of the room's calendar may be moved
    // for its organizer; the request speaks for the organizer, and the
    // room's copy is read back 15 s (scaled) later.
    void changeInTheOrganizersName()
    {
        QVERIFY(m_room->usePrivateProcessing());
        QCOMPARE(subjects(), QStringList{"Team sync"});
        CoworkingEvent *event = m_room->events().front();
        // The account has no copy of this meeting, so the edit can only be made in the organizer's
        // name.
        QVERIFY(!event->personalData());
        QVERIFY(event->enableImpersonatingEdit());
        QCOMPARE(event->editMode(), CoworkingEditMode::Editor);
        // The seeded meeting lasts 30 minutes, so the new end is 45 minutes after its start.
        const QDateTime end = m_calendar.meetings.front().end.addSecs(900);
        QSignalSpy busy(m_room.get(), &CoworkingResObject::busyChanged);
        emit m_room->changeMeeting(event->uid(), QDateTime(), end, true);
        QTRY_VERIFY(m_room->busy());
        QTRY_VERIFY_WITH_TIMEOUT(!m_room->busy(), 10000);
        QCOMPARE(busy.count(), 2);
        QCOMPARE(m_calendar.served.mid(0, 3), (QStringList{"GetFolder", "FindItem", "UpdateItem"}));
        // Matches the three requests above by index: the lookups, not just the update itself,
        // speak for the organizer.
        QCOMPARE(m_calendar.impersonated.mid(0, 3),
                 (QStringList{"booking@example.test", "booking@example.test", "booking@example.test"}));
        QCOMPARE(m_calendar.meetings.front().end.toSecsSinceEpoch(), end.toSecsSinceEpoch());
        QCOMPARE(event->end().toSecsSinceEpoch(), end.toSecsSinceEpoch());
        QVERIFY(m_room->isValid());
    }

    // A request Exchange refuses: nothing changes, the room turns invalid
    // and the failure is told with the operation and its cause.
    void refusalsAreTold_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("refused");
        QTest::newRow("book") << "addMeeting" << QByteArray("CreateItem");
        // Here the booking itself succeeds and only reading it back is refused, so the failure is
        // reported under dumpMeetings although the test asked for addMeeting.
        QTest::newRow("read back") << "dumpMeetings" << QByteArray("GetItem");
        QTest::newRow("change") << "changeMeeting" << QByteArray("UpdateItem");
        QTest::newRow("free") << "releaseMeeting" << QByteArray("CancelCalendarItem");
    }
    void refusalsAreTold()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, refused);
        const QDateTime start = QDateTime::currentDateTime().addSecs(7200);
        // These two need a meeting to work on, which is booked before the refusal is set.
        if (operation == "changeMeeting" || operation == "releaseMeeting") {
            emit m_room->addMeeting("Kept", start, start.addSecs(900), false, {}, {});
            QTRY_VERIFY(m_room->busy());
            QTRY_VERIFY(!m_room->busy());
            QCOMPARE(subjects(), QStringList{"Kept"});
        }
        // Created after the preparing booking, so it counts only failures of the operation under
        // test.
        QSignalSpy failed(m_room.get(), &CoworkingResObject::operationFailed);
        m_calendar.refused.insert(refused);
        if (operation == "changeMeeting")
            emit m_room->changeMeeting(m_room->events().front()->uid(), QDateTime(), start.addSecs(3600), false);
        else if (operation == "releaseMeeting")
            emit m_room->releaseMeeting(m_room->events().front()->uid(), false);
        else
            emit m_room->addMeeting("Refused", start, start.addSecs(900), false, {}, {});
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.front().at(0).toString(), operation);
        QVERIFY(!failed.front().at(1).toString().isEmpty());
        QVERIFY(!m_room->isValid());
        QVERIFY(!m_room->busy());
        // Checked for the refused booking only: in the "read back" row the operation is
        // dumpMeetings, and the server has already stored the meeting.
        if (operation == "addMeeting")
            QVERIFY(m_calendar.meetings.isEmpty());
        if (operation == "changeMeeting" || operation == "releaseMeeting") {
            QCOMPARE(subjects(), QStringList{"Kept"});
            // Still 15 minutes after the start, though the refused change asked for 60.
            QCOMPARE(m_room->events().front()->end().toSecsSinceEpoch(), start.addSecs(900).toSecsSinceEpoch());
        }
    }
};

// Lets the class be created without a header for it. The object has no parent, so the caller owns
// it.
QObject *createBookingTests()
{
    return new TestCoworkingBooking;
}

#include "tst_coworkingbooking.moc"
