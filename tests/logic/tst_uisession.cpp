// The UI session loading the demo project from every source through the real
// transfer (a file, the embedded resource, a cloud store over HTTPS, a
// mosquitto with TLS and a password, a controller over TCP, a user-service
// project), and the ways a load fails.
#include "uisessiontesting.h"

#include "logic/authdata.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/modeltesting.h"
#include "logic/entities/project.h"
#include "synchronizer/fakecontroller.h"
#include "synchronizer/projecttype.h"

#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/testcertificates.h"

#include <QtTest>

using namespace UiSessionTesting;
using TestSupport::HttpStub;
using TestSupport::MessageCapture;

namespace {

// Milliseconds for the waits that span a whole load; a QTRY macro given no timeout gives up after
// five seconds.
constexpr int longWait = 30000;

// Flattens a spy into the first argument of its emissions, in the order they came, so that a whole
// run of statuses compares in one check. A signal that never fired gives an empty list.
QList<int> statuses(const QSignalSpy &spy)
{
    QList<int> list;
    for (const auto &arguments : spy)
        list << arguments.at(0).toInt();
    return list;
}

// The end of a load that succeeded, as the session reports it.
void expectActive(SessionFixture &f, const QSignalSpy &status, const QSignalSpy &changed, bool interruptible,
                  int sourceKind)
{
    // Spins the event loop until the load ends. A failed check in this helper returns from the
    // helper only, so the calling test goes on with its own lines.
    QTRY_COMPARE_WITH_TIMEOUT(f.session->projectStatus(), ProjectStatus::Active, longWait);
    // Polled rather than checked once, so the loading flag may drop a little after the status has
    // become Active.
    QTRY_VERIFY(!f.session->isLoading());
    // The comparison is exact: a repeated, skipped or swapped status fails. The spies must
    // therefore be attached before the load is started, or Loading is missed.
    QCOMPARE(statuses(status), (QList<int>{ProjectStatus::Loading, ProjectStatus::Loaded, ProjectStatus::Active}));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(1).toInt(), -1);
    QVERIFY(f.session->project() && f.session->entities() && f.session->root() && f.session->index());
    QCOMPARE(f.session->root()->projectTitle(), QStringLiteral("Demo building"));
    // The demo's guest logged in through the user list.
    QCOMPARE(f.display.of("users"), QStringList{"users guest,operator"});
    QCOMPARE(f.session->getUserId(), 701);
    // One entry for the start of the load and one for its end. The last number is the message: 0
    // here, where failures() expects 2 for a cancelled load.
    QCOMPARE(f.display.of("state"), (QStringList{"state 0 0", "state 1 0"}));
    // The bool is written as a number: an interruptible load must give "interrupt 1" then
    // "interrupt 0", one that is not gives "interrupt 0" twice.
    QCOMPARE(f.display.of("interrupt"),
             (QStringList{QStringLiteral("interrupt %1").arg(interruptible), "interrupt 0"}));
    QCOMPARE(f.display.of("kind"), QStringList{QStringLiteral("kind %1").arg(sourceKind)});
    QCOMPARE(f.display.of("applied"), QStringList{"applied 1"});
    // The options must hold the same number the display was told: 0 for file, embedded and cloud,
    // 1 for the broker and the user service, 2 for a controller.
    QCOMPARE(int(f.options->projectSrc()), sourceKind);
    // The record kept by the session may be shown or stored, so it must have no "pass" key,
    // whichever source the password came from.
    QVERIFY(!f.session->projectInfo().contains("pass"));
}

} // namespace

// The tests share only the temporary directory, the certificates and the demo archive, made once
// in initTestCase(); each builds its own SessionFixture. A test of a source prepares the server
// side first, attaches the two spies, starts the load and leaves the common checks to
// expectActive().
class TestUiSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Filled by initTestCase() from the path of m_dir, so the directory has to live as long as a
    // server or a session may read the certificate files.
    TestSupport::TestCertificates m_certificates;
    QByteArray m_demo;

    // Names the test authority in the settings, so that a session accepts the certificate of a
    // local server. It is called from the fixture's settings callback by the two tests that use
    // TLS, cloud() and broker().
    void trustTestCa(QSettings &settings) { settings.setValue("Tls/caFile", m_certificates.caFile); }

private slots:
    // Qt Test runs this once before the other slots; if a check here fails, none of them is run,
    // so they may rely on the archive and the certificates.
    void initTestCase()
    {
        m_demo = demoArchive();
        QVERIFY(!m_demo.isEmpty());
        QVERIFY(TestSupport::makeTestCertificates(m_dir.path(), &m_certificates));
        // Test kinds for every class, so that the demo becomes a whole model.
        Entities::EntityCreators::editGlobal(
            [](Entities::EntityCreators &creators) { creators = ModelTesting::allTestCreators(); });
    }

    // The archive is read straight from disk, so the load is not interruptible, and the record
    // comes back from projectInfo() unchanged.
    void fromFile()
    {
        SessionFixture f;
        const QString path = m_dir.filePath("demo.kpz");
        QVERIFY(writeFile(path, m_demo));
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        f.start({{"type", "file"}, {"path", path}});
        expectActive(f, status, changed, false, 0);
        QCOMPARE(f.sources.named, QStringList{"file Demo building " + path});
        QCOMPARE(f.session->projectInfo(), QJsonObject({{"type", "file"}, {"path", path}}));
        // The live model: the demo's engineries (all but the pool and the stove) and locations.
        QCOMPARE(f.session->entities()->engineries().size(), 84);
        QVERIFY(f.session->project()->location(505));
    }

    // The path lies in the Qt resource system, not on disk, and m_demo is not used. The embedded
    // project still has to carry the demo's title and guest, as expectActive() checks them.
    void embedded()
    {
        SessionFixture f;
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        f.start({{"type", "embedded"}, {"path", "://Project1"}});
        expectActive(f, status, changed, false, 0);
        QVERIFY(f.sources.named.isEmpty()); // embedded projects keep no name
        // The type of the transfer stays readable after the load; noProject() expects -1 there
        // when none was started.
        QCOMPARE(f.session->session().kpzType(), int(Synchronizer::ProjectType::embedded));
    }

    void cloud()
    {
        HttpStub storage;
        QVERIFY(storage.useTls(m_certificates.certFile, m_certificates.keyFile));
        QVERIFY(storage.start());
        // Any path is answered with the archive, so a wrong address would still load; the path is
        // checked afterwards from the recorded request.
        storage.setHandler([this](const HttpStub::Request &) {
            return HttpStub::Response{200, m_demo, "application/octet-stream"};
        });
        // The callback reads the origin of the stub, so the stub must be listening before the
        // fixture is built.
        SessionFixture f([&](QSettings &settings) {
            trustTestCa(settings);
            settings.setValue("Cloud/ProductionBase", storage.origin() + "/storage/");
        });
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        f.start({{"type", "cloud"}, {"path", "000000000000"}});
        expectActive(f, status, changed, true, 0);
        // The address is the configured base, the code and ".kpz". value(0) gives a default
        // request if none arrived, so the check fails instead of reading past the end.
        QCOMPARE(storage.requests().value(0).path, QByteArray("/storage/000000000000.kpz"));
        QCOMPARE(f.sources.named, QStringList{"cloud Demo building 000000000000"});
    }

    // The archive retained on the project's topic of a broker that wants TLS
    // and a password; the password comes from the keeper, never the record.
    // Once loaded, the web token published by the installation reaches the
    // session settings.
    void broker()
    {
        TestSupport::PrivateBroker::Options options;
        options.user = "operator";
        options.password = "broker-secret";
        options.certFile = m_certificates.certFile;
        options.keyFile = m_certificates.keyFile;
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        const QString path = m_dir.filePath("broker.kpz");
        QVERIFY(writeFile(path, m_demo));
        // With "-r" the broker retains the message and hands it to a session that subscribes
        // later; without it the archive would be gone before the load starts.
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", path, "-r"}));

        SessionFixture f([this](QSettings &settings) { trustTestCa(settings); });
        // The keeper looks passwords up by "host:port", and the port must be the TLS one, the same
        // that the record names.
        f.sources.passwords.insert(QStringLiteral("127.0.0.1:%1").arg(broker.tlsPort()), "broker-secret");
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        const QJsonObject record{{"type", "broker"}, {"host", "127.0.0.1"}, {"port", broker.tlsPort()},
                                 {"webport", 8080},   {"user", "operator"},   {"ssl", true}};
        f.start(record);
        expectActive(f, status, changed, true, 1);
        QCOMPARE(f.session->projectInfo(), record);
        QCOMPARE(f.sources.named, QStringList{QStringLiteral("broker Demo building 127.0.0.1:%1").arg(broker.tlsPort())});

        QSignalSpy token(f.sessionSettings.get(), &System::SessionSettings::webTokenChanged);
        // The token is published without retain, so it reaches only a client already subscribed.
        // It is sent again every 200 ms until the signal comes, 50 times or about ten seconds at
        // the most.
        for (int i = 0; i < 50 && token.isEmpty(); ++i) {
            QVERIFY(broker.publish({"-t", "Application/Dashboard/WebToken", "-m", "token-1"}));
            QTest::qWait(200);
        }
        QCOMPARE(f.sessionSettings->webToken(), QByteArray("token-1"));
    }

    void server()
    {
        FakeKiro::Controller controller;
        controller.password = "server-secret";
        controller.archive = m_demo;
        controller.archiveHash = 41;
        SessionFixture f;
        f.sources.passwords.insert(QStringLiteral("127.0.0.1:%1").arg(controller.port()), "server-secret");
        // The saved server list and its current index must point at this controller, as the record
        // started below does.
        f.sources.servers = QJsonArray{QJsonObject{{"ip", "127.0.0.1"}, {"port", controller.port()}}};
        f.sources.current = 0;
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        f.start({{"type", "server"}, {"ip", "127.0.0.1"}, {"port", controller.port()}, {"checkPass", true}});
        expectActive(f, status, changed, true, 2);
        // No bad digest was counted, so the password from the keeper, and not merely an unchecked
        // login, opened the controller.
        QCOMPARE(controller.badDigests, 0);
        QCOMPARE(f.sources.named,
                 QStringList{QStringLiteral("server Demo building 127.0.0.1:%1").arg(controller.port())});
    }

    // A project of the user service: its entry names a Tolvex installation
    // whose broker password only the user information carries.
    void userService()
    {
        HttpStub service;
        QVERIFY(service.start());
        // No certificate is set, so the project entry names the plain port and has no "ssl" key,
        // unlike the record in broker().
        TestSupport::PrivateBroker::Options options;
        options.user = "site";
        options.password = "site-secret";
        TestSupport::PrivateBroker broker(options);
        QVERIFY(broker.start());
        const QString path = m_dir.filePath("service.kpz");
        QVERIFY(writeFile(path, m_demo));
        QVERIFY(broker.publish({"-t", "Project/1/Kpz", "-f", path, "-r"}));
        const QJsonObject project{{"project_id", 12},
                                  {"name", "Office"},
                                  {"type", "tolvex"},
                                  {"connection_params", QJsonObject{{"host", "127.0.0.1"},
                                                                    {"port", broker.port()},
                                                                    {"webport", 80},
                                                                    {"login", "site"},
                                                                    {"password", "site-secret"}}}};
        // The login path yields the token; any other request gets the user information, with the
        // broker password still inside the project entry.
        service.setHandler([&](const HttpStub::Request &request) {
            if (request.path == "/auth/api/login/")
                return HttpStub::Response{200, R"({"token":"t-1"})"};
            const QJsonObject info{{"id", 3}, {"displayName", "Operator"}, {"projects", QJsonArray{project}}};
            return HttpStub::Response{200, QJsonDocument(info).toJson()};
        });

        SessionFixture f;
        // The logon comes first, as it obtains the token; the user information is fetched after
        // it. Both return 0 on success.
        QCOMPARE(f.session->authData()->tryLogon(service.hostAndPort(), "someone", "pw"), 0);
        QCOMPARE(f.session->authData()->tryFillUserInfo(), 0);
        // The public copy of the entry has lost its password. As this copy goes into the record,
        // the load can succeed only if the session finds the password in what authData() kept.
        const QJsonObject entry = f.session->authData()->publicUserInfo().value("projects").toArray().at(0).toObject();
        QVERIFY(!entry.value("connection_params").toObject().contains("password"));
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        const QJsonObject record{{"type", "auth"}, {"url", service.hostAndPort()}, {"data", entry}};
        f.start(record);
        expectActive(f, status, changed, true, 1);
        // The "auth" record is resolved to the installation behind it, so the session reports a
        // broker project, while the sources below keep the original record and the service
        // address.
        QCOMPARE(f.session->projectInfo().value("type").toString(), QStringLiteral("broker"));
        QVERIFY(!f.session->projectInfo().contains("pass"));
        QCOMPARE(f.sources.named,
                 (QStringList{"auth " + QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)),
                              "authUrl " + service.hostAndPort()}));
    }

    // Records that name no project: no transfer starts.
    void noProject_data()
    {
        QTest::addColumn<QJsonObject>("record");
        // What projectInfo() must read afterwards: an unknown type is kept as given, but an empty
        // object and an "auth" record without data both become the empty record.
        QTest::addColumn<QJsonObject>("info");
        const QJsonObject empty{{"type", "empty"}};
        QTest::newRow("empty type") << empty << empty;
        QTest::newRow("empty object") << QJsonObject() << empty;
        QTest::newRow("unknown type") << QJsonObject{{"type", "ftp"}} << QJsonObject{{"type", "ftp"}};
        QTest::newRow("auth without data") << QJsonObject{{"type", "auth"}, {"url", "x"}} << empty;
    }
    void noProject()
    {
        QFETCH(QJsonObject, record);
        QFETCH(QJsonObject, info);
        SessionFixture f;
        f.sources.record = record;
        // The record is set beforehand because this call makes the session take it up. The checks
        // follow without running the event loop, so projectInfo() must be settled on return.
        f.session->setQmlGlobal(&f.sources);
        QCOMPARE(f.session->projectInfo(), info);
        QVERIFY(f.display.of("state").isEmpty());
        QCOMPARE(f.session->session().kpzType(), -1);
    }

    // A code whose digits sum to 13 is refused before anything starts.
    void cloudCodeRefused()
    {
        // Created before the session, so that no debug message of the load escapes the count
        // below.
        MessageCapture capture;
        SessionFixture f;
        // The digits are zeros but for 4 and 9, which gives the sum of 13; the code in cloud()
        // sums to 0 and passes.
        f.start({{"type", "cloud"}, {"path", "000000000049"}});
        QTRY_COMPARE(f.display.of("applied"), QStringList{"applied 0"});
        QCOMPARE(f.display.of("state"), (QStringList{"state 0 0", "state 1 1"}));
        QCOMPARE(f.session->projectInfo(), QJsonObject({{"type", "empty"}}));
        QCOMPARE(capture.countContaining(QtDebugMsg, "kpz turn to Start"), 0);
        QCOMPARE(f.session->session().kpzType(), -1);
    }

    // The load ends by its cause, each with its message (server transfers).
    void failures_data()
    {
        QTest::addColumn<QString>("cause");
        // The number expected in the closing "state 1 N" entry. 0 marks the one cause reported
        // through passError instead of a message.
        QTest::addColumn<int>("message");
        // Empty when the load ends before its status ever changes. A bad archive gets as far as
        // Loading (1) and a cancelled user list as far as Loaded (2) before both fall back to
        // Empty (0).
        QTest::addColumn<QList<int>>("statuses");
        QTest::newRow("cancel while connecting") << "cancel" << 2 << QList<int>{};
        QTest::newRow("unreadable archive") << "archive" << 4 << QList<int>{1, 0};
        QTest::newRow("user list cancelled") << "users" << 5 << QList<int>{1, 2, 0};
        QTest::newRow("reply without code") << "nocode" << 7 << QList<int>{};
        QTest::newRow("reply not an object") << "array" << 7 << QList<int>{};
        QTest::newRow("reply with code 0") << "zero" << 7 << QList<int>{};
        QTest::newRow("code below -3") << "negative" << 7 << QList<int>{};
        QTest::newRow("server unavailable") << "unavailable" << 7 << QList<int>{};
        QTest::newRow("wrong server password") << "password" << 0 << QList<int>{};
    }
    void failures()
    {
        QFETCH(QString, cause);
        QFETCH(int, message);
        QFETCH(QList<int>, statuses);
        FakeKiro::Controller controller;
        // The bytes open with the ZIP signature but hold no archive, so the transfer itself
        // succeeds and the load fails on unpacking.
        controller.archive = cause == "archive" ? QByteArray("PK\x03\x04 no archive") : m_demo;
        controller.archiveHash = 7;
        // Only these causes need the transfer to finish. For the rest the controller stays silent,
        // so that its own reply cannot overtake the one emitted by the handler below.
        controller.answerInit = cause == "archive" || cause == "users";
        if (cause == "password") {
            controller.answerInit = true;
            controller.forcedResult = 5;
        }
        SessionFixture f;
        // With no login left to try, the display cancels the user list, which appears only once
        // the archive is loaded.
        if (cause == "users")
            f.display.tries.clear();
        int port = controller.port();
        // A port on which nothing listens, so the connection fails and the packet handler below is
        // never entered for this cause.
        if (cause == "unavailable")
            port = TestSupport::freePort();
        // INIT_REQ shows that the session is connected and waiting for its answer. The load is
        // cancelled at that moment, or a malformed reply is emitted as if the transfer had
        // delivered it.
        connect(&controller, &FakeKiro::Controller::packet, this, [&](const FakeKiro::Received &packet) {
            if (packet.type != FakeKiro::INIT_REQ)
                return;
            Synchronizer::LKiroSession &session = f.session->session();
            if (cause == "cancel")
                f.session->cancelLoading();
            else if (cause == "nocode")
                emit session.kpzLoaded(R"({"details":"no code"})", false);
            else if (cause == "array")
                emit session.kpzLoaded("[4]", false);
            else if (cause == "zero")
                emit session.kpzLoaded(R"({"code":0,"details":""})", false);
            else if (cause == "negative")
                emit session.kpzLoaded(R"({"code":-9,"details":""})", false);
        });
        QSignalSpy status(f.session.get(), &LKiroUISession::projectStatusChanged);
        QSignalSpy changed(f.session.get(), &LKiroUISession::projectChanged);
        f.start({{"type", "server"}, {"ip", "127.0.0.1"}, {"port", port}});
        // "applied" is reported at the end of a load whatever the cause, so one wait serves all
        // the rows.
        QTRY_VERIFY_WITH_TIMEOUT(!f.display.of("applied").isEmpty(), longWait);
        QVERIFY(!f.session->isLoading());
        QCOMPARE(f.display.of("applied"), QStringList{"applied 0"});
        if (message != 0) {
            QCOMPARE(f.display.of("state"), (QStringList{"state 0 0", QStringLiteral("state 1 %1").arg(message)}));
        } else {
            QCOMPARE(f.display.of("state"), (QStringList{"state 0 0", "state 1 0"}));
            QCOMPARE(f.display.of("passError"), QStringList{"passError"});
        }
        // The fetched list hides the helper of the same name; the leading :: reaches the function.
        QCOMPARE(::statuses(status), statuses);
        // The project never counts as changed, not even for the cancelled user list, where the
        // archive had already been loaded.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(f.session->projectStatus(), ProjectStatus::Empty);
        QCOMPARE(f.session->projectInfo(), QJsonObject({{"type", "empty"}}));
        QVERIFY(!f.session->root() && !f.session->project());
    }

    // A second load asked for while one runs is refused; the running one
    // goes on (here until it is cancelled). Cancelling with nothing to
    // cancel is refused too.
    void refusals()
    {
        MessageCapture capture;
        FakeKiro::Controller controller;
        // Without an answer the first load stays pending, which leaves time for the second request
        // to arrive in the middle of it.
        controller.answerInit = false;
        SessionFixture f;
        f.session->cancelLoading();
        QCOMPARE(capture.count(QtWarningMsg, "cancel while idling"), 1);
        QUuid first;
        connect(&controller, &FakeKiro::Controller::packet, this, [&](const FakeKiro::Received &packet) {
            if (packet.type != FakeKiro::INIT_REQ)
                return;
            // Kept to prove below that the refused request did not replace the identifier of the
            // running load.
            first = f.session->loadId();
            // Announcing the settings again asks the session for a second load.
            f.sources.announceProjectSettings();
            // The delay gives a second load time to show itself before the first is cancelled.
            // With the session as context, the timer does not fire once the session is gone.
            QTimer::singleShot(200, f.session.get(), [&] { f.session->cancelLoading(); });
        });
        f.start({{"type", "server"}, {"ip", "127.0.0.1"}, {"port", controller.port()}});
        QTRY_VERIFY_WITH_TIMEOUT(!f.display.of("applied").isEmpty(), longWait);
        // The text must match the session's warning letter for letter, spelling included.
        QCOMPARE(capture.count(QtWarningMsg, "invalid project dicpatching"), 1);
        QCOMPARE(f.session->loadId(), first);
        QCOMPARE(f.display.of("state"), (QStringList{"state 0 0", "state 1 2"}));
        // One request in all: the refused load never reached the controller.
        QCOMPARE(controller.initRequests, 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestUiSession)
#include "tst_uisession.moc"
