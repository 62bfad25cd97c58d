// The blocking HTTP and MQTT requests against real peers on loopback: an HTTPS
// server of Python's standard library with a throwaway CA made by the openssl
// tool, a server that accepts and never answers, a closed port, and a private
// mosquitto holding a retained archive.
#include "bam/requests/blockingrequests.h"
#include "mqtt/qmqttsocket.h"
#include "mqtt/tlspolicy.h"

#include "support/messagecapture.h"
#include "support/network.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"
#include "support/testcertificates.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;
using Quor::Ferlo::Synchronizer::TlsPolicy;
using TestSupport::MessageCapture;
using TestSupport::PrivateBroker;

namespace {

// GET or POST: "/bytes" answers 1024 bytes 0..255 four times, "/echo" what it
// was sent (method, content headers, authorisation, body), anything else 404.
const char *const serverScript = R"PY(
import base64, http.server, json, ssl, sys

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, code, body, kind='application/octet-stream'):
        self.send_response(code)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def serve(self):
        length = self.headers.get('Content-Length')
        body = self.rfile.read(int(length)) if length else b''
        if self.path == '/bytes':
            self.answer(200, bytes(range(256)) * 4)
        elif self.path == '/echo':
            echo = {'method': self.command, 'contentLength': length,
                    'contentType': self.headers.get('Content-Type'),
                    'authorization': self.headers.get('Authorization'),
                    'body': base64.b64encode(body).decode()}
            self.answer(200, json.dumps(echo).encode(), 'application/json')
        else:
            self.answer(404, b'no such document')

    do_GET = serve
    do_POST = serve

server = http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
)PY";

// The shared throwaway CA; its files keep the names the tests read (ca.crt, server.crt, server.key).
bool makeCertificates(const QString &folder)
{
    TestSupport::TestCertificates made;
    return TestSupport::makeTestCertificates(folder, &made);
}

// The 1024 bytes that "/bytes" serves. Every byte value occurs, zero and line ends included, so a
// text conversion or a cut at a zero byte would show. Values above 127 turn negative as char on
// some platforms but keep their bits.
QByteArray expectedBytes()
{
    QByteArray bytes;
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 256; ++i)
            bytes.append(char(i));
    return bytes;
}

// Accepts connections and never says a word.
class SilentServer : public QTcpServer
{
public:
    // No port is given, so the system picks a free one and the tests read it from serverPort(). A
    // constructor cannot return the result of listen(), hence the isListening() checks in tests
    // that use this class.
    SilentServer() { listen(QHostAddress::LocalHost); }

protected:
    // Adopts the descriptor without reading or closing it, so the client sees an open connection
    // on which nothing arrives. The socket is a child of the server and lives until the server is
    // destroyed.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
    }
};

// The whole message must match: a leading space, a time stamp with milliseconds, the error text,
// and a number that may be negative. The anchors keep out messages that merely contain such a
// line.
const QRegularExpression failureLine(
    QStringLiteral("^ \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} (.*) , err number: (-?\\d+)$"));

// Looks at info messages only and keeps their order. The tests use the size of the result as the
// number of failed attempts.
QStringList failureLines(const MessageCapture &capture)
{
    QStringList lines;
    for (const QString &text : capture.texts(QtInfoMsg))
        if (failureLine.match(text).hasMatch())
            lines << text;
    return lines;
}

// Searches messages of every level, so a secret in a debug line counts as much as one in a
// warning.
bool anyMessageContains(const MessageCapture &capture, const QString &secret)
{
    for (const auto &message : capture.messages())
        if (message.text.contains(secret))
            return true;
    return false;
}

} // namespace

// One HTTPS server process serves all the tests; those that need a silent peer, a closed port or a
// broker set it up themselves. Most requests start with error at -100, so a call that forgets to
// set it cannot pass for a success, which is 0. The download functions return null on success and
// the error text on failure.
class TestRequests : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Declared after the folder and therefore destroyed before it, so the process object is gone
    // when the certificates and the script are removed.
    QProcess m_server;
    quint16 m_port = 0;
    // Accepts the throwaway CA for every host. Tests that are not about trust pass it so that the
    // handshake succeeds.
    TlsPolicy m_trusted;

    QUrl url(const QString &path) const { return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QVERIFY(makeCertificates(m_folder.path()));
        QFile script(m_folder.filePath("server.py"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(serverScript);
        // Closing flushes the script to disk before Python is started on it.
        script.close();
        m_port = TestSupport::freePort();
        // Python's error output goes straight to that of the test, so a traceback from the server
        // shows up in the test log.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("python3", {script.fileName(), QString::number(m_port), m_folder.filePath("server.crt"),
                                   m_folder.filePath("server.key")});
        QVERIFY(m_server.waitForStarted(10000));
        // A started process only means that the interpreter runs; the script binds its port later.
        // Without this wait the first request could be refused.
        QVERIFY(TestSupport::waitForPort(m_port, 15000));
        m_trusted.setCaFile(m_folder.filePath("ca.crt"));
    }

    void cleanupTestCase()
    {
        // The script serves forever and would not end by itself. Waiting afterwards lets the
        // process finish before its QProcess is destroyed.
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    // Exact bytes when the peer's certificate is trusted by one of the
    // policy's means; a refused handshake when it is not.
    void httpsTrust_data()
    {
        // "how" selects the policy built in the test, "insecureWarnings" is the exact number of
        // warnings expected, and "refusal" is the error code, which is only compared when the peer
        // is not accepted.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("insecureWarnings");
        QTest::addColumn<int>("refusal");
        const int handshake = QNetworkReply::SslHandshakeFailedError;
        QTest::newRow("CA file for every host") << "ca" << true << 0 << 0;
        QTest::newRow("CA file for the host") << "host ca" << true << 0 << 0;
        QTest::newRow("pinned server certificate") << "pin" << true << 0 << 0;
        // The only row that expects a warning: switching the check off must be announced once for
        // the request.
        QTest::newRow("insecure host") << "insecure" << true << 1 << 0;
        // The right CA under the wrong name: the rule is for "localhost" while the URL says
        // 127.0.0.1. Both reach the same machine, but rules go by the host in the URL, so the
        // handshake fails.
        QTest::newRow("CA file of another host") << "other host" << false << 0 << handshake;
        // No CA is set here, so the chain does not verify either and the refusal comes in the
        // handshake, unlike in the next row.
        QTest::newRow("pin of another certificate") << "wrong pin" << false << 0 << handshake;
        // A pin binds even a chain that verifies: cut off before any data.
        QTest::newRow("trusted CA, pin of another certificate")
            << "ca and wrong pin" << false << 0 << int(QNetworkReply::OperationCanceledError);
        QTest::newRow("system authorities only") << "none" << false << 0 << handshake;
    }
    void httpsTrust()
    {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        QFETCH(int, insecureWarnings);
        QFETCH(int, refusal);
        const QString ca = m_folder.filePath("ca.crt");
        // value(0) gives a null certificate when the file holds none, which the check below turns
        // into a failure before any policy is built from it.
        const QSslCertificate server = QSslCertificate::fromPath(m_folder.filePath("server.crt")).value(0);
        const QSslCertificate authority = QSslCertificate::fromPath(ca).value(0);
        QVERIFY(!server.isNull() && !authority.isNull());
        TlsPolicy policy;
        TlsPolicy::HostRule rule;
        if (how == "ca") {
            policy.setCaFile(ca);
        } else if (how == "host ca") {
            rule.caFile = ca;
            policy.setHostRule("127.0.0.1", rule);
        } else if (how == "pin") {
            rule.sha256Fingerprint = TlsPolicy::fingerprint(server);
            policy.setHostRule("127.0.0.1", rule);
        } else if (how == "insecure") {
            rule.insecure = true;
            policy.setHostRule("127.0.0.1", rule);
        } else if (how == "other host") {
            rule.caFile = ca;
            policy.setHostRule("localhost", rule);
        } else if (how == "wrong pin" || how == "ca and wrong pin") {
            if (how == "ca and wrong pin")
                policy.setCaFile(ca);
            // The CA's own fingerprint is well formed but belongs to a certificate other than the
            // server's, so it makes a pin that cannot match.
            rule.sha256Fingerprint = TlsPolicy::fingerprint(authority);
            policy.setHostRule("127.0.0.1", rule);
        }

        // Installed before the request, so that warnings issued during the handshake are counted.
        MessageCapture capture;
        int error = -100;
        const std::unique_ptr<QByteArray> body = blockingHttpRequest(url("/bytes"), QByteArray(), QByteArray(), nullptr,
                                                                     &error, &policy);
        QVERIFY(body);
        QCOMPARE(capture.countContaining(QtWarningMsg, "is not checked (insecure host setting)"), insecureWarnings);
        if (accepted) {
            QCOMPARE(error, 0);
            QCOMPARE(*body, expectedBytes());
        } else {
            QCOMPARE(error, refusal);
            // A refused request still returns a body, which holds something other than the
            // payload. The first 16 bytes served must not be in it, which matters most for the pin
            // row, where the chain itself verifies.
            QVERIFY(!body->isEmpty());
            QVERIFY(!body->contains(expectedBytes().left(16)));
        }
    }

    // The policy of the settings file, when the caller gives none.
    void httpsTrustFromSettings()
    {
        // Has to come first, because the settings file is written below the temporary
        // configuration folder it provides.
        TestSupport::TempEnvironment environment;
        {
            // QSettings writes its values out at the latest when destroyed, so the inner scope
            // ends before requestTlsPolicy() reads the file.
            QSettings settings(environment.configHome() + "/pavik.conf", QSettings::IniFormat);
            settings.setValue("Tls/Hosts/127.0.0.1/caFile", m_folder.filePath("ca.crt"));
            // This host is never contacted; its rule only shows that the fingerprint and the
            // insecure flag are read from their keys.
            settings.setValue("Tls/Hosts/example.org/sha256", "AB:CD");
            settings.setValue("Tls/Hosts/example.org/insecure", true);
        }
        const TlsPolicy policy = requestTlsPolicy();
        QCOMPARE(policy.hostRule("127.0.0.1").caFile, m_folder.filePath("ca.crt"));
        QVERIFY(!policy.hostRule("127.0.0.1").insecure);
        QCOMPARE(policy.hostRule("example.org").sha256Fingerprint, QByteArray("AB:CD"));
        QVERIFY(policy.hostRule("example.org").insecure);
        // A CA file given for one host must not become the CA file for every host.
        QVERIFY(policy.caFile().isEmpty());

        int error = -100;
        // No policy is passed. The throwaway CA is named only in the settings, so success shows
        // that the request took its trust from there.
        const auto body = blockingHttpRequest(url("/bytes"), QByteArray(), QByteArray(), nullptr, &error);
        QCOMPARE(error, 0);
        QCOMPARE(*body, expectedBytes());
    }

    // GET for a null body; POST with its content headers for any other, the
    // empty one included; raw headers passed on and never logged.
    void methodAndHeaders_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("contentLength");
        QTest::addColumn<QJsonValue>("contentType");
        // Python's None arrives as JSON null, which equals a default QJsonValue. A key missing
        // from the echo would be undefined and fail the comparison.
        QTest::newRow("null body") << QByteArray() << "GET" << QJsonValue() << QJsonValue();
        // QByteArray("") is empty but not null, and that difference alone turns the GET into a
        // POST. The length is compared as the text "0", since the server echoes header strings.
        QTest::newRow("empty body") << QByteArray("") << "POST" << QJsonValue("0") << QJsonValue("application/json");
        // The seven characters of {"a":1} give the content length "7".
        QTest::newRow("body") << QByteArray("{\"a\":1}") << "POST" << QJsonValue("7") << QJsonValue("application/json");
    }
    void methodAndHeaders()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, method);
        QFETCH(QJsonValue, contentLength);
        QFETCH(QJsonValue, contentType);
        const QHash<QByteArray, QByteArray> headers{{"Authorization", "Token 5ecr3tT0ken"}};
        MessageCapture capture;
        int error = -100;
        // The content type is passed in every row, so the null-body row also shows that a GET
        // leaves it out.
        const auto reply = blockingHttpRequest(url("/echo"), body, "application/json", &headers, &error, &m_trusted);
        QCOMPARE(error, 0);
        const QJsonObject echo = QJsonDocument::fromJson(*reply).object();
        QCOMPARE(echo.value("method").toString(), method);
        QCOMPARE(echo.value("contentLength"), contentLength);
        QCOMPARE(echo.value("contentType"), contentType);
        QCOMPARE(echo.value("authorization").toString(), QString("Token 5ecr3tT0ken"));
        // The server sends the body back as Base64 because JSON cannot carry arbitrary bytes. A
        // null and an empty byte array compare equal here, so it is the method that tells those
        // two rows apart.
        QCOMPARE(QByteArray::fromBase64(echo.value("body").toString().toLatin1()), body);
        QVERIFY(!anyMessageContains(capture, "5ecr3tT0ken"));
    }

    void httpErrorStatus()
    {
        int error = -100;
        const auto reply = blockingHttpRequest(url("/missing"), QByteArray(), QByteArray(), nullptr, &error, &m_trusted);
        QCOMPARE(error, int(QNetworkReply::ContentNotFoundError));
        // The result is the error text with the status phrase, not the body the server sent: "no
        // such document" contains none of these spellings.
        QVERIFY(reply->contains("Not Found") || reply->contains("NOT FOUND") || reply->contains("not found"));
        // The error code may also go nowhere.
        QVERIFY(blockingHttpRequest(url("/bytes"), QByteArray(), QByteArray(), nullptr, nullptr, &m_trusted));
    }

    // A server that accepts and never answers: the transfer time-out ends the wait.
    void silentServerTimesOut()
    {
        SilentServer silent;
        QVERIFY(silent.isListening());
        // Plain HTTP, so the request is sent and the wait is for the reply rather than for a TLS
        // handshake.
        QUrl target(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
        QElapsedTimer clock;
        clock.start();
        int error = -100;
        const auto reply = blockingHttpRequest(target, QByteArray(), QByteArray(), nullptr, &error, &m_trusted);
        // The lower bound shows that the request really waited. The 500 ms leave room for a
        // time-out that fires slightly early.
        QVERIFY(clock.elapsed() >= httpTransferTimeoutMs - 500);
        // Qt ends a transfer time-out by aborting the reply, so it shows up as a canceled
        // operation and not as a time-out error.
        QCOMPARE(error, int(QNetworkReply::OperationCanceledError));
        QCOMPARE(*reply, QByteArray("Operation canceled"));
    }

    // Every failed attempt logs its line and pauses; the last error is returned.
    void retriesLogTheirLines_data()
    {
        QTest::addColumn<unsigned int>("attempts");
        QTest::addColumn<int>("lines");
        QTest::newRow("three") << 3u << 3;
        // An attempt count of 0 still makes one request, so one line is logged.
        QTest::newRow("zero counts as one") << 0u << 1;
    }
    void retriesLogTheirLines()
    {
        QFETCH(unsigned int, attempts);
        QFETCH(int, lines);
        // Nothing listens on a port just found free, so each attempt is refused quickly and the
        // elapsed time comes mainly from the pauses.
        const QUrl closed(QStringLiteral("http://127.0.0.1:%1/kpz").arg(TestSupport::freePort()));
        MessageCapture capture;
        QElapsedTimer clock;
        clock.start();
        // A failed download must leave the caller's buffer alone, which is why it starts with
        // recognisable content.
        QByteArray data("untouched");
        int error = -100;
        const auto failure = downloadOverHttp(closed, QByteArray(), QByteArray(), QString(), nullptr, attempts, &data,
                                              &error, &m_trusted);
        // One pause per failed attempt, the last one included: three attempts take at least three
        // pauses, not two.
        QVERIFY(clock.elapsed() >= lines * downloadRetryPauseMs);
        QVERIFY(failure);
        QCOMPARE(*failure, QString("Connection refused"));
        QCOMPARE(error, int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(data, QByteArray("untouched"));
        const QStringList logged = failureLines(capture);
        QCOMPARE(logged.size(), lines);
        // The 1 is the value of QNetworkReply::ConnectionRefusedError, the same code that is
        // returned in error.
        for (const QString &line : logged)
            QVERIFY2(line.endsWith(" Connection refused , err number: 1"), qPrintable(line));
    }

    // A download names a refused pin as such; a pinned host that never
    // answers is only canceled by the time-out, not a pin mismatch.
    void downloadPinRefusal()
    {
        TlsPolicy policy;
        // With the CA accepted the chain verifies, so the fingerprint below, taken from the CA
        // instead of the server, is the only reason left to refuse.
        policy.setCaFile(m_folder.filePath("ca.crt"));
        TlsPolicy::HostRule rule;
        rule.sha256Fingerprint = TlsPolicy::fingerprint(QSslCertificate::fromPath(m_folder.filePath("ca.crt")).value(0));
        policy.setHostRule("127.0.0.1", rule);
        int error = -100;
        QVERIFY(downloadOverHttp(url("/bytes"), QByteArray(), QByteArray(), QString(), nullptr, 1, nullptr, &error, &policy));
        // For the same policy blockingHttpRequest() reports OperationCanceledError, as the trust
        // test shows. The download turns it into a code of its own, so callers can tell a refused
        // pin from a time-out.
        QCOMPARE(error, int(DownloadPinRefused));

        SilentServer silent;
        QVERIFY(silent.isListening());
        const QUrl target(QStringLiteral("https://127.0.0.1:%1/kpz").arg(silent.serverPort()));
        // The silent peer never sends a certificate, so there is nothing to compare with the pin.
        // The code must stay the plain cancellation although a pin is set for this host.
        QVERIFY(downloadOverHttp(target, QByteArray(), QByteArray(), QString(), nullptr, 1, nullptr, &error, &policy));
        QCOMPARE(error, int(QNetworkReply::OperationCanceledError));
    }

    // User information of the URL reaches neither the log nor the caller.
    void credentialsNeverLogged()
    {
        QUrl target = url("/missing");
        target.setUserName("operator");
        target.setPassword("pa55word");
        MessageCapture capture;
        int error = -100;
        const auto failure = downloadOverHttp(target, QByteArray(), QByteArray(), QString(), nullptr, 2, nullptr,
                                              &error, &m_trusted);
        QVERIFY(failure);
        // The 404 shows that the request with user information reached the server, so the log
        // lines searched below come from a real exchange.
        QCOMPARE(error, int(QNetworkReply::ContentNotFoundError));
        // An HTTP error status is retried like a refused connection: two attempts, two lines.
        QCOMPARE(failureLines(capture).size(), 2);
        QVERIFY(!anyMessageContains(capture, "pa55word"));
        QVERIFY(!anyMessageContains(capture, "operator"));
        QVERIFY(!failure->contains("pa55word"));
        QVERIFY(!failure->contains("operator"));
        // Only "a:b@" is cut out of the URL inside the text; the host, port, path and words around
        // it stay.
        QCOMPARE(withoutUserInfo("Error transferring https://a:b@h:1/p - x"), QString("Error transferring https://h:1/p - x"));
    }

    void downloadTargets()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath("archive.kpz");

        // Into the data: the file is not used.
        QByteArray data;
        int error = -100;
        // Both targets are given and the buffer wins, so the path must not even be created.
        QVERIFY(!downloadOverHttp(url("/bytes"), QByteArray(), QByteArray(), path, nullptr, 1, &data, &error, &m_trusted));
        QCOMPARE(error, 0);
        QCOMPARE(data, expectedBytes());
        QVERIFY(!QFile::exists(path));

        // Into the file: exactly the reply's bytes, replacing what was there.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // The old content is longer than the 1024 bytes to come, so a file written over without
        // being truncated would keep a tail of x and fail the comparison.
        old.write(QByteArray(5000, 'x'));
        old.close();
        QVERIFY(!downloadOverHttp(url("/bytes"), QByteArray(), QByteArray(), path, nullptr, 1, nullptr, &error, &m_trusted));
        QCOMPARE(error, 0);
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), expectedBytes());

        // A file that cannot be written is an error, not a success.
        MessageCapture capture;
        // The parent folders do not exist, so opening the file fails although the transfer works.
        // Three attempts are allowed to show that none of them is used for a retry.
        const auto failure = downloadOverHttp(url("/bytes"), QByteArray(), QByteArray(), folder.filePath("no/such/folder/a.kpz"),
                                              nullptr, 3, nullptr, &error, &m_trusted);
        QVERIFY(failure);
        QVERIFY(failure->contains("no/such/folder/a.kpz"));
        QCOMPARE(error, int(DownloadFileNotWritten));
        QCOMPARE(failureLines(capture).size(), 0); // not a network failure: no retries
    }

    // exit(-1) on the published loop ends the wait at once.
    void abortFromOutside_data()
    {
        QTest::addColumn<bool>("overMqtt");
        QTest::newRow("http") << false;
        QTest::newRow("mqtt") << true;
    }
    void abortFromOutside()
    {
        QFETCH(bool, overMqtt);
        SilentServer silent;
        PrivateBroker broker;
        // The request publishes its event loop through this pointer while it waits.
        QEventLoop *holder = nullptr;
        bool sawLoop = false;
        // The timer fires inside the request's own event loop, since the test runs no other.
        // sawLoop records whether the pointer was set at that moment, so a request that ended by
        // itself is not taken for an aborted one.
        QTimer::singleShot(300, [&holder, &sawLoop]() {
            sawLoop = holder != nullptr;
            if (holder)
                holder->exit(-1);
        });
        int error = -100;
        std::unique_ptr<QString> failure;
        QMqttSocket socket;
        if (overMqtt) {
            // Only the MQTT row starts the broker; in the HTTP row the object stays idle.
            QVERIFY(broker.start());
            QUrl target;
            target.setScheme("mqtt");
            target.setHost(broker.host());
            target.setPort(broker.port());
            // Nothing retained: without the abort the request would wait out its time-out.
            failure = downloadOverMqtt(target, &socket, {"Project/+/Kpz"}, QString(), &holder, 3, nullptr, &error, &m_trusted);
        } else {
            const QUrl target(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
            failure = downloadOverHttp(target, QByteArray(), QByteArray(), QString(), &holder, 3, nullptr, &error, &m_trusted);
        }
        QVERIFY(sawLoop);
        QVERIFY(failure);
        QCOMPARE(*failure, QString("loop aborted by exit"));
        QCOMPARE(error, int(DownloadAborted));
    }

    // A retained archive is fetched from a broker, as bytes or into a file.
    void retainedArchiveOverMqtt()
    {
        PrivateBroker broker;
        QVERIFY(broker.start());
        QTemporaryDir folder;
        // The length is given explicitly so that exactly the four signature bytes are taken,
        // without the terminator. With the 1024 bytes appended below, the payload is 1028 bytes
        // long.
        QByteArray archive("PK\x03\x04", 4);
        archive += expectedBytes();
        QFile payload(folder.filePath("payload.bin"));
        QVERIFY(payload.open(QIODevice::WriteOnly));
        payload.write(archive);
        // Closed before publishing, because the publishing tool reads the file by name and must
        // find all of it.
        payload.close();
        // "-r" makes the broker retain the message. The download subscribes only later and would
        // otherwise never receive it. Its filter "Project/+/Kpz" matches because "+" stands for
        // the single level "12".
        QVERIFY(broker.publish({"-t", "Project/12/Kpz", "-r", "-f", payload.fileName()}));

        QUrl target;
        target.setScheme("mqtt");
        target.setHost(broker.host());
        target.setPort(broker.port());
        {
            QMqttSocket socket;
            QByteArray data;
            int error = -100;
            QEventLoop *holder = nullptr;
            QVERIFY(!downloadOverMqtt(target, &socket, {"Project/+/Kpz"}, QString(), &holder, 2, &data, &error, &m_trusted));
            QCOMPARE(error, 0);
            QCOMPARE(data, archive);
            QCOMPARE(socket.url(), target); // the socket took the request's URL
        }
        {
            QMqttSocket socket;
            const QString path = folder.filePath("fetched.kpz");
            int error = -100;
            // With no buffer given the payload goes into the file, and a null holder shows that
            // publishing the loop is optional.
            QVERIFY(!downloadOverMqtt(target, &socket, {"Project/+/Kpz"}, path, nullptr, 1, nullptr, &error, &m_trusted));
            QFile fetched(path);
            QVERIFY(fetched.open(QIODevice::ReadOnly));
            QCOMPARE(fetched.readAll(), archive);
        }
    }

    void mqttBrokerGone()
    {
        QUrl target;
        target.setScheme("mqtt");
        target.setHost("127.0.0.1");
        // A free port with no broker behind it, so every connection attempt fails.
        target.setPort(TestSupport::freePort());
        target.setUserName("operator");
        target.setPassword("pa55word");
        QMqttSocket socket;
        MessageCapture capture;
        int error = -100;
        const auto failure = downloadOverMqtt(target, &socket, {"Project/+/Kpz"}, QString(), nullptr, 2, nullptr, &error, &m_trusted);
        QVERIFY(failure);
        // Only the sign is checked: the code must be neither 0 for success nor the -100 set above.
        QVERIFY(error > 0);
        // MQTT failures are logged in the same line format as HTTP ones, one line for each of the
        // two attempts.
        QCOMPARE(failureLines(capture).size(), 2);
        QVERIFY(!anyMessageContains(capture, "pa55word"));
    }
};

#include "support/testmain.h"
// The test class is defined in this source file, so the moc output has to be included after it.
PAVIK_TEST_GUILESS_MAIN(TestRequests)
#include "tst_requests.moc"
