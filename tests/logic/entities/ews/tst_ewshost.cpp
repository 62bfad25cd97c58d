// The Exchange host manager against a local HTTPS server with a throwaway
// certificate authority: the account refresh, the password warning, the
// group, the impersonation it sends, and whole polls.
#include "ewstesting.h"

#include "logic/entities/ews/ewshostobject.h"
#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/testcertificates.h"

#include <QFile>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace EwsTesting;
using Quor::Ferlo::System::CoreOptions;
using Quor::Ferlo::System::MemoryCredentialStore;
using TestSupport::HttpStub;

namespace {

HttpStub::Response hostXml(const QByteArray &body, int status = 200)
{
    return HttpStub::Response{status, body, "text/xml; charset=utf-8"};
}

// The password expiry answer for a date.
QByteArray expiringAt(const QDateTime &when)
{
    // The fixture's own date is swapped for the given one, written in UTC with milliseconds as the
    // fixture has it. replace() changes nothing and gives no error if that date is not in the
    // fixture, so the two must be kept in step.
    QByteArray answer = EwsTesting::answerFixture("passwordexpiration");
    return answer.replace("2026-04-01T10:00:00.000Z", when.toUTC().toString(Qt::ISODateWithMs).toLatin1());
}

QByteArray twoPersons()
{
    // Copies the first Persona element in right after itself, so that the search finds two people.
    // The space after the name keeps longer element names from matching, and adding the length of
    // the closing tag puts end just behind it.
    QByteArray answer = EwsTesting::answerFixture("findpeople");
    const int start = answer.indexOf("<Persona ");
    const int end = answer.indexOf("</Persona>") + int(strlen("</Persona>"));
    return answer.insert(end, answer.mid(start, end - start));
}

// A room resolution with the directory id the poller matches.
QByteArray resolvedRoom(const QUuid &guid)
{
    QByteArray answer = EwsTesting::answerFixture("resolvenames");
    const QByteArray id = "<t:DirectoryId>&lt;GUID=" + guid.toByteArray(QUuid::WithoutBraces) + "&gt;</t:DirectoryId>";
    return answer.replace("</t:Contact>", id + "</t:Contact>");
}

// Host tests reach protected members through this.
class HostProbe : public EwsHostObject
{
public:
    using EwsHostObject::EwsHostObject;
    using EwsBaseObject::members;
};

} // namespace

// One HTTPS stub and one set of certificates serve the whole suite, while settings, canned answers
// and request records are new for each test. handle() plays the server: it looks up m_answers by
// the request's element and logs what it was asked; answer() and served() are how tests set this
// up and read it. host() builds a manager pointed at the stub.
class TestEwsHost : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TestSupport::TestCertificates m_certificates;
    HttpStub m_stub;
    std::unique_ptr<TestSupport::TempEnvironment> m_env;
    std::unique_ptr<CoreOptions> m_settings;
    RecordingManager m_session;
    // Answers by the request element.
    QMap<QByteArray, QList<HttpStub::Response>> m_answers;
    // Filled together with m_authorizations, so the same index in both means the same request;
    // clear both or neither.
    QList<QByteArray> m_served;
    QList<QByteArray> m_authorizations;
    // Told the element of each request answered.
    std::function<void(const QByteArray &)> m_onRequest;

    HttpStub::Response handle(const HttpStub::Request &request)
    {
        const QByteArray authorization = request.headers.value("authorization");
        // A request without Basic authorization is answered with a challenge, which makes Qt's
        // client send the credentials, and is not recorded. m_served therefore holds only requests
        // that carried credentials, and a test that must prove silence looks at the stub's own
        // list.
        if (!authorization.startsWith("Basic ")) {
            HttpStub::Response challenge{401, "Unauthorized", "text/plain"};
            challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
            return challenge;
        }
        m_authorizations << authorization;
        m_served << request.body;
        for (auto it = m_answers.begin(); it != m_answers.end(); ++it) {
            // The element name must be followed by a closing bracket or a space, so that a key
            // does not match a longer name that begins with it. Keys are tried in QMap order and
            // the first match answers.
            if (!request.body.contains("<m:" + it.key() + ">") && !request.body.contains("<m:" + it.key() + " "))
                continue;
            // In turn, round and round.
            const HttpStub::Response response = it->takeFirst();
            // The answer used goes to the back of the list. With two answers the first and third
            // requests get the first one, the second and fourth get the other. The list must not
            // be empty, since takeFirst() needs an element.
            it->append(response);
            // Called before the response leaves, so a test can act while the client is still
            // waiting.
            if (m_onRequest)
                m_onRequest(it.key());
            return response;
        }
        // An element without a canned answer gets a fault with status 500. Tests make a request
        // fail by leaving its answer out or removing it.
        return hostXml(EwsTesting::answerFixture("fault"), 500);
    }

    void answer(const QByteArray &element, const QList<QByteArray> &bodies)
    {
        QList<HttpStub::Response> responses;
        for (const QByteArray &body : bodies)
            responses << hostXml(body);
        m_answers.insert(element, responses);
    }

    // The answers of one whole poll of a room whose mailbox has this guid.
    void answerOnePoll(const QUuid &guid)
    {
        answer("ResolveNames", {resolvedRoom(guid)});
        answer("GetFolder", {EwsTesting::answerFixture("getfolder")});
        answer("FindItem", {EwsTesting::answerFixture("finditem")});
        // The first GetItem request gets the first of these, the second gets the attendees, and a
        // third would start over.
        answer("GetItem", {EwsTesting::answerFixture("getitem"), EwsTesting::answerFixture("getitem-attendees")});
    }

    int served(const QByteArray &element) const
    {
        int n = 0;
        for (const QByteArray &body : m_served)
            n += body.contains("<m:" + element + ">") || body.contains("<m:" + element + " ");
        return n;
    }

    QSharedPointer<HostProbe> host(const QVector<QSharedPointer<ProviderShell>> &providers = {},
                                   const QJsonObject &extra = {})
    {
        QJsonObject attributes = managerAttributes(extra);
        attributes.insert("url", m_stub.origin());
        const auto rec = managerRecord(950, attributes);
        QVector<QSharedPointer<ProviderShell>> list = providers;
        QSharedPointer<HostProbe> manager(new HostProbe(rec.data(), list, &m_session, m_settings.get()));
        // A room resolves its mailbox through its owner, so without this a poll would find no
        // mailbox for it.
        for (const QSharedPointer<ProviderShell> &provider : providers)
            provider->setOwner(manager);
        return manager;
    }

private slots:
    void initTestCase()
    {
        // QtTest runs no test of the suite when initTestCase fails, so each step is checked. The
        // certificate files must exist before useTls() is given them, and TLS is set before the
        // stub starts.
        QVERIFY(m_dir.isValid());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        QVERIFY(m_stub.useTls(m_certificates.certFile, m_certificates.keyFile));
        QVERIFY(m_stub.start());
        m_stub.setHandler([this](const HttpStub::Request &request) { return handle(request); });
    }

    void init()
    {
        m_env = std::make_unique<TestSupport::TempEnvironment>();
        m_settings = std::make_unique<CoreOptions>(QSharedPointer<MemoryCredentialStore>::create());
        // The stub's certificate is trusted through the settings, as a site's would be.
        m_settings->setValue("Tls/Hosts/127.0.0.1/caFile", m_certificates.caFile);
        m_settings->sync();
        // The account's own host is mail.example.test, but the stub answers on 127.0.0.1. Its
        // password is therefore withheld until a test calls confirmEwsHost().
        m_settings->addEWSAccount("OTHER\\agent", "agent-secret", true, "mail.example.test", "other.test");
        m_answers.clear();
        m_served.clear();
        m_authorizations.clear();
        answer("FindPeople", {EwsTesting::answerFixture("findpeople")});
        answer("GetUserPhoto", {EwsTesting::answerFixture("getuserphoto")});
    }
    void cleanup()
    {
        // The hook may hold references to a test's locals. cleanup() runs after a failed test too,
        // so the hook cannot be left pointing at them.
        m_onRequest = nullptr;
        m_settings.reset();
        m_env.reset();
    }

    void accountRefreshPeriod_data()
    {
        QTest::addColumn<int>("pollRate");
        QTest::addColumn<int>("period");
        // The period is sixty times the poll rate, held between 600000 and 3600000, and the rows
        // sit close to both bounds. 9999 gives 599940 and is raised, 30000 gives 1800000, 60001
        // gives 3600060 and is cut.
        QTest::newRow("9999") << 9999 << 600000;
        QTest::newRow("10000") << 10000 << 600000;
        QTest::newRow("30000") << 30000 << 1800000;
        QTest::newRow("60000") << 60000 << 3600000;
        QTest::newRow("60001") << 60001 << 3600000;
    }
    void accountRefreshPeriod()
    {
        QFETCH(int, pollRate);
        QFETCH(int, period);
        auto manager = host({}, {{"pollRate", pollRate}});
        manager->start();
        QTRY_VERIFY(manager->refreshActive());
        QCOMPARE(manager->refreshTimerInterval(), period);
        // The project's own credentials, and the identity the server knows.
        QCOMPARE(m_authorizations.value(0), "Basic " + QByteArray("CORP\\booking:project-secret").toBase64());
        QCOMPARE(manager->account.name, QString("Ann Lee"));
        QCOMPARE(manager->account.image, QString("/9j/4AAQSkZJRgABAQ=="));
        QCOMPARE(manager->account.imageType, QString("image/jpeg"));
        manager->stop();
        QVERIFY(!manager->refreshActive());
    }

    void passwordWarning_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("expiresInDays");
        QTest::addColumn<bool>("alerted");
        QTest::addColumn<bool>("answered");
        QTest::newRow("off") << 0 << 1 << false << true;
        // The warning comes when the days left are within the limit: with a limit of 14, 13 days
        // warn and 15 do not. The last row sets no answer, so the request fails and no warning may
        // come.
        QTest::newRow("13 of 14 days") << 14 << 13 << true << true;
        QTest::newRow("15 of 14 days") << 14 << 15 << false << true;
        QTest::newRow("request failed") << 14 << 13 << false << false;
    }
    void passwordWarning()
    {
        QFETCH(int, days);
        QFETCH(int, expiresInDays);
        QFETCH(bool, alerted);
        QFETCH(bool, answered);
        const QDateTime expiration = QDateTime::currentDateTime().addDays(expiresInDays);
        if (answered)
            answer("GetPasswordExpirationDate", {expiringAt(expiration)});
        TestSupport::MessageCapture capture;
        auto manager = host({}, {{"daysToPasswordExpirationWarning", days}});
        RecordingAlerts alerts;
        manager->setAlertHandler(&alerts);
        // Set by hand in place of start(), which would queue a refresh of its own and upset the
        // counts below.
        manager->running = true;
        for (int refresh = 0; refresh < 2; ++refresh)
            manager->fillAccountData(false);
        // With the warning off the date is not even asked for; otherwise each of the two refreshes
        // asks anew.
        QCOMPARE(served("GetPasswordExpirationDate"), days == 0 ? 0 : 2);
        // On every refresh.
        QCOMPARE(alerts.messages.size(), alerted ? 2 : 0);
        QCOMPARE(capture.countContaining(QtInfoMsg, "expirationObject failed"), answered ? 0 : 2);
        if (alerted) {
            QCOMPARE(alerts.messages[0].text, QString("barEventsPasswordExpirationWarning"));
            QVERIFY(qAbs(alerts.messages[0].date.msecsTo(expiration)) < 1000);
        }
        manager->running = false;
    }

    void identityKeptOrCleared()
    {
        auto manager = host();
        manager->running = true;
        manager->account.name = "Kept";
        manager->account.image = "kept-image";
        answer("FindPeople", {twoPersons()});
        manager->fillAccountData(false);
        // Two people match, so neither is taken: the old identity stays and no photo is asked for.
        QCOMPARE(manager->account.name, QString("Kept"));
        QCOMPARE(manager->account.image, QString("kept-image"));
        QCOMPARE(served("GetUserPhoto"), 0);

        // A failed search empties the identity and says why.
        m_answers.remove("FindPeople");
        TestSupport::MessageCapture capture;
        manager->fillAccountData(false);
        QVERIFY(manager->account.name.isEmpty());
        QVERIFY(manager->account.image.isEmpty());
        QCOMPARE(capture.countContaining(QtInfoMsg, "foundPeopleObject failed"), 1);
        QCOMPARE(capture.count(QtInfoMsg, " end [fillAccountData]"), 1);
        manager->running = false;
    }

    void groupMembers()
    {
        answer("ExpandDL", {EwsTesting::answerFixture("expanddl")});
        auto withGroup = host({}, {{"distributionGroup", "team"}});
        TestSupport::MessageCapture capture;
        withGroup->getDgroupMembers();
        QCOMPARE(withGroup->memberCount(), 2);
        QCOMPARE(withGroup->memberData(1, MailBoxColumn::EmailAddress), QVariant("bob@example.test"));
        QVERIFY(m_served.last().contains("team@example.test"));
        QCOMPARE(capture.count(QtInfoMsg, " end [getDgroupMembers] success"), 1);

        auto without = host();
        // Without a distributionGroup no request is sent and the list stays as it is, unlike the
        // failed expansion further down, which empties it.
        without->members = QJsonArray{QJsonObject{{"EmailAddress", "kept@example.test"}}};
        const int before = m_served.size();
        without->getDgroupMembers();
        QCOMPARE(m_served.size(), before);
        QCOMPARE(without->memberCount(), 1);

        // A failed expansion empties the list.
        m_answers.remove("ExpandDL");
        withGroup->getDgroupMembers();
        QCOMPARE(withGroup->memberCount(), 0);
        QCOMPARE(capture.countContaining(QtInfoMsg, "distributionMembersObject failed"), 1);
    }

    // A null impersonation stands for the manager's own; an empty one sends none.
    void impersonationOfFolderRequests()
    {
        // Chosen before host() builds the manager, since the account is read at construction. The
        // stub's host must be confirmed for it as well, or the credentials would be withheld and
        // the request refused.
        m_settings->setEwsCurrentAccount("OTHER\\agent@other.test");
        m_settings->confirmEwsHost("OTHER\\agent@other.test", "127.0.0.1");
        answer("GetFolder", {EwsTesting::answerFixture("getfolder")});
        auto manager = host();
        QCOMPARE(manager->impersonatedMailbox(), QString("booking@example.test"));
        int error = -1;
        manager->getCalendarFolders({"blue@example.test"}, QString(), &error);
        QCOMPARE(error, 0);
        QVERIFY(m_served.last().contains("ExchangeImpersonation"));
        QVERIFY(m_served.last().contains("booking@example.test"));
        QCOMPARE(m_authorizations.last(), "Basic " + QByteArray("OTHER\\agent:agent-secret").toBase64());
        error = -1;
        // This string is empty but not null. The two compare equal with ==, so only isNull() can
        // tell this call from the one above.
        manager->getCalendarFolders({"blue@example.test"}, QString(""), &error);
        QCOMPARE(error, 0);
        QVERIFY(!m_served.last().contains("ExchangeImpersonation"));
    }

    // The project names the server; an account's password goes only to the
    // account's own host or one the user trusted for it, and over https
    // only. Otherwise nothing is sent and the settings say why (the
    // Coworking page shows it); trusting the server starts the polls.
    void credentialsOnlyWhereTrusted()
    {
        const QString account = "OTHER\\agent@other.test";
        m_settings->setEwsCurrentAccount(account);
        // init() does not empty the stub's own list, so it is cleared here before it serves as
        // proof that nothing was sent.
        m_stub.clearRequests();
        answerOnePoll(QUuid::createUuid());
        auto room = mailbox(1090, "Ann", &m_session);
        auto manager = host({room});
        QSignalSpy polled(&manager->poller(), &EwsEventsDumper::polled);
        TestSupport::MessageCapture capture;
        manager->start();
        QTest::qWait(300);
        // The reason tells the two refusals apart: host for a server not confirmed for the
        // account, http for a connection without TLS.
        const QJsonObject withheld{{"account", account}, {"host", "127.0.0.1"}, {"reason", "host"}};
        QCOMPARE(m_settings->ewsWithheld(), withheld);
        QCOMPARE(polled.count(), 0);
        int error = -1;
        manager->getCalendarFolders({"blue@example.test"}, QString(), &error);
        // The refusal is made locally and reported with Qt's own error code; the stub's list shows
        // that not even a request without credentials went out.
        QCOMPARE(error, int(QNetworkReply::ContentAccessDenied));
        QVERIFY(m_stub.requests().isEmpty());
        QCOMPARE(capture.countContaining(QtWarningMsg, "credentials withheld from 127.0.0.1"), 2);

        // start() is not called again. Confirming the host is what sets off the poll and clears
        // the withheld record.
        m_settings->confirmEwsHost(account, "127.0.0.1");
        QVERIFY(polled.wait(10000));
        QCOMPARE(m_settings->ewsWithheld(), QJsonObject());
        QVERIFY(!m_authorizations.isEmpty());
        QCOMPARE(m_authorizations.last(), "Basic " + QByteArray("OTHER\\agent:agent-secret").toBase64());
        manager->stop();

        // Plain http: not even the project's own credentials.
        m_settings->setEwsCurrentAccount(QString());
        // Lets the queued account change run before the list is cleared, so that nothing it does
        // counts against the second half.
        QCoreApplication::processEvents();
        m_stub.clearRequests();
        QJsonObject attributes = managerAttributes({});
        attributes.insert("url", "http://" + m_stub.hostAndPort());
        const auto rec = managerRecord(951, attributes);
        QVector<QSharedPointer<ProviderShell>> none;
        HostProbe plain(rec.data(), none, &m_session, m_settings.get());
        plain.start();
        QCOMPARE(m_settings->ewsWithheld().value("reason").toString(), QString("http"));
        error = -1;
        plain.getCalendarFolders({"blue@example.test"}, QString(), &error);
        QCOMPARE(error, int(QNetworkReply::ContentAccessDenied));
        QVERIFY(m_stub.requests().isEmpty());
        plain.stop();
    }

    void aliasResolutionLogs()
    {
        auto manager = host();
        TestSupport::MessageCapture capture;
        // No ResolveNames answer is set yet, so the request ends in the fault and the result is an
        // empty list.
        QVERIFY(manager->getAliasEntries("Blue Room").isEmpty());
        QCOMPARE(capture.count(QtInfoMsg, " begin [getAliasEntries]( \"Blue Room\" )"), 1);
        QCOMPARE(capture.countContaining(QtInfoMsg, "recipientsObject failed"), 1);
        answer("ResolveNames", {EwsTesting::answerFixture("resolvenames")});
        QCOMPARE(manager->getAliasEntries("Ann").size(), 1);
        QCOMPARE(capture.count(QtInfoMsg, " end [getAliasEntries] success"), 1);
        // No credential reaches the log.
        for (const auto &message : capture.messages())
            QVERIFY2(!message.text.contains("project-secret"), qPrintable(message.text));
    }

    // A whole poll: a mailbox resolved through the server, the room's
    // calendar read and handed to its resource's handler.
    void pollAgainstServer()
    {
        const QUuid guid = QUuid::createUuid();
        answerOnePoll(guid);
        auto room = mailbox(1090, "Ann", &m_session);
        auto manager = host({room});
        RecordingHandler handler;
        manager->registerHandler(room->uuid(), &handler);
        QSignalSpy polled(&manager->poller(), &EwsEventsDumper::polled);
        manager->start();
        QVERIFY(polled.wait(10000));
        // Exactly one successful update here and one ResolveNames request below: the room is
        // neither told nor resolved twice in a poll.
        QCOMPARE(handler.updates, QVector<bool>{true});
        QCOMPARE(manager->resourceMailbox(room->uuid()), qMakePair(QString("Ann Lee"), QString("ann@example.test")));
        QCOMPARE(served("ResolveNames"), 1);
        manager->stop();
    }

    // The current account's password edited on the preferences page: the
    // next poll authenticates with the new one.
    void passwordEditTakenByNextPoll()
    {
        m_settings->setEwsCurrentAccount("OTHER\\agent@other.test");
        m_settings->confirmEwsHost("OTHER\\agent@other.test", "127.0.0.1");
        answerOnePoll(QUuid::createUuid());
        auto room = mailbox(1090, "Ann", &m_session);
        auto manager = host({room});
        RecordingHandler handler;
        manager->registerHandler(room->uuid(), &handler);
        QSignalSpy polled(&manager->poller(), &EwsEventsDumper::polled);
        // The authorization of the last calendar search.
        const auto searched = [this]() {
            // Runs from the newest request back to the oldest and returns the first calendar
            // search it meets. The index also fits m_authorizations, because handle() fills both
            // lists together. With no search recorded the result is empty and the comparison
            // fails.
            for (int i = m_served.size(); i-- > 0;) {
                if (m_served.at(i).contains("<m:FindItem"))
                    return m_authorizations.value(i);
            }
            return QByteArray();
        };
        manager->start();
        QVERIFY(polled.wait(10000));
        QCOMPARE(searched(), "Basic " + QByteArray("OTHER\\agent:agent-secret").toBase64());

        // The old search must be gone, or searched() could return a stale entry; both lists are
        // cleared to keep their indexes paired.
        m_served.clear();
        m_authorizations.clear();
        // The first two arguments find the stored account, the rest are its new values in the
        // order of addEWSAccount(). Only the password differs, and the manager is not restarted.
        m_settings->changeEWSAccount("OTHER\\agent", "other.test", "OTHER\\agent", "agent-renewed", true,
                                     "mail.example.test", "other.test");
        QVERIFY(polled.wait(10000));
        QCOMPARE(searched(), "Basic " + QByteArray("OTHER\\agent:agent-renewed").toBase64());
        QCOMPARE(manager->service().password, QString("agent-renewed"));
        manager->stop();
    }

    // The manager is stopped, or its project closed, while the server
    // holds a request: the poll ends there and nothing polls again.
    void endsDuringStalledRequest_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("stop") << false;
        QTest::newRow("project closed") << true;
    }
    void endsDuringStalledRequest()
    {
        QFETCH(bool, close);
        const QUuid guid = QUuid::createUuid();
        answer("ResolveNames", {resolvedRoom(guid)});
        answer("GetFolder", {EwsTesting::answerFixture("getfolder")});
        HttpStub::Response slow = hostXml(EwsTesting::answerFixture("finditem"));
        // The times are staggered. Counting from the arrival of the FindItem request, the manager
        // is ended after about 100 ms, the answer would come at 400 ms, and the checks follow a
        // wait of 700 ms, when a late answer would have shown itself.
        slow.delayMs = 400;
        m_answers.insert("FindItem", {slow});
        answer("GetItem", {EwsTesting::answerFixture("getitem"), EwsTesting::answerFixture("getitem-attendees")});
        auto room = mailbox(1090, "Ann", &m_session);
        auto manager = host({room});
        RecordingHandler handler;
        manager->registerHandler(room->uuid(), &handler);
        // QPointer turns null when the poller is destroyed, which lets the test tell a closed
        // project from a stopped manager.
        QPointer<EwsEventsDumper> poller(&manager->poller());
        m_onRequest = [&](const QByteArray &element) {
            if (element != "FindItem")
                return;
            // The timer lets handle() return first, so the stub is already holding the response
            // when the manager ends. The lambdas refer to locals of the test, which are still
            // alive thanks to the wait below.
            QTimer::singleShot(100, [&]() {
                if (close)
                    manager.reset();
                else
                    manager->stop();
            });
        };
        manager->start();
        QTRY_VERIFY_WITH_TIMEOUT(served("FindItem") >= 1, 5000);
        QTest::qWait(700);
        QVERIFY(handler.updates.isEmpty());
        // Item details are asked for after the search, so a poll that went on past the stalled
        // request would show up here.
        QCOMPARE(served("GetItem"), 0);
        QCOMPARE(poller.isNull(), close);
        // After the close manager is null, so only the stopped one can be asked about its timers.
        if (!close) {
            QVERIFY(!manager->poller().pollArmed());
            QVERIFY(!manager->refreshActive());
        }
    }
};

QObject *createHostTests()
{
    return new TestEwsHost;
}

#include "tst_ewshost.moc"
