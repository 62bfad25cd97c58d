// The user-service client against a scripted service on loopback, over plain
// HTTP and over HTTPS with a throwaway CA trusted through the settings file.
#include "logic/authdata.h"

#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/testcertificates.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSettings>
#include <QtTest>

using namespace Quor::Ferlo::Logic;
using TestSupport::HttpStub;
using TestSupport::MessageCapture;

namespace {

// Runs AuthData through real HTTP exchanges with a stub server and checks return codes, stored
// values, change signals and the requests that arrive. The calls build on each other: tryLogon()
// obtains a token, and the tryFill methods and the requests behind them depend on it. init()
// reinstalls service() as handler and empties the request log before each test, so a test may swap
// the handler and count requests from zero. A result of 0 is success, -1 a reply with unusable
// content, other values are QNetworkReply error codes. main() also runs the coworking tests in the
// same process.
const QByteArray userInfoReply = R"({"displayName": "Operator", "id": 42, "projects": [
    {"project_id": 12, "name": "Office", "type": "tolvex", "connection_params":
        {"host": "10.0.0.2", "port": 1883, "webport": 80, "login": "op", "password": "broker-secret"}},
    {"project_id": 13, "name": "Shop", "type": "cloud", "connection_params": {"code": "123456789012"}}]})";
// One constraint entry, which is why logOnAndFill() expects exactly one location in rights().
const QByteArray constraintsReply = R"({"constraints": [{"locationID": 1, "accessRights": "Reviewer"}]})";

// The service: log-on with "operator"/"right", then the three documents for
// the token it gave out.
HttpStub::Response service(const HttpStub::Request &request)
{
    if (request.path == "/auth/api/login/") {
        // A body that is not a JSON object becomes an empty object here, so both comparisons fail
        // and the answer is 401.
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        if (body.value("username") == "operator" && body.value("password") == "right")
            return {200, R"({"token": "tok-1"})"};
        return {401, R"({"detail": "bad credentials"})"};
    }
    // Header names are looked up in lower case. The value must match in full, including the word
    // Token and the blank.
    if (request.headers.value("authorization") != "Token tok-1")
        return {401, "{}"};
    if (request.path == "/auth/api/user/")
        return {200, userInfoReply};
    if (request.path == "/auth/api/info/")
        return {200, R"({"name": "Site service"})"};
    if (request.path == "/auth/get_perms/")
        return {200, constraintsReply};
    // Reached only with the right token; an unknown path without it has already been answered with
    // 401.
    return {404, "{}"};
}

// A case-sensitive substring search over all captured messages. The password "right" would
// therefore also be found inside a longer word such as "rights", so a log line with that word
// makes logOnAndFill() fail.
bool logsContain(const MessageCapture &capture, const QString &text)
{
    for (const auto &message : capture.messages())
        if (message.text.contains(text))
            return true;
    return false;
}

} // namespace

// Qt Test uses one instance for all test functions, so the members outlive a single test. The
// environment is replaced for each test, while the stub keeps listening on the port it got the
// first time.
class TestAuthData : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::TempEnvironment> m_environment;
    HttpStub m_stub;

private slots:
    void init()
    {
        // A new environment per test keeps settings written by httpsService() away from the
        // others. cleanup() has already emptied the pointer; otherwise the new environment would
        // be built before the old one is destroyed.
        m_environment = std::make_unique<TestSupport::TempEnvironment>();
        if (!m_stub.isListening())
            QVERIFY(m_stub.start());
        // Tests leave their own handlers behind, and the one from refusedLogOn() refers to local
        // variables that are gone by now. It has to be replaced before the next request arrives.
        m_stub.setHandler(service);
        m_stub.clearRequests();
    }
    void cleanup() { m_environment.reset(); }

    // The whole flow, as the service sees it on the wire.
    void logOnAndFill()
    {
        // Set up before AuthData is created, so messages from its construction are captured too.
        MessageCapture capture;
        AuthData auth;
        QSignalSpy url(&auth, &AuthData::authUrlChanged);
        QSignalSpy login(&auth, &AuthData::loginChanged);
        QSignalSpy password(&auth, &AuthData::passwordChanged);
        QSignalSpy token(&auth, &AuthData::tokenChanged);

        QCOMPARE(auth.tryLogon(m_stub.hostAndPort(), "operator", "right"), 0);
        QCOMPARE(auth.authUrl(), m_stub.hostAndPort());
        QCOMPARE(auth.login(), QString("operator"));
        QCOMPARE(auth.password(), QString("right"));
        QVERIFY(auth.hasPassword());
        QCOMPARE(auth.token(), QString("tok-1"));
        // Host, login, password and token each go from empty to a value, with one signal apiece: 1
        // + 1 + 1 + 1 = 4.
        QCOMPARE(url.count() + login.count() + password.count() + token.count(), 4);

        QCOMPARE(auth.tryFillUserInfo(), 0);
        QCOMPARE(auth.tryFillServiceInfo(), 0);
        // The argument is a project id from the user document; it shows up as project=12 in the
        // fourth request below.
        QCOMPARE(auth.tryFillConstraints(12), 0);
        QCOMPARE(auth.serviceInfo().value("name").toString(), QString("Site service"));
        QVERIFY(auth.userData());
        QCOMPARE(auth.userData()->displayName, QString("Operator"));
        QCOMPARE(auth.userData()->id, 42);
        QVERIFY(auth.constraintRoot());
        QVERIFY(auth.rights());
        QCOMPARE(auth.rights()->locations().size(), 1);

        const QVector<HttpStub::Request> requests = m_stub.requests();
        // One log-on and three documents. A repeated log-on or a retry would raise the number and
        // shift the positions checked below.
        QCOMPARE(requests.size(), 4);
        // The path ends at the first question mark; the second one is part of the query. The
        // service sees exactly this spelling, so a change in how the address is built shows here.
        QCOMPARE(requests.at(0).requestLine, QByteArray("POST /auth/api/login/??format=json HTTP/1.1"));
        QCOMPARE(requests.at(0).headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(requests.at(0).body).object(),
                 QJsonObject({{"username", "operator"}, {"password", "right"}}));
        QCOMPARE(requests.at(1).requestLine, QByteArray("GET /auth/api/user/??format=json HTTP/1.1"));
        QCOMPARE(requests.at(2).requestLine, QByteArray("GET /auth/api/info/??format=json HTTP/1.1"));
        QCOMPARE(requests.at(3).requestLine, QByteArray("GET /auth/get_perms/??format=json&project=12 HTTP/1.1"));
        // Starts at 1 because request 0 is the log-on that fetched the token.
        for (int i = 1; i < 4; ++i)
            QCOMPARE(requests.at(i).headers.value("authorization"), QByteArray("Token tok-1"));

        // QML sees the projects without their broker password.
        QVERIFY(!QJsonDocument(auth.publicUserInfo()).toJson().contains("broker-secret"));
        // C++ callers still get the full document with the broker password from userInfo(). The
        // property of the same name returns the public version instead, as the comparison two
        // lines down shows.
        QVERIFY(QJsonDocument(auth.userInfo()).toJson().contains("broker-secret"));
        // Qt answers -1 for an unknown property: the password is a C++ getter only.
        QCOMPARE(auth.metaObject()->indexOfProperty("password"), -1);
        QCOMPARE(auth.property("userInfo").toJsonObject(), auth.publicUserInfo());

        // Loopback over plain http is no reason to warn, and no secret is logged.
        QCOMPARE(capture.count(QtWarningMsg), 0);
        // These are the log-on password, the token and the password inside the user document, one
        // from each place a secret passes through.
        for (const char *secret : {"right", "tok-1", "broker-secret"})
            QVERIFY2(!logsContain(capture, secret), secret);
    }

    // Failed log-ons change nothing and announce nothing.
    void refusedLogOn_data()
    {
        // Each row gives the HTTP status, the body and the expected result. A 200 reply without a
        // string token in a JSON object gives -1; an HTTP error comes back as its network error
        // code, such as 404 as ContentNotFoundError.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("result");
        QTest::newRow("token is a number") << 200 << QByteArray(R"({"token": 5})") << -1;
        QTest::newRow("no token") << 200 << QByteArray(R"({"key": "x"})") << -1;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << -1;
        QTest::newRow("array") << 200 << QByteArray(R"(["tok"])") << -1;
        QTest::newRow("not found") << 404 << QByteArray("{}") << int(QNetworkReply::ContentNotFoundError);
        QTest::newRow("unauthorised") << 401 << QByteArray("{}") << int(QNetworkReply::AuthenticationRequiredError);
    }
    void refusedLogOn()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, result);
        // The lambda captures status and reply by reference. That works because tryLogon() returns
        // only when the exchange is over, while both are still in scope.
        m_stub.setHandler([&](const HttpStub::Request &) { return HttpStub::Response{status, reply}; });
        AuthData auth;
        QSignalSpy token(&auth, &AuthData::tokenChanged);
        QSignalSpy url(&auth, &AuthData::authUrlChanged);
        QCOMPARE(auth.tryLogon(m_stub.hostAndPort(), "operator", "right"), result);
        QCOMPARE(auth.token(), QString());
        QCOMPARE(auth.password(), QString());
        // The host is stored only on success, just like the token; a refused log-on leaves no
        // half-filled session.
        QCOMPARE(auth.authUrl(), QString());
        QCOMPARE(token.count() + url.count(), 0);
    }

    // A wrong password on renewal keeps the session's password and token.
    void failedProlongKeepsCredentials()
    {
        AuthData auth;
        QCOMPARE(auth.tryLogon(m_stub.hostAndPort(), "operator", "right"), 0);
        QSignalSpy password(&auth, &AuthData::passwordChanged);
        // Only a password is passed. Host and login come from the earlier log-on, which is why the
        // last request below still names "operator".
        QCOMPARE(auth.tryProlong("wrong"), int(QNetworkReply::AuthenticationRequiredError));
        QCOMPARE(auth.password(), QString("right"));
        QCOMPARE(auth.token(), QString("tok-1"));
        QCOMPARE(password.count(), 0);
        QCOMPARE(m_stub.requests().constLast().requestLine, QByteArray("POST /auth/api/login/??format=json HTTP/1.1"));
        QCOMPARE(QJsonDocument::fromJson(m_stub.requests().constLast().body).object().value("username").toString(),
                 QString("operator"));
    }

    // A service that answers a byte at a time, never idle and never done:
    // the log-on ends after its deadline as a time-out, credentials kept.
    void drippingServiceEnds()
    {
        AuthData auth;
        QCOMPARE(auth.tryLogon(m_stub.hostAndPort(), "operator", "right"), 0);
        // 60 bytes at 500 ms each take 30000 ms. This has to stay longer than requestDeadlineMs,
        // or the reply would finish first and the result would no longer be a time-out.
        m_stub.setHandler([](const HttpStub::Request &) {
            HttpStub::Response answer{200, QByteArray(60, ' ')}; // 30 s of bytes
            answer.dripMs = 500;
            return answer;
        });
        QElapsedTimer waited;
        // Started right before the call, so the measured time covers the whole exchange.
        waited.start();
        QCOMPARE(auth.tryProlong("right"), int(QNetworkReply::TimeoutError));
        // A lower bound: it shows that the deadline ended the request, not some shorter wait.
        QVERIFY2(waited.elapsed() >= AuthData::requestDeadlineMs, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(auth.token(), QString("tok-1"));
    }

    // Documents that are not objects, and requests without a token.
    void fillErrors()
    {
        AuthData auth;
        QCOMPARE(auth.tryLogon(m_stub.hostAndPort(), "operator", "right"), 0);
        // Valid JSON, but an array: the fill reports -1 and leaves the stored document alone, so
        // no change is announced.
        m_stub.setHandler([](const HttpStub::Request &) { return HttpStub::Response{200, "[1, 2]"}; });
        QSignalSpy info(&auth, &AuthData::userInfoChanged);
        QCOMPARE(auth.tryFillUserInfo(), -1);
        QCOMPARE(info.count(), 0);

        m_stub.setHandler(service);
        AuthData anonymous; // no service host yet: nothing is sent
        QCOMPARE(anonymous.tryFillUserInfo(), int(QNetworkReply::HostNotFoundError));
        // Read after the anonymous call, so the increase by one belongs to tryProlong() alone.
        const int before = m_stub.requests().size();
        QCOMPARE(auth.tryProlong("right"), 0);
        QCOMPARE(m_stub.requests().size(), before + 1);
    }

    void hostForms_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("result");
        QTest::newRow("host and port") << "" << "" << 0;
        QTest::newRow("http:// and a path") << "http://" << "/ignored/" << 0;
        QTest::newRow("blanks around") << "  " << " " << 0;
        // Credentials in the address are refused before any connection is made, with the same code
        // as a missing host.
        QTest::newRow("user information") << "user:pw@" << "" << int(QNetworkReply::HostNotFoundError);
    }
    void hostForms()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(int, result);
        AuthData auth;
        QCOMPARE(auth.tryLogon(prefix + m_stub.hostAndPort() + suffix, "operator", "right"), result);
        // One request on success, none on refusal. This counts from zero because init() cleared
        // the log.
        QCOMPARE(m_stub.requests().size(), result == 0 ? 1 : 0);
    }

    void clearAndSetters()
    {
        AuthData auth;
        // Pointers are needed because a QSignalSpy is a QObject and can be neither copied nor
        // moved. The order of the list matters: the checks at the end address the spies by index.
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (const auto signal : {&AuthData::authUrlChanged, &AuthData::loginChanged, &AuthData::passwordChanged,
                                  &AuthData::tokenChanged, &AuthData::userInfoChanged, &AuthData::serviceInfoChanged,
                                  &AuthData::constraintsChanged})
            spies.push_back(std::make_unique<QSignalSpy>(&auth, signal));
        // Clearing an object that is already empty must announce nothing.
        auth.clear();
        for (const auto &spy : spies)
            QCOMPARE(spy->count(), 0);

        QCOMPARE(auth.tryLogon(m_stub.hostAndPort(), "operator", "right"), 0);
        QCOMPARE(auth.tryFillUserInfo(), 0);
        QCOMPARE(auth.tryFillServiceInfo(), 0);
        QCOMPARE(auth.tryFillConstraints(12), 0);
        QCOMPARE(auth.tryFillUserInfo(), 0); // the same document again: no news
        // Each of the seven signals has fired once by now, even though the user document was
        // fetched twice.
        for (const auto &spy : spies)
            QCOMPARE(spy->count(), 1);

        // An empty user information drops the sender identity; empty
        // constraints keep the evaluated rights.
        auth.setUserInfo(QJsonObject());
        QVERIFY(!auth.userData());
        auth.setConstraints(QJsonObject());
        QVERIFY(!auth.constraintRoot());
        // The evaluated rights outlive the document they came from; clear() below drops them.
        QVERIFY(auth.rights());

        auth.clear();
        QCOMPARE(auth.token(), QString());
        QVERIFY(!auth.hasPassword());
        QVERIFY(!auth.rights());
        // Indexes 0 to 3 are host, login, password and token: one signal from the log-on and one
        // from clear().
        for (int i = 0; i < 4; ++i)
            QCOMPARE(spies[i]->count(), 2);
        QCOMPARE(spies[4]->count(), 2); // emptied by the setter, nothing left to clear
        // The service information was filled once and then emptied by clear(), since no setter
        // touched it in between.
        QCOMPARE(spies[5]->count(), 2);
        // Filled once and emptied by the setter. clear() still dropped the rights afterwards, but
        // sent no third signal for that.
        QCOMPARE(spies[6]->count(), 2);
    }

    // "https://" is honoured: refused until the throwaway CA is trusted for
    // the host in the settings file.
    void httpsService()
    {
        // Holds the certificate files and deletes them at the end of the test, so it has to
        // outlive every use of them below.
        QTemporaryDir folder;
        TestSupport::TestCertificates certificates;
        QVERIFY(TestSupport::makeTestCertificates(folder.path(), &certificates));
        HttpStub secure;
        // TLS is switched on before the server starts to listen.
        QVERIFY(secure.useTls(certificates.certFile, certificates.keyFile));
        QVERIFY(secure.start());
        secure.setHandler(service);

        AuthData auth;
        // origin() carries the https scheme, unlike hostAndPort(), which leads to plain HTTP. The
        // handshake fails because the CA is not known yet.
        QCOMPARE(auth.tryLogon(secure.origin(), "operator", "right"), int(QNetworkReply::SslHandshakeFailedError));
        QCOMPARE(auth.token(), QString());
        {
            // The inner block matters: QSettings writes the file at the latest when it is
            // destroyed, which has to happen before the next log-on. The key names the host
            // without its port.
            QSettings settings(m_environment->configHome() + "/pavik.conf", QSettings::IniFormat);
            settings.setValue("Tls/Hosts/127.0.0.1/caFile", certificates.caFile);
        }
        // The same AuthData object now succeeds, so the settings are looked up again for a new
        // attempt.
        QCOMPARE(auth.tryLogon(secure.origin(), "operator", "right"), 0);
        QCOMPARE(auth.authUrl(), secure.origin());
        QCOMPARE(auth.tryFillConstraints(12), 0);
        QCOMPARE(secure.requests().constLast().requestLine,
                 QByteArray("GET /auth/get_perms/??format=json&project=12 HTTP/1.1"));
    }
};

// Defined in tst_coworking.cpp. The caller owns the object; main() deletes it.
QObject *createCoworkingTests();

// The coworking page's check is an item: a GUI application (offscreen) serves both.
int main(int argc, char **argv)
{
    // Qt allows one application object per process, and it must exist before the tests use events
    // or the network. That is why both test classes share this main().
    QGuiApplication app(argc, argv);
    int failures = 0;
    // The cast gives both list elements the type QObject*, without which the braced list has no
    // common type. Both objects are created before the first one runs.
    for (QObject *tests : {static_cast<QObject *>(new TestAuthData), createCoworkingTests()}) {
        failures += QTest::qExec(tests, argc, argv);
        delete tests;
    }
    // qExec() returns the number of failures, so the exit code is 0 only if both classes passed.
    return failures;
}
#include "tst_authdata.moc"
