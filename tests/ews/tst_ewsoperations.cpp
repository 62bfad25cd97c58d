// The operations against a local HTTPS server with a throwaway certificate
// authority: what each posts, what it returns, how transfers fail.
#include "ews/ewsanswer.h"
#include "ews/ewsoperations.h"
#include "ewstesting.h"

#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/testcertificates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::EWS;
using TestSupport::HttpStub;
using Operation = std::function<QJsonObject(const Service &, int *)>;
// Lets a test table column hold a callable. The alias matters: the written-out std::function type
// contains a comma, which the macro would take for a second argument.
Q_DECLARE_METATYPE(Operation)

namespace {

// The backslash here, and the colon, space and percent sign in the password, check that
// credentials reach the server unchanged. Basic authentication splits at the first colon, so a
// colon is allowed in the password but not in the user name.
const QString user = QStringLiteral("dom\\user");
const QString password = QStringLiteral("pa:ss w0rd%");

QJsonObject itemId(const QString &id, const QString &changeKey)
{
    return QJsonObject{{"Id", id}, {"ChangeKey", changeKey}};
}

// Serves as a folder list for the find operations and simply as a one-entry id list for accept,
// decline and delete.
const QJsonArray calendar = {itemId("AAMkFolder=", "AQAAABYA")};
// The ids match the two items in finditem.xml, and the first also matches the item in
// getitem-attendees.xml, which getItems relies on to merge its two answers.
const QJsonArray two = {itemId("AAMkItem1=", "DwAAABYA"), itemId("AAMkItem2=", "DwAAABYB")};

QDateTime at(int hour, int minute, int offsetSeconds)
{
    // The date is fixed so that the posted documents can equal the golden files byte for byte.
    // at(9, 30, 3 * 3600) is 09:30 at +03:00, which is 06:30 UTC.
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::OffsetFromUTC, offsetSeconds);
}

QDateTime utcAt(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), Qt::UTC);
}

// Whether actual holds expected: objects by the keys expected names (others
// are ignored), arrays element by element with the same length.
bool holds(const QJsonValue &actual, const QJsonValue &expected)
{
    if (expected.isObject()) {
        const QJsonObject want = expected.toObject();
        const QJsonObject have = actual.toObject();
        // toObject() turns a non-object into an empty object, so without this test an expected {}
        // would match a number or a string as well.
        if (!actual.isObject())
            return false;
        for (auto it = want.begin(); it != want.end(); ++it) {
            if (!have.contains(it.key()) || !holds(have.value(it.key()), it.value()))
                return false;
        }
        return true;
    }
    if (expected.isArray()) {
        const QJsonArray want = expected.toArray();
        const QJsonArray have = actual.toArray();
        // Lengths must agree although extra keys in objects are ignored. A row can therefore write
        // QJsonObject() for "some object here" and still check how many attendees there are.
        if (!actual.isArray() || want.size() != have.size())
            return false;
        for (int i = 0; i < want.size(); ++i) {
            if (!holds(have.at(i), want.at(i)))
                return false;
        }
        return true;
    }
    // Plain values compare with their type, so the string "true" does not match the boolean.
    return actual == expected;
}

QByteArray compact(const QJsonValue &value)
{
    // The value is wrapped in an object because a JSON document needs an object or an array at its
    // root. The text is only used in failure messages.
    return QJsonDocument(QJsonObject{{"v", value}}).toJson(QJsonDocument::Compact);
}

HttpStub::Response xmlAnswer(const QByteArray &body, int status = 200)
{
    return HttpStub::Response{status, body, "text/xml; charset=utf-8"};
}

} // namespace

// One TLS stub and one service setup serve the whole class, while init() empties the script and
// the records around each row. A test queues answers, calls an operation, which returns only when
// it is finished, and then looks at its error code, its result and what the stub recorded in
// m_served.
class TestEwsOperations : public QObject
{
    Q_OBJECT

private:
    // What the stub answers the next authenticated requests, in order;
    // beyond the script a 500.
    QList<HttpStub::Response> m_script;
    // Answers by the request element the body holds, before the script.
    QList<QPair<QByteArray, HttpStub::Response>> m_byElement;
    // Protocol faults the stub saw (wrong path, content type, SOAP action).
    QStringList m_faults;
    // Bodies of the authenticated requests.
    QList<QByteArray> m_served;
    // Makes the stub answer 401 even to the right credentials.
    bool m_refuseAll = false;

    // Declared before the stub, so it is destroyed after it: the directory given to
    // makeTestCertificates outlasts the server that uses the files.
    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    HttpStub m_stub;
    Service m_service;

    static QByteArray basic(const QString &name, const QString &secret)
    {
        // Gives the exact header value the client must send: name, colon and secret as UTF-8, then
        // base64.
        return "Basic " + (name + QLatin1Char(':') + secret).toUtf8().toBase64();
    }

    // Plays the Exchange server. Protocol faults are collected and left to cleanup(), because the
    // QVERIFY macros leave a function with a bare return and cannot be used where a response has
    // to be returned.
    HttpStub::Response handle(const HttpStub::Request &request)
    {
        if (request.method != "POST" || request.path != "/EWS/Exchange.asmx")
            m_faults << QStringLiteral("request line: ") + QString::fromUtf8(request.requestLine);
        // The comparison is exact, so a charset parameter after text/xml counts as a fault.
        if (request.headers.value("content-type") != "text/xml")
            m_faults << QStringLiteral("content type: ") + QString::fromUtf8(request.headers.value("content-type"));
        if (request.headers.contains("soapaction"))
            m_faults << QStringLiteral("SOAP action sent");
        // A missing header reads as 0, so a body sent without its length is caught here too.
        if (request.headers.value("content-length").toInt() != request.body.size())
            m_faults << QStringLiteral("content length");
        // A refused request is neither recorded in m_served nor takes an answer from the script. A
        // client may thus ask once without credentials and be challenged without upsetting the
        // counts.
        if (m_refuseAll || request.headers.value("authorization") != basic(user, password)) {
            HttpStub::Response challenge{401, "Unauthorized", "text/plain"};
            // Without this header a 401 does not tell the client which scheme to answer with.
            challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
            return challenge;
        }
        m_served << request.body;
        // Goes by the "<m:" prefix the client writes. The first entry that fits wins and stays in
        // the list, whereas a script answer is used up once sent.
        for (const auto &entry : qAsConst(m_byElement)) {
            if (request.body.contains("<m:" + entry.first))
                return entry.second;
        }
        // A request beyond the script gets a fault with status 500, so an unplanned second call
        // shows up as InternalServerError. The "second" row of failures() is built on this.
        return m_script.isEmpty() ? xmlAnswer(EwsTesting::fixture("answers/fault.xml"), 500) : m_script.takeFirst();
    }

    Synchronizer::TlsPolicy trustingCa() const
    {
        Synchronizer::TlsPolicy policy;
        Synchronizer::TlsPolicy::HostRule rule;
        rule.caFile = m_certificates.caFile;
        // Rules are looked up by host, so this one helps only while the service address names the
        // stub as 127.0.0.1.
        policy.setHostRule(QStringLiteral("127.0.0.1"), rule);
        return policy;
    }

    void serve(const QStringList &answers)
    {
        // Appends to whatever is queued. handle() takes the answers from the front, so the names
        // must be in the order of the expected requests.
        for (const QString &name : answers)
            m_script << xmlAnswer(EwsTesting::fixture(QStringLiteral("answers/%1.xml").arg(name)));
    }

private slots:
    void initTestCase()
    {
        // A check that fails in this slot makes Qt Test skip all the tests of the class, so no
        // test runs against a half-prepared server.
        QVERIFY(m_dir.isValid());
        // Fills in the file paths that useTls and trustingCa() read below, so it has to come
        // before both.
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        QVERIFY(m_stub.useTls(m_certificates.certFile, m_certificates.keyFile));
        QVERIFY(m_stub.start());
        m_stub.setHandler([this](const HttpStub::Request &request) { return handle(request); });
        m_service.endpoint = serviceUrl(m_stub.hostAndPort());
        m_service.user = user;
        m_service.password = password;
        m_service.tlsPolicy = trustingCa();
    }

    void init()
    {
        // Runs before each test and each data row. An answer left in the script would otherwise go
        // to the first request of the next row.
        m_script.clear();
        m_byElement.clear();
        m_faults.clear();
        m_served.clear();
        m_refuseAll = false;
        m_stub.clearRequests();
    }

    void cleanup()
    {
        // Runs after each row, so a malformed request fails the row that sent it, even when the
        // operation itself returned what was expected.
        QVERIFY2(m_faults.isEmpty(), qPrintable(m_faults.join(QStringLiteral("; "))));
    }

    void serviceUrlTakesHostAndPort_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("url");
        QTest::newRow("name") << "mail.example.test" << "https://mail.example.test/EWS/Exchange.asmx";
        QTest::newRow("port") << "127.0.0.1:8443" << "https://127.0.0.1:8443/EWS/Exchange.asmx";
        // An IPv6 address keeps its brackets, without which its colons could not be told from the
        // one before the port.
        QTest::newRow("ipv6") << "[::1]:8443" << "https://[::1]:8443/EWS/Exchange.asmx";
        // Credentials written into the host must not survive in the address; they belong in the
        // user and password fields of the service.
        QTest::newRow("user info dropped") << "u:p@mail.example.test" << "https://mail.example.test/EWS/Exchange.asmx";
    }
    void serviceUrlTakesHostAndPort()
    {
        QFETCH(QString, host);
        QFETCH(QString, url);
        QCOMPARE(serviceUrl(host).toString(), url);
    }

    // One row per operation: the documents it posts (against golden files),
    // the stub's answers and what "Items" must hold.
    void operations_data()
    {
        QTest::addColumn<Operation>("operation");
        // The number of golden names is also the number of requests expected: getItems lists two,
        // the others one.
        QTest::addColumn<QStringList>("golden");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QStringList>("absent"); // keys the first item must not have

        const QJsonObject meeting{{"Id", "AAMkNew="}, {"ChangeKey", "DwAAAAAA"}};
        // Wrapping each call in a lambda gives all rows one column type, whatever arguments the
        // operation takes.
        QTest::newRow("checkAccount")
            << Operation([](const Service &s, int *e) { return checkAccount(s, "user@example.test", e); })
            << QStringList{"getPasswordExpirationDate"} << QStringList{"passwordexpiration"}
            << QJsonArray{"2026-04-01T10:00:00.000Z"} << QStringList();
        // operations() still expects code 0 here. A caller learns that the mailbox is unknown from
        // the empty "Items", not from the error.
        QTest::newRow("checkAccount unknown mailbox")
            << Operation([](const Service &s, int *e) { return checkAccount(s, "user@example.test", e); })
            << QStringList{"getPasswordExpirationDate"} << QStringList{"passwordexpiration-unknown"} << QJsonArray()
            << QStringList();
        // The angle brackets in the name must reach the server escaped, or they would open an
        // element in the request.
        QTest::newRow("resolveNames")
            << Operation([](const Service &s, int *e) { return resolveNames(s, "Ann <ann>", e); })
            << QStringList{"resolveNames-fullcontact"} << QStringList{"resolvenames"}
            << QJsonArray{QJsonObject{{"Mailbox", QJsonObject{{"EmailAddress", "ann@example.test"}}}}}
            << QStringList();
        QTest::newRow("expandDL")
            << Operation([](const Service &s, int *e) { return expandDL(s, "team@example.test", e); })
            << QStringList{"expandDL"} << QStringList{"expanddl"}
            << QJsonArray{QJsonObject{{"EmailAddress", "ann@example.test"}},
                          QJsonObject{{"EmailAddress", "bob@example.test"}}}
            << QStringList();
        // Only ids and change keys are named, since holds() ignores the other fields the answer
        // carries.
        const QJsonArray found{QJsonObject{{"Id", "AAMkItem1="}, {"ChangeKey", "DwAAABYA"}},
                               QJsonObject{{"Id", "AAMkItem2="}, {"ChangeKey", "DwAAABYB"}}};
        QTest::newRow("findItemsByUid")
            << Operation([](const Service &s, int *e) {
                   return findItemsByUid(s, calendar, {"040000008200E00074C5B7101A82E008"}, "room1@example.test", e);
               })
            << QStringList{"findItemByUid"} << QStringList{"finditem"} << found << QStringList();
        // An empty UID list still sends a request. Only an empty folder list stops the call, as
        // guardedOperationsSendNothing() shows.
        QTest::newRow("findItemsByUid without UIDs")
            << Operation([](const Service &s, int *e) { return findItemsByUid(s, calendar, {}, QString(), e); })
            << QStringList{"findItemByUid-empty"} << QStringList{"finditem"} << found << QStringList();
        QTest::newRow("findItemsInPeriod")
            << Operation([](const Service &s, int *e) {
                   return findItemsInPeriod(s, calendar, {}, utcAt(6, 0), utcAt(18, 0), 145, "room1@example.test", e);
               })
            << QStringList{"findItemInPeriod-nolocation"} << QStringList{"finditem"} << found << QStringList();
        // getItems posts twice: once for the items, once for their attendees. The second answer
        // says item 1 is cancelled, and that flag must appear even with attendees switched off,
        // while the attendee lists themselves must stay out.
        QTest::newRow("getItems")
            << Operation([](const Service &s, int *e) { return getItems(s, two, "room1@example.test", false, e); })
            << QStringList{"getItem-room1", "getItemAttendees-0"} << QStringList{"getitem", "getitem-attendees"}
            << QJsonArray{QJsonObject{{"Id", "AAMkItem1="}, {"Subject", "Planning"}, {"IsCancelled", true}},
                          QJsonObject{{"Id", "AAMkItem2="}, {"Subject", "Stand-up"}}}
            << QStringList{"RequiredAttendees", "OptionalAttendees", "Resources"};
        // The same two answers with attendees switched on. Item 1 must have two required
        // attendees, no optional ones and one resource; the empty objects check the numbers and
        // leave the details to the reader's own tests.
        QTest::newRow("getItems with attendees")
            << Operation([](const Service &s, int *e) { return getItems(s, two, QString(), true, e); })
            << QStringList{"getItem", "getItemAttendees-2"} << QStringList{"getitem", "getitem-attendees"}
            << QJsonArray{QJsonObject{{"Id", "AAMkItem1="},
                                      {"IsCancelled", true},
                                      {"RequiredAttendees", QJsonArray{QJsonObject(), QJsonObject()}},
                                      {"OptionalAttendees", QJsonArray()},
                                      {"Resources", QJsonArray{QJsonObject()}}},
                          QJsonObject{{"Id", "AAMkItem2="}}}
            << QStringList();
        QTest::newRow("getItemAttendees")
            << Operation([](const Service &s, int *e) { return getItemAttendees(s, two, "room1@example.test", e); })
            << QStringList{"getItemAttendees-1"} << QStringList{"getitem-attendees"}
            << QJsonArray{QJsonObject{{"Id", "AAMkItem1="},
                                      {"RequiredAttendees", QJsonArray{QJsonObject(), QJsonObject()}}}}
            << QStringList();
        QTest::newRow("getUserPhoto")
            << Operation([](const Service &s, int *e) {
                   return getUserPhoto(s, "ann@example.test", "room1@example.test", e);
               })
            << QStringList{"getUserPhoto-48"} << QStringList{"getuserphoto"}
            << QJsonArray{"/9j/4AAQSkZJRgABAQ==", "image/jpeg"} << QStringList();
        // The subject contains a closing Subject tag and an ampersand. Pasted in raw, it would end
        // its element early and add another to the request, so the golden file has to show it
        // escaped.
        QTest::newRow("createMeeting")
            << Operation([](const Service &s, int *e) {
                   return createMeeting(s, at(9, 30, 3 * 3600), at(10, 30, 3 * 3600), "Plan </t:Subject><t:X/> & review",
                                        "<p>Agenda</p>", {"ann@example.test", "bob@example.test"}, {"cy@example.test"},
                                        {"Hall A", "hall-a@example.test"}, true, false, "ru-RU", 145,
                                        "owner@example.test", e);
               })
            << QStringList{"createMeeting-roomcalendar"} << QStringList{"createitem"} << QJsonArray{meeting}
            << QStringList();
        // Each id has its own period at the same position: two items, two pairs. The pairs use
        // different offsets, +03:00 and UTC, so the golden file covers both ways of writing a
        // time.
        QTest::newRow("updateItemPeriods")
            << Operation([](const Service &s, int *e) {
                   return updateItemPeriods(s, two,
                                            {{at(9, 30, 3 * 3600), at(10, 30, 3 * 3600)},
                                             {utcAt(12, 0), utcAt(13, 0)}},
                                            145, QString(), e);
               })
            << QStringList{"updateItemPeriods"} << QStringList{"updateitem"} << QJsonArray{meeting} << QStringList();
        // The folder id stands in for an item id; the operation only needs an id and a change key.
        // A saved reply creates nothing to return, hence the empty "Items" with code 0.
        QTest::newRow("acceptItems save only")
            << Operation([](const Service &s, int *e) { return acceptItems(s, calendar, true, 145, QString(), e); })
            << QStringList{"acceptItem-saveonly"} << QStringList{"createitem-empty"} << QJsonArray() << QStringList();
        QTest::newRow("acceptItems sent")
            << Operation([](const Service &s, int *e) {
                   return acceptItems(s, calendar, false, 65535, "room1@example.test", e);
               })
            << QStringList{"acceptItem-send"} << QStringList{"createitem"} << QJsonArray{meeting} << QStringList();
        QTest::newRow("declineItems")
            << Operation([](const Service &s, int *e) { return declineItems(s, calendar, false, 85, QString(), e); })
            << QStringList{"declineItem-send"} << QStringList{"createitem-empty"} << QJsonArray() << QStringList();
        QTest::newRow("cancelCalendarItems")
            << Operation([](const Service &s, int *e) { return cancelCalendarItems(s, two, true, 145, QString(), e); })
            << QStringList{"cancelCalendarItem-saveonly"} << QStringList{"createitem-empty"} << QJsonArray()
            << QStringList();
        // The hard and the soft row get the same answer and differ only in the posted document, so
        // the golden files are what tells them apart.
        QTest::newRow("deleteItems hard")
            << Operation([](const Service &s, int *e) { return deleteItems(s, two, true, 65535, QString(), e); })
            << QStringList{"deleteItem-hard"} << QStringList{"deleteitem"} << QJsonArray() << QStringList();
        QTest::newRow("deleteItems to deleted items")
            << Operation([](const Service &s, int *e) {
                   return deleteItems(s, calendar, false, 145, "room1@example.test", e);
               })
            << QStringList{"deleteItem-soft"} << QStringList{"deleteitem"} << QJsonArray() << QStringList();
        // The expectation is made with readAnswer itself, so this row checks the request and the
        // transfer. Whether the people are parsed correctly is settled in the answer tests.
        QTest::newRow("findPeople")
            << Operation([](const Service &s, int *e) { return findPeople(s, "ann", QString(), e); })
            << QStringList{"findPeople"} << QStringList{"findpeople"}
            << readAnswer(EwsTesting::fixture("answers/findpeople.xml")).value("Items").toArray() << QStringList();
        // The empty second argument does not stop this call: a request is posted, unlike the
        // operations guarded against an empty id list.
        QTest::newRow("getCalendarFolders")
            << Operation([](const Service &s, int *e) { return getCalendarFolders(s, {}, "room1@example.test", e); })
            << QStringList{"getFolder-nomailbox"} << QStringList{"getfolder"}
            << readAnswer(EwsTesting::fixture("answers/getfolder.xml")).value("Items").toArray() << QStringList();
    }
    void operations()
    {
        QFETCH(Operation, operation);
        QFETCH(QStringList, golden);
        QFETCH(QStringList, answers);
        QFETCH(QJsonArray, items);
        QFETCH(QStringList, absent);
        serve(answers);

        // Starts at a value no successful call leaves behind, so the 0 below must have been
        // written by the operation.
        int error = -1;
        const QJsonObject result = operation(m_service, &error);
        QCOMPARE(error, 0);
        const QJsonArray actual = result.value("Items").toArray();
        QVERIFY2(holds(actual, items), compact(actual).constData());
        // holds() accepts additional keys, so unwanted ones are caught only here. A row that lists
        // absent keys must expect at least one item.
        for (const QString &key : absent)
            QVERIFY2(!actual.first().toObject().contains(key), qPrintable(key));

        QCOMPARE(m_served.size(), golden.size());
        for (int i = 0; i < golden.size(); ++i) {
            const QString path = EwsTesting::fixturePath(QStringLiteral("golden/%1.xml").arg(golden.at(i)));
            QFile file(path);
            // With this variable set, the posted documents overwrite the golden files and are not
            // compared. Such a run says nothing about the requests, so the changed files have to
            // be read before they are kept.
            if (qEnvironmentVariableIsSet("PAVIK_UPDATE_GOLDEN")) {
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(m_served.at(i));
                continue;
            }
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            QCOMPARE(QString::fromUtf8(m_served.at(i)), QString::fromUtf8(file.readAll()));
        }
    }

    // An empty first id list: nothing sent, the caller's code untouched.
    void guardedOperationsSendNothing_data()
    {
        QTest::addColumn<Operation>("operation");
        // Captured by value in the lambdas below, because they run after this function has
        // returned.
        const QJsonArray none;
        QTest::newRow("findItemsByUid")
            << Operation([none](const Service &s, int *e) { return findItemsByUid(s, none, {"uid"}, QString(), e); });
        QTest::newRow("findItemsInPeriod") << Operation([none](const Service &s, int *e) {
            return findItemsInPeriod(s, none, {"Hall A"}, utcAt(6, 0), utcAt(7, 0), 145, QString(), e);
        });
        QTest::newRow("getItems")
            << Operation([none](const Service &s, int *e) { return getItems(s, none, QString(), true, e); });
        QTest::newRow("getItemAttendees")
            << Operation([none](const Service &s, int *e) { return getItemAttendees(s, none, QString(), e); });
        QTest::newRow("updateItemPeriods")
            << Operation([none](const Service &s, int *e) { return updateItemPeriods(s, none, {}, 145, QString(), e); });
        QTest::newRow("acceptItems")
            << Operation([none](const Service &s, int *e) { return acceptItems(s, none, true, 145, QString(), e); });
        QTest::newRow("declineItems")
            << Operation([none](const Service &s, int *e) { return declineItems(s, none, true, 145, QString(), e); });
        QTest::newRow("cancelCalendarItems") << Operation(
            [none](const Service &s, int *e) { return cancelCalendarItems(s, none, true, 145, QString(), e); });
        QTest::newRow("deleteItems")
            << Operation([none](const Service &s, int *e) { return deleteItems(s, none, true, 145, QString(), e); });
    }
    void guardedOperationsSendNothing()
    {
        QFETCH(Operation, operation);
        int error = -1;
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(operation(m_service, &error), (QJsonObject{{"Items", QJsonArray()}}));
        // The code stays at -1: a caller that does not initialise its variable would read garbage
        // after a call that had nothing to do.
        QCOMPARE(error, -1);
        QVERIFY(m_stub.requests().isEmpty());
    }

    // Transfers and answers that fail: empty "Items" and the cause's code.
    void failures_data()
    {
        // The setup name selects a branch in failures(). A name without a branch would run against
        // an unprepared stub, so a new row needs both.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("code");
        using R = QNetworkReply;
        QTest::newRow("wrong credentials") << "refuse" << int(R::AuthenticationRequiredError);
        QTest::newRow("HTTP 500 with a SOAP fault") << "fault" << int(R::InternalServerError);
        QTest::newRow("untrusted certificate") << "untrusted" << int(R::SslHandshakeFailedError);
        QTest::newRow("closed port") << "closed" << int(R::ConnectionRefusedError);
        // Silence and slowness end differently: a server that sends nothing gives
        // OperationCanceledError, one that drips past the limit gives TimeoutError.
        QTest::newRow("stall") << "stall" << int(R::OperationCanceledError);
        // The one row with code 0. An empty body counts as an answer without content, so a caller
        // cannot tell it from a search that found nothing.
        QTest::newRow("empty 200 body") << "empty" << 0;
        QTest::newRow("truncated XML") << "truncated" << int(R::ProtocolFailure);
        // The XML is sound and the transfer succeeded, but no message did. When only some fail,
        // readAnswer keeps the data of the others.
        QTest::newRow("every message an error") << "errors" << int(R::ProtocolFailure);
        QTest::newRow("answer above the limit") << "huge" << int(R::ProtocolFailure);
        QTest::newRow("getItems second transfer fails") << "second" << int(R::InternalServerError);
        // Not an answer, though the transfer succeeded.
        QTest::newRow("HTML page") << "html" << int(R::ProtocolFailure);
        QTest::newRow("binary garbage") << "garbage" << int(R::ProtocolFailure);
        QTest::newRow("200 without an envelope") << "noenvelope" << int(R::ProtocolFailure);
        QTest::newRow("envelope cut before the body") << "cutenvelope" << int(R::ProtocolFailure);
        // The redirect is not followed, so neither the request nor the credentials go to the other
        // host.
        QTest::newRow("redirect") << "redirect" << int(R::ProtocolFailure);
        // Bytes keep coming, one at a time: only the call's own limit ends it.
        QTest::newRow("dripping past the call's limit") << "drip" << int(R::TimeoutError);
        QTest::newRow("credentials over plain http") << "plain" << int(R::ContentAccessDenied);
    }
    void failures()
    {
        QFETCH(QString, setup);
        QFETCH(int, code);
        // A copy, so that a changed endpoint, policy or time limit does not carry over to later
        // rows.
        Service service = m_service;
        if (setup == "refuse") {
            m_refuseAll = true;
        } else if (setup == "fault") {
            m_script << xmlAnswer(EwsTesting::fixture("answers/fault.xml"), 500);
        } else if (setup == "untrusted") {
            // The test authority is not among the system's, so the handshake must fail before a
            // request is sent.
            service.tlsPolicy = Synchronizer::TlsPolicy(); // system authorities only
        } else if (setup == "closed") {
            service.endpoint = serviceUrl(QStringLiteral("127.0.0.1:%1").arg(TestSupport::freePort()));
        } else if (setup == "stall") {
            HttpStub::Response stall;
            stall.stall = true;
            m_script << stall;
        } else if (setup == "empty") {
            m_script << xmlAnswer(QByteArray());
        } else if (setup == "truncated") {
            const QByteArray whole = EwsTesting::fixture("answers/finditem.xml");
            // Adding 8 ends the body at "</t:Cale", inside the closing tag of the first item. Its
            // fields are complete, yet the result must be empty.
            m_script << xmlAnswer(whole.left(whole.indexOf("</t:CalendarItem>") + 8));
        } else if (setup == "errors") {
            serve({"finditem-error"});
        } else if (setup == "huge") {
            // One byte over the limit, and made of spaces on purpose to isolate the size check:
            // readAnswer takes white space for an empty answer without error, so only the limit
            // can produce ProtocolFailure.
            m_script << xmlAnswer(QByteArray(maxAnswerBytes + 1, ' '));
        } else if (setup == "second") {
            // Only the first of the two requests has an answer. The attendee request finds the
            // script empty and gets a 500, and the items already read must be dropped with it.
            serve({"getitem"});
        } else if (setup == "html") {
            m_script << xmlAnswer("<!DOCTYPE html>\n<html><body><p>Sign in<br></body></html>");
        } else if (setup == "garbage") {
            // The explicit length keeps the zero bytes, which would otherwise end the literal
            // after three bytes.
            m_script << xmlAnswer(QByteArray("\x1f\x8b\x08\0\0\0\0\0\xff\xfe", 10));
        } else if (setup == "noenvelope") {
            m_script << xmlAnswer("<?xml version=\"1.0\"?><Status>ok</Status>");
        } else if (setup == "cutenvelope") {
            const QByteArray whole = EwsTesting::fixture("answers/finditem.xml");
            m_script << xmlAnswer(whole.left(whole.indexOf("<s:Body")));
        } else if (setup == "redirect") {
            HttpStub::Response moved = xmlAnswer(QByteArray());
            moved.status = 302;
            moved.headers.append(qMakePair(QByteArray("Location"), QByteArray("https://elsewhere.example.test/owa/")));
            m_script << moved;
        } else if (setup == "drip") {
            HttpStub::Response drip = xmlAnswer(EwsTesting::fixture("answers/finditem.xml"));
            // At one byte per 100 ms, the limit of 1500 ms leaves time for about 15 bytes, far
            // fewer than the answer has. The steady trickle keeps the connection from ever looking
            // idle.
            drip.dripMs = 100;
            m_script << drip;
            service.callTimeoutMs = 1500;
        } else if (setup == "plain") {
            service.endpoint.setScheme(QStringLiteral("http"));
        }
        TestSupport::MessageCapture capture;
        int error = -1;
        // Only getItems makes a second transfer, so that row needs it; the others use a search
        // with a single request.
        const QJsonObject result = setup == "second" ? getItems(service, two, QString(), true, &error)
                                                     : findItemsByUid(service, calendar, {}, QString(), &error);
        QCOMPARE(error, code);
        QCOMPARE(result, (QJsonObject{{"Items", QJsonArray()}}));
        // These codes are given for answers that arrived but could not be used, or not in time.
        // The log must say so exactly once and name the operation.
        if (code == int(QNetworkReply::ProtocolFailure) || code == int(QNetworkReply::TimeoutError))
            QCOMPARE(capture.countContaining(QtWarningMsg, "Exchange findItemsByUid"), 1);
        if (setup == "redirect")
            QCOMPARE(capture.countContaining(QtWarningMsg, "https://elsewhere.example.test/owa/"), 1);
        if (setup == "drip")
            QCOMPARE(capture.countContaining(QtWarningMsg, "no complete reply within 1500 ms"), 1);
        if (setup == "plain") {
            // Withheld means that no request went out at all, not one without its authorization
            // header.
            QVERIFY(m_stub.requests().isEmpty());
            QCOMPARE(capture.countContaining(QtWarningMsg, "credentials withheld"), 1);
        }
    }

    // A name that just failed to resolve is not looked up again during the
    // hold: the call fails at once and sends nothing; afterwards, once the
    // resolver finds it, it goes out.
    void unresolvedHostHeldBriefly()
    {
        const QString host = m_service.endpoint.host();
        // A minute is far longer than the test takes, so the hold cannot run out before the call
        // below.
        UnresolvedHosts::setHoldMs(60000);
        UnresolvedHosts::remember(host.toUpper());
        int error = -1;
        QCOMPARE(resolveNames(m_service, "Ann <ann>", &error), (QJsonObject{{"Items", QJsonArray()}}));
        QCOMPARE(error, int(QNetworkReply::HostNotFoundError));
        QVERIFY(m_stub.requests().isEmpty());

        // Shortened first and remembered again afterwards, so that the new hold of 50 ms applies
        // and the test can wait for its end.
        UnresolvedHosts::setHoldMs(50);
        UnresolvedHosts::remember(host);
        QTRY_VERIFY(!UnresolvedHosts::held(host));
        // Past its hold the name is asked of the resolver first; it
        // resolves now, so the call goes out and the name is forgotten.
        QVERIFY(UnresolvedHosts::remembered(host));
        serve({"resolvenames"});
        error = -1;
        resolveNames(m_service, "Ann <ann>", &error);
        QCOMPARE(error, 0);
        // The count shows that the call really reached the stub and did not just return code 0.
        QCOMPARE(m_served.size(), 1);
        QVERIFY(!UnresolvedHosts::remembered(host));
        // The hold time and the remembered names are shared by the whole process. Left changed,
        // they would affect later tests that use the same host.
        UnresolvedHosts::setHoldMs(UnresolvedHosts::defaultHoldMs);
        UnresolvedHosts::clear();
    }

    // A name asked of a resolver that hangs. The calls that come while its
    // lookup is under way wait for that one lookup, each until a little
    // after it began, however long the call itself may take; then the name
    // fails as one that does not resolve, and nothing is sent (the stub's
    // host resolves for real: a call through a network manager would reach
    // it). While the lookup still hangs a further call fails at once. Its
    // late answer, that the name resolves, is dropped: the next call asks
    // the resolver again, which now says it does not.
    void hungResolverHoldsNoCall()
    {
        constexpr int lookupWaitMs = 1000;
        const QString host = m_service.endpoint.host();
        Service service = m_service;
        service.callTimeoutMs = 20000; // not what ends the wait
        // The semaphore keeps the first lookup hanging until the test releases it; the counter
        // tells how many lookups were started. It is atomic because the lookup blocks outside the
        // test's thread, which goes on meanwhile.
        struct Resolver
        {
            QSemaphore answer;
            std::atomic_int asked{0};
        };
        // Shared with the resolver callback, since a hanging lookup may still use it after this
        // function has returned.
        const auto resolver = std::make_shared<Resolver>();
        UnresolvedHosts::setResolver([resolver](const QByteArray &) {
            // Only the first lookup hangs and, once released, says the name resolves. Later ones
            // say at once that it does not, so an outcome shows which lookup it came from.
            if (++resolver->asked > 1)
                return QHostInfo::HostNotFound;
            resolver->answer.acquire();
            return QHostInfo::NoError;
        });
        UnresolvedHosts::setLookupWaitMs(lookupWaitMs);
        // Held for a moment only: each call below asks about the name.
        UnresolvedHosts::setHoldMs(1);
        // Runs on a failed check as well. The release comes first so that a lookup still waiting
        // can end; if the test already released it, the extra count does no harm.
        const auto restore = qScopeGuard([resolver] {
            resolver->answer.release();
            UnresolvedHosts::setResolver({});
            UnresolvedHosts::setLookupWaitMs(UnresolvedHosts::defaultLookupWaitMs);
            UnresolvedHosts::setHoldMs(UnresolvedHosts::defaultHoldMs);
            UnresolvedHosts::clear();
        });
        // A name that is remembered but no longer held is the state in which a call asks the
        // resolver before anything else.
        UnresolvedHosts::remember(host);
        QTRY_VERIFY(!UnresolvedHosts::held(host));
        TestSupport::MessageCapture capture;

        QElapsedTimer clock;
        clock.start();
        int nestedError = -1;
        // Fires while the first call waits, since that wait keeps the event loop running. The
        // nested call starts 200 ms later and must join the lookup already under way, which the
        // count of 1 below confirms.
        QTimer::singleShot(200, this, [&] { resolveNames(service, "Bob <bob>", &nestedError); });
        int error = -1;
        resolveNames(service, "Ann <ann>", &error);
        const qint64 waited = clock.elapsed();
        QCOMPARE(error, int(QNetworkReply::HostNotFoundError));
        QCOMPARE(nestedError, int(QNetworkReply::HostNotFoundError));
        // The bound is 10000 ms, half the call's own limit. Staying under it shows that the lookup
        // wait of 1000 ms ended the call, with ample room for a slow machine.
        QVERIFY2(waited < service.callTimeoutMs / 2, qPrintable(QString::number(waited)));
        QCOMPARE(resolver->asked.load(), 1);
        // Two calls failed on the same lookup, but the log must mention it once.
        QCOMPARE(capture.countContaining(QtWarningMsg, "the resolver said nothing of " + host), 1);

        // The failure put the name on hold again. Without this wait the next call could fail
        // because of the hold and would not show what happens while a lookup still hangs.
        QTRY_VERIFY(!UnresolvedHosts::held(host));
        clock.restart();
        error = -1;
        resolveNames(service, "Ann <ann>", &error);
        QCOMPARE(error, int(QNetworkReply::HostNotFoundError));
        // Below the lookup wait, so the call did not sit through a second one.
        QVERIFY2(clock.elapsed() < lookupWaitMs, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(resolver->asked.load(), 1);

        // Lets the first lookup return its late answer that the name resolves. Were that used, the
        // next call would reach the stub, which the empty request list below rules out.
        resolver->answer.release();
        // Once the late answer is in, a call asks again.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     // Calls are repeated because it is not known when the late
                                     // answer has been taken in. Until then each fails at once and
                                     // the count stays at 1; the first call after that starts
                                     // lookup number 2.
                                     error = -1;
                                     resolveNames(service, "Ann <ann>", &error);
                                     return resolver->asked.load() == 2;
                                 }()),
                                 10000);
        // Comes from the last call in the loop, the one whose own lookup said the host was not
        // found.
        QCOMPARE(error, int(QNetworkReply::HostNotFoundError));
        QVERIFY(m_stub.requests().isEmpty());
        QCOMPARE(capture.countContaining(QtWarningMsg, "the resolver said nothing of"), 1);
    }

    // A pin of the server's certificate or a CA file for its host is enough.
    void trustedBy_data()
    {
        QTest::addColumn<bool>("pin");
        QTest::newRow("pinned fingerprint") << true;
        QTest::newRow("per-host CA file") << false;
    }
    void trustedBy()
    {
        QFETCH(bool, pin);
        // The CA file row uses this copy unchanged, as initTestCase() already gave it a policy
        // with that file.
        Service service = m_service;
        if (pin) {
            // Starts from an empty policy without a CA file, so nothing but the pin can make the
            // handshake succeed.
            Synchronizer::TlsPolicy policy;
            Synchronizer::TlsPolicy::HostRule rule;
            rule.sha256Fingerprint =
                Synchronizer::TlsPolicy::fingerprint(QSslCertificate::fromPath(m_certificates.certFile).value(0));
            policy.setHostRule(QStringLiteral("127.0.0.1"), rule);
            service.tlsPolicy = policy;
        }
        serve({"passwordexpiration"});
        int error = -1;
        const QJsonObject result = checkAccount(service, "user@example.test", &error);
        QCOMPARE(error, 0);
        QCOMPARE(result.value("Items").toArray().size(), 1);
    }

    // A second operation, started from a timer while the first waits for a
    // slow answer, runs to its end inside the first; both answers are right.
    void nestedOperations()
    {
        HttpStub::Response slow = xmlAnswer(EwsTesting::fixture("answers/passwordexpiration.xml"));
        slow.delayMs = 1500;
        // Answers are chosen by request element here, not by order, because the two requests
        // overlap and each must get its own.
        m_byElement << qMakePair(QByteArray("GetPasswordExpirationDate"), slow)
                    << qMakePair(QByteArray("ExpandDL"), xmlAnswer(EwsTesting::fixture("answers/expanddl.xml")));

        bool firstDone = false;
        bool secondInsideFirst = false;
        int secondError = -1;
        QJsonObject second;
        QTimer start;
        start.setSingleShot(true);
        connect(&start, &QTimer::timeout, [&] {
            second = expandDL(m_service, "team@example.test", &secondError);
            // Still true only if the first call has not returned by the time the second is
            // finished.
            secondInsideFirst = !firstDone;
        });
        // 300 ms is enough for the first request to be under way and leaves about 1200 ms of its
        // delay for the second to finish.
        start.start(300);
        int firstError = -1;
        const QJsonObject first = checkAccount(m_service, "user@example.test", &firstError);
        firstDone = true;

        QVERIFY(secondInsideFirst);
        QCOMPARE(firstError, 0);
        QCOMPARE(first.value("Items").toArray(), QJsonArray{"2026-04-01T10:00:00.000Z"});
        QCOMPARE(secondError, 0);
        QCOMPARE(second.value("Items").toArray().size(), 2);
    }

    // Credentials never show in a request line or in the log, even when the
    // endpoint was given with user information.
    void secretsStayOut()
    {
        TestSupport::MessageCapture capture;
        Service service = m_service;
        service.endpoint.setUserName(QStringLiteral("intruder"));
        // The real password is used, so the scan of the log below would also find it if the
        // endpoint were printed with its user information.
        service.endpoint.setPassword(password);
        serve({"passwordexpiration"});
        const QByteArray whole = EwsTesting::fixture("answers/passwordexpiration.xml");
        // The second answer breaks off just before the date. The three calls thus cover success,
        // an unreadable answer and a refusal, each of which may log something different.
        m_script << xmlAnswer(whole.left(whole.indexOf("2026-04")));
        int error = -1;
        checkAccount(service, "user@example.test", &error);
        QCOMPARE(error, 0);
        checkAccount(service, "user@example.test", &error);
        QCOMPARE(error, int(QNetworkReply::ProtocolFailure));
        m_refuseAll = true;
        checkAccount(service, "user@example.test", &error);
        QCOMPARE(error, int(QNetworkReply::AuthenticationRequiredError));

        // Together with the warning count below, this makes sure the loops have something to look
        // at; over empty lists they would pass without proving anything.
        QVERIFY(!m_stub.requests().isEmpty());
        for (const HttpStub::Request &request : m_stub.requests()) {
            QCOMPARE(request.requestLine, QByteArray("POST /EWS/Exchange.asmx HTTP/1.1"));
            QVERIFY(!request.headers.value("authorization").contains("intruder"));
        }
        QVERIFY(capture.count(QtWarningMsg) > 0);
        for (const TestSupport::CapturedMessage &message : capture.messages()) {
            QVERIFY2(!message.text.contains(password), qPrintable(message.text));
            // The user name alone may be logged. Followed by a colon it is the start of a
            // credential pair, and that must not appear.
            QVERIFY2(!message.text.contains(user + QLatin1Char(':')), qPrintable(message.text));
        }
    }
};

QObject *createOperationTests()
{
    // As with the answer tests, the object has no parent and belongs to the caller.
    return new TestEwsOperations;
}

#include "tst_ewsoperations.moc"
