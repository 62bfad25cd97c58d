// The coworking page's account check: the mailbox asked about, the line it
// shows for each outcome, and the check against a local HTTPS server with a
// throwaway CA, the password taken from the credential store.
#include "logic/coworkingconfigurator.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include "support/httpstub.h"
#include "support/network.h"
#include "support/tempenvironment.h"
#include "support/testcertificates.h"

#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace Quor::Ferlo;
using Logic::Bars::CHKPassState;
using Logic::Bars::CoworkingConfigurator;
using TestSupport::HttpStub;

namespace {

// Checks what CoworkingConfigurator asks about an account and which line it shows for the outcome.
// Most tests replace the request through setAccountCheck() and either record its arguments or
// return a prepared answer; checkOverTheNetwork() leaves it in place and talks to a local HTTPS
// stub. Each test gets new options with a credential store in memory, handed over by setOptions(),
// and stored accounts supply the passwords. createCoworkingTests() passes the test object to the
// main() in tst_authdata.cpp.
const QString expiry = QStringLiteral("2026-04-01T10:00:00.000Z");

// The shape of an answer from the account check: expiry dates under "Items". An empty array is an
// answer without a date.
QJsonObject items(const QJsonArray &array)
{
    return QJsonObject{{"Items", array}};
}

// Converts to local time the same way as the expected display, so the tests do not depend on the
// time zone of the machine. Text that is not a date gives an invalid QDateTime, whose text is
// empty; the line then ends after "at ".
QString expiryText(const QString &iso)
{
    return QStringLiteral("Account will expire\nat ")
           + QDateTime::fromString(iso, Qt::ISODateWithMs).toLocalTime().toString(Qt::TextDate);
}

} // namespace

// The options are created after the environment and released before it, in init() and cleanup()
// alike. Each test starts without accounts.
class TestCoworking : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSupport::TempEnvironment> m_environment;
    std::unique_ptr<System::CoreOptions> m_options;

private slots:
    void init()
    {
        m_environment = std::make_unique<TestSupport::TempEnvironment>();
        // Keeps the test passwords in memory instead of the credential store of the system.
        m_options = std::make_unique<System::CoreOptions>(
            QSharedPointer<System::MemoryCredentialStore>::create());
    }
    void cleanup()
    {
        m_options.reset();
        m_environment.reset();
    }

    void mailboxOfLogin_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("mailbox");
        QTest::newRow("domain and user") << "dom\\user" << "user@domain";
        QTest::newRow("bare user") << "user" << "user@domain";
        QTest::newRow("domain only") << "dom\\" << "@domain";
        QTest::newRow("several backslashes") << "a\\b\\user" << "user@domain";
    }
    // What reaches the request: the mailbox, the login as given (NTLM needs
    // the domain part), the stored password, the host with its port.
    void mailboxOfLogin()
    {
        QFETCH(QString, login);
        QFETCH(QString, mailbox);
        // Stored beforehand because validateAccount() takes no password; the configurator has to
        // find it by login and domain.
        m_options->addEWSAccount(login, "secret", false, "mail.example.test:8443", "domain");
        CoworkingConfigurator configurator;
        configurator.setOptions(m_options.get());
        EWS::Service seen;
        QString asked;
        // The lambda writes into local variables by reference. They can be read right after
        // validateAccount() because the check runs within that call.
        configurator.setAccountCheck([&](const EWS::Service &service, const QString &box, int *error) {
            seen = service;
            asked = box;
            *error = 0;
            return items({});
        });
        configurator.validateAccount(login, "mail.example.test:8443", "domain");
        QCOMPARE(asked, mailbox);
        QCOMPARE(seen.user, login);
        QCOMPARE(seen.password, QString("secret"));
        // The endpoint is made from the host alone: https and the service path are added and the
        // port 8443 is kept.
        QCOMPARE(seen.endpoint.toString(), QString("https://mail.example.test:8443/EWS/Exchange.asmx"));
    }

    void outcomeLine_data()
    {
        // code is what the check reports through its error pointer, answer the items it returns,
        // and line the text expected from the two.
        QTest::addColumn<int>("code");
        QTest::addColumn<QJsonArray>("answer");
        QTest::addColumn<QString>("line");
        QTest::newRow("date") << 0 << QJsonArray{expiry} << expiryText(expiry);
        QTest::newRow("no date") << 0 << QJsonArray() << "Unknown account";
        // An error decides the line before the items are looked at; the number shown is the value
        // of the QNetworkReply code.
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << QJsonArray()
                                        << "Network error: HostNotFoundError\ncode: 3";
        // An item that is not a date still counts as an answer, so the line is not "Unknown
        // account".
        QTest::newRow("not a date") << 0 << QJsonArray{"soon"} << "Account will expire\nat ";
    }
    void outcomeLine()
    {
        QFETCH(int, code);
        QFETCH(QJsonArray, answer);
        QFETCH(QString, line);
        CoworkingConfigurator configurator;
        configurator.setOptions(m_options.get());
        // No account is stored in this test; the check is called all the same, and its result
        // alone determines the line.
        configurator.setAccountCheck([&](const EWS::Service &, const QString &, int *error) {
            *error = code;
            return items(answer);
        });
        configurator.validateAccount("dom\\user", "mail.example.test", "domain");
        QCOMPARE(configurator.expirationInfo(), line);
        // The state is back to Idle after every outcome, errors included, so the next check can
        // start.
        QCOMPARE(configurator.chkPassState(), CHKPassState::Idle);
    }

    // The same outcome twice is one change; a reset is always heard.
    void changesAreSignalledOnce()
    {
        CoworkingConfigurator configurator;
        configurator.setOptions(m_options.get());
        configurator.setAccountCheck([](const EWS::Service &, const QString &, int *error) {
            *error = 0;
            return items({});
        });
        QSignalSpy changed(&configurator, &CoworkingConfigurator::expirationInfoChanged);
        configurator.validateAccount("user", "mail.example.test", "domain");
        configurator.validateAccount("user", "mail.example.test", "domain");
        // Both runs end in "Unknown account", so the second one changes nothing and stays silent.
        QCOMPARE(changed.count(), 1);
        configurator.resetExpirationInfo();
        configurator.resetExpirationInfo();
        // One signal from the checks and one from each reset make 3, although the second reset
        // finds the line already empty.
        QCOMPARE(changed.count(), 3);
        // A reset leaves a null string, not merely an empty one.
        QVERIFY(configurator.expirationInfo().isNull());
    }

    // An edit without a new password keeps the stored one.
    void editKeepsStoredPassword()
    {
        m_options->addEWSAccount("dom\\user", "secret", false, "old.example.test", "domain");
        CoworkingConfigurator configurator;
        configurator.setOptions(m_options.get());
        // The first two arguments find the account, the others are its new values. The null
        // QString in place of a password means that none was entered.
        configurator.changeAccount("dom\\user", "domain", "dom\\user", QString(), true, "new.example.test", "domain");
        QCOMPARE(m_options->ewsPassword("dom\\user", "domain"), QString("secret"));
        // Renames the account and sets a password in one step; the password has to be found under
        // the new login afterwards.
        configurator.changeAccount("dom\\user", "domain", "dom\\other", "fresh", true, "new.example.test", "domain");
        QCOMPARE(m_options->ewsPassword("dom\\other", "domain"), QString("fresh"));
        // The edits changed the one existing entry, so the first account carries the new host.
        QCOMPARE(m_options->ewsAccounts().first().toObject().value("host").toString(), QString("new.example.test"));
    }

    // Against a real server: refused connection, untrusted certificate,
    // trusted through the settings file.
    void checkOverTheNetwork()
    {
        CoworkingConfigurator configurator;
        configurator.setOptions(m_options.get());
        // A port on which nothing listens, so the connection is refused at once instead of timing
        // out.
        const QString closed = QStringLiteral("127.0.0.1:%1").arg(TestSupport::freePort());
        configurator.validateAccount("user", closed, "example.test");
        QCOMPARE(configurator.expirationInfo(), QString("Network error: ConnectionRefusedError\ncode: 1"));

        // Deleted with its certificate files when the test ends, so it is created before the stub
        // that uses them.
        QTemporaryDir folder;
        TestSupport::TestCertificates certificates;
        QVERIFY(TestSupport::makeTestCertificates(folder.path(), &certificates));
        HttpStub stub;
        QVERIFY(stub.useTls(certificates.certFile, certificates.keyFile));
        QVERIFY(stub.start());
        // Without PAVIK_SOURCE_DIR the path would start at the root directory, and the check of
        // open() would fail here.
        QFile answer(qEnvironmentVariable("PAVIK_SOURCE_DIR") + "/tests/ews/answers/passwordexpiration.xml");
        QVERIFY(answer.open(QIODevice::ReadOnly));
        const QByteArray body = answer.readAll();
        // The user name in the header includes the domain part: the login is sent as given, not as
        // the mailbox.
        const QByteArray expected = "Basic " + QByteArray("dom\\user:secret").toBase64();
        stub.setHandler([&](const HttpStub::Request &request) {
            // A request without the right credentials gets a Basic challenge, which makes the
            // client try again with the stored password. The lambda refers to body and expected,
            // which live until the end of the test.
            if (request.headers.value("authorization") != expected) {
                HttpStub::Response challenge{401, "", "text/plain"};
                challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
                return challenge;
            }
            return HttpStub::Response{200, body, "text/xml"};
        });
        // Stored only now because the host includes the port, which is known once the stub has
        // started.
        m_options->addEWSAccount("dom\\user", "secret", false, stub.hostAndPort(), "example.test");

        // The handshake fails before any HTTP request, so neither the password nor the handler
        // plays a part yet.
        configurator.validateAccount("dom\\user", stub.hostAndPort(), "example.test");
        QCOMPARE(configurator.expirationInfo(), QString("Network error: SslHandshakeFailedError\ncode: 6"));
        {
            // The block ends before the next check so that QSettings has written the file by then.
            // The key is the host without its port.
            QSettings settings(m_environment->configHome() + "/pavik.conf", QSettings::IniFormat);
            settings.setValue("Tls/Hosts/127.0.0.1/caFile", certificates.caFile);
        }
        configurator.validateAccount("dom\\user", stub.hostAndPort(), "example.test");
        // The answer file has to contain the same moment as the expiry constant.
        QCOMPARE(configurator.expirationInfo(), expiryText(expiry));

        // A sign-in page is no answer: the check names the failure, not "Unknown account".
        const QByteArray page = "<!DOCTYPE html><html><body>Sign in</body></html>";
        // The challenge is kept, so the page arrives only after a successful sign-in. This handler
        // also serves the last check below.
        stub.setHandler([&](const HttpStub::Request &request) {
            if (request.headers.value("authorization") != expected) {
                HttpStub::Response challenge{401, "", "text/plain"};
                challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"ews\"")));
                return challenge;
            }
            return HttpStub::Response{200, page, "text/html"};
        });
        configurator.validateAccount("dom\\user", stub.hostAndPort(), "example.test");
        // Status 200 alone is not enough: a body that is no EWS answer is reported as
        // ProtocolFailure.
        QCOMPARE(configurator.expirationInfo(), QString("Network error: ProtocolFailure\ncode: 399"));

        // Changes only the stored password. The stub then rejects every try, and the repeated 401
        // ends as an error instead of an endless exchange.
        m_options->changeEWSAccount("dom\\user", "example.test", "dom\\user", "wrong", false, stub.hostAndPort(),
                                    "example.test");
        configurator.validateAccount("dom\\user", stub.hostAndPort(), "example.test");
        QCOMPARE(configurator.expirationInfo(), QString("Network error: AuthenticationRequiredError\ncode: 204"));
        QCOMPARE(configurator.chkPassState(), CHKPassState::Idle);
    }
};

// Lets main() in tst_authdata.cpp create the tests without knowing the class, which is visible
// only here. The caller has to delete the object.
QObject *createCoworkingTests()
{
    return new TestCoworking;
}

#include "tst_coworking.moc"
