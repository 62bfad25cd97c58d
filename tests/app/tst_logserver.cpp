#include "app/ferlohttpserver.h"
#include "app/filelog.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace Quor::Ferlo;

namespace {

const char rfcKey[] = "dGhlIHNhbXBsZSBub25jZQ==";
const char rfcAccept[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// A plain TCP client driven by the test's event loop (the server shares the thread).
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QTRY_VERIFY_WITH_TIMEOUT(m_socket.state() == QAbstractSocket::ConnectedState, 5000);
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
        QTest::qWait(50);
    }

    // Collects what arrives until the server closes or the time is up.
    QByteArray collect(int ms = 400)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && m_socket.state() == QAbstractSocket::ConnectedState) {
            QTest::qWait(20);
            m_received += m_socket.readAll();
        }
        m_received += m_socket.readAll();
        return m_received;
    }

    // Waits until the received bytes contain the text.
    bool waitFor(const QByteArray &text, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!m_received.contains(text) && timer.elapsed() < ms) {
            QTest::qWait(20);
            m_received += m_socket.readAll();
        }
        return m_received.contains(text);
    }

    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    QByteArray received() const { return m_received; }
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

class Viewer
{
public:
    explicit Viewer(quint16 port, const QString &origin = QString())
        : m_socket(origin)
    {
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString &m) { messages.append(m); });
        m_socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/logData").arg(port)));
    }
    QWebSocket &socket() { return m_socket; }
    QStringList messages;

private:
    QWebSocket m_socket;
};

QString hexOf(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class TestLogServer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FerloHttpServer> m_server;
    quint16 m_port = 0;

    bool waitForClients(const QString &path, int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (m_server->clientCount(path) != count && timer.elapsed() < 5000)
            QTest::qWait(10);
        return m_server->clientCount(path) == count;
    }

private slots:
    void init()
    {
        m_server = std::make_unique<FerloHttpServer>(nullptr, logMutex(), false, 0);
        QVERIFY(m_server->isListening());
        m_port = m_server->serverPort();
    }
    void cleanup() { m_server.reset(); }

    void frameHeader_data()
    {
        QTest::addColumn<int>("opcode");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<bool>("final");
        QTest::addColumn<QString>("hex");
        QTest::newRow("empty") << 1 << qint64(0) << 0u << true << "8100";
        QTest::newRow("125") << 1 << qint64(125) << 0u << true << "817d";
        QTest::newRow("126") << 1 << qint64(126) << 0u << true << "817e007e";
        QTest::newRow("65535") << 1 << qint64(65535) << 0u << true << "817effff";
        QTest::newRow("65536") << 1 << qint64(65536) << 0u << true << "817f0000000000010000";
        QTest::newRow("binary masked") << 2 << qint64(5) << 0x37fa213du << true << "828537fa213d";
        QTest::newRow("masked 126") << 1 << qint64(300) << 0x01020304u << true << "81fe012c01020304";
        QTest::newRow("not final") << 1 << qint64(1) << 0u << false << "0101";
    }
    void frameHeader()
    {
        QFETCH(int, opcode);
        QFETCH(qint64, length);
        QFETCH(quint32, mask);
        QFETCH(bool, final);
        QFETCH(QString, hex);
        QCOMPARE(hexOf(FerloHttpServer::frameHeader(opcode, length, mask, final)), hex);
    }

    void codec()
    {
        // RFC 6455, 5.7: "Hello" masked with 37 fa 21 3d.
        QByteArray hello("Hello");
        FerloHttpServer::maskPayload(hello.data(), hello.size(), 0x37fa213d);
        QCOMPARE(hexOf(hello), QStringLiteral("7f9f4d5158"));
        FerloHttpServer::maskPayload(hello.data(), hello.size(), 0x37fa213d);
        QCOMPARE(hello, QByteArray("Hello"));

        QCOMPARE(FerloHttpServer::webSocketAccept(rfcKey), QByteArray(rfcAccept));

        const QByteArray cyrillic = FerloHttpServer::textFrame(QString(60, QChar(0x0416)));
        QCOMPARE(hexOf(cyrillic.left(2)), QStringLiteral("8178"));
        QCOMPARE(cyrillic.size(), 2 + 120);
    }

    void plainHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("plain");
        QTest::newRow("name") << "localhost" << true;
        QTest::newRow("name and port") << "log.example-site.org:58080" << true;
        QTest::newRow("ipv4") << "192.168.1.10:80" << true;
        QTest::newRow("ipv6") << "[::1]:58080" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("colon and blank") << "a: b" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("markup") << "<script>" << false;
        QTest::newRow("path") << "a/b" << false;
        QTest::newRow("long port") << "a:123456" << false;
    }
    void plainHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, plain);
        QCOMPARE(FerloHttpServer::isPlainHost(host), plain);
    }

    void loopbackByDefault()
    {
        FerloHttpServer server(nullptr, logMutex(), false, 0);
        QList<QHostAddress> addresses = server.serverAddresses();
        QVERIFY(addresses.contains(QHostAddress(QHostAddress::LocalHost)));
        for (const QHostAddress &address : addresses)
            QVERIFY2(address.isLoopback(), qPrintable(address.toString()));
        const quint16 port = server.serverPort();

        server.setOpenToAll(true);
        QCOMPARE(server.serverAddresses(), QList<QHostAddress>({QHostAddress(QHostAddress::Any)}));
        server.setOpenToAll(false);
        QVERIFY(server.serverAddresses().contains(QHostAddress(QHostAddress::LocalHost)));
        QCOMPARE(server.port(), quint16(0));
        Q_UNUSED(port)
    }

    void requests_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("contains");
        QTest::addColumn<QString>("critical");

        const QByteArray ok = "HTTP/1.1 200 Ok\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                              "Connection: keep-alive\r\nKeep-Alive: timeout=5\r\n\r\n";
        QTest::newRow("rawLog with query, HTTP/1.0")
            << QList<QByteArray>{"GET /rawLog?since=1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"} << ok << false
            << QByteArray("<title>Client main log</title>") << QString();
        QTest::newRow("fmtLog in absolute form")
            << QList<QByteArray>{"GET http://127.0.0.1:1/fmtLog HTTP/1.1\r\nHost: localhost:PORT\r\n\r\n"} << ok << true
            << QByteArray("new WebSocket(\"ws://localhost:PORT/logData\")") << QString();
        QTest::newRow("split over reads")
            << QList<QByteArray>{"GET /fmtLog HT", "TP/1.1\r\nHost: a.b\r\n", "\r\n"} << ok << true
            << QByteArray("ws://a.b/logData") << QString();
        QTest::newRow("host with colon and blank")
            << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: a: b\r\n\r\n"} << ok << true
            << QByteArray("ws://127.0.0.1:PORT/logData") << QString();
        QTest::newRow("markup in host")
            << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: x\"><script>alert(1)</script>\r\n\r\n"} << ok << true
            << QByteArray("ws://127.0.0.1:PORT/logData") << QString();
        QTest::newRow("no host") << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\n\r\n"} << ok << true
                                 << QByteArray("ws://127.0.0.1:PORT/logData") << QString();
        QTest::newRow("ipv6 host") << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nhost: [::1]:8080\r\n\r\n"} << ok << true
                                   << QByteArray("ws://[::1]:8080/logData") << QString();
        QTest::newRow("zero byte ends the head")
            << QList<QByteArray>{QByteArray("GET /fmtLog HTTP/1.1\r\nHost: a.b\0junk\r\n\r\n", 40)} << ok << true
            << QByteArray("ws://a.b/logData") << QString();
        QTest::newRow("lower-case method") << QList<QByteArray>{"get /rawLog HTTP/1.1\r\n\r\n"}
                                           << QByteArray("HTTP/1.1 405 ") << true << QByteArray()
                                           << "unknown key _get of Quor::Ferlo::HttpMethod";
        QTest::newRow("other method") << QList<QByteArray>{"POST /rawLog HTTP/1.1\r\n\r\n"}
                                      << QByteArray("HTTP/1.1 405 ") << true << QByteArray() << QString();
        QTest::newRow("control character in method")
            << QList<QByteArray>{"G\x01T /rawLog HTTP/1.1\r\n\r\n"} << QByteArray("HTTP/1.1 400 ") << true << QByteArray()
            << QString();
        QTest::newRow("header without blank") << QList<QByteArray>{"GET /rawLog HTTP/1.1\r\nHost:x\r\n\r\n"}
                                              << QByteArray("HTTP/1.1 400 ") << true << QByteArray() << QString();
        QTest::newRow("two parts") << QList<QByteArray>{"GET /rawLog\r\n\r\n"} << QByteArray("HTTP/1.1 400 ") << true
                                   << QByteArray() << QString();
        QTest::newRow("unknown path") << QList<QByteArray>{"GET /favicon.ico HTTP/1.1\r\n\r\n"}
                                      << QByteArray("HTTP/1.1 404 ") << true << QByteArray() << QString();
        QTest::newRow("endless head") << QList<QByteArray>{"GET /rawLog HTTP/1.1\r\nX: " + QByteArray(20000, 'x')}
                                      << QByteArray("HTTP/1.1 431 ") << true << QByteArray() << QString();
    }
    void requests()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, status);
        QFETCH(bool, closed);
        QFETCH(QByteArray, contains);
        QFETCH(QString, critical);

        const QByteArray port = QByteArray::number(m_port);
        TestSupport::MessageCapture capture;
        RawClient client(m_port);
        for (QByteArray piece : qAsConst(pieces))
            client.send(piece.replace("PORT", port));
        const QByteArray response = client.collect(closed ? 3000 : 400);
        QVERIFY2(response.startsWith(status), response.left(200).constData());
        QCOMPARE(client.isClosed(), closed);
        if (!contains.isEmpty())
            QVERIFY2(response.contains(QByteArray(contains).replace("PORT", port)), response.constData());
        if (critical.isEmpty())
            QCOMPARE(capture.count(QtCriticalMsg), 0);
        else
            QCOMPARE(capture.countContaining(QtCriticalMsg, critical), 1);
    }

    void handshake_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("rfc sample key") << QByteArray("Sec-WebSocket-Key: ") + rfcKey + "\r\n"
                                        << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                                      "Connection: Upgrade\r\nSec-WebSocket-Accept: ")
                + rfcAccept + "\r\n\r\n";
        QTest::newRow("same origin") << QByteArray("Host: 127.0.0.1:1\r\nOrigin: http://127.0.0.1:1\r\nSec-WebSocket-Key: ")
                + rfcKey + "\r\n"
                                     << QByteArray("HTTP/1.1 101 ");
        QTest::newRow("no key") << QByteArray("Host: 127.0.0.1\r\n") << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("short key") << QByteArray("Sec-WebSocket-Key: abc\r\n") << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("other origin") << QByteArray("Host: 127.0.0.1:1\r\nOrigin: http://evil.example\r\nSec-WebSocket-Key: ")
                + rfcKey + "\r\n"
                                      << QByteArray("HTTP/1.1 403 ");
        QTest::newRow("null origin") << QByteArray("Origin: null\r\nSec-WebSocket-Key: ") + rfcKey + "\r\n"
                                     << QByteArray("HTTP/1.1 403 ");
    }
    void handshake()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, status);
        RawClient client(m_port);
        client.send("GET /logData HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + headers + "\r\n");
        const bool accepted = status.startsWith("HTTP/1.1 101");
        QVERIFY(client.waitFor(status));
        QCOMPARE(client.received().startsWith(status), true);
        QCOMPARE(waitForClients(QStringLiteral("/logData"), accepted ? 1 : 0), true);
        if (!accepted)
            QTRY_VERIFY(client.isClosed());
    }

    // The exact bytes of a pushed line on a raw upgraded connection.
    void frameOnTheWire()
    {
        RawClient client(m_port);
        client.send(QByteArray("GET /logData HTTP/1.1\r\nSec-WebSocket-Key: ") + rfcKey + "\r\n\r\n");
        QVERIFY(client.waitFor("\r\n\r\n"));
        const int headEnd = client.received().indexOf("\r\n\r\n") + 4;
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        const QString line = QStringLiteral("(DD) ") + QString(121, QLatin1Char('q'));
        m_server->pushLogLine(line);
        QVERIFY(client.waitFor(line.toUtf8()));
        QCOMPARE(client.received().mid(headEnd), QByteArray::fromHex("817e007e") + line.toUtf8());

        // The viewer's close frame is answered with one and the connection ends.
        client.send(QByteArray::fromHex("8880") + QByteArray(4, '\0'));
        client.collect(5000);
        QVERIFY(client.isClosed());
        QCOMPARE(client.received().right(2), QByteArray::fromHex("8800"));
        QCOMPARE(m_server->clientCount(QStringLiteral("/logData")), 0);
    }

    void rawLogStreamsEscapedLines()
    {
        RawClient client(m_port);
        client.send("GET /rawLog HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        m_server->pushLogLine(QStringLiteral("(WW) a <b> & \"c\""));
        m_server->pushLogLine(QStringLiteral("(DD) Привет"));
        const QByteArray expected = QStringLiteral("<p>(WW) a &lt;b&gt; &amp; &quot;c&quot;</p><p>(DD) Привет</p>").toUtf8();
        QVERIFY2(client.waitFor(expected), client.received().constData());

        // A further request on the endless response ends the connection.
        client.send("GET /favicon.ico HTTP/1.1\r\n\r\n");
        QTRY_VERIFY(client.isClosed());
        QCOMPARE(m_server->clientCount(QStringLiteral("/rawLog")), 0);
    }

    void curlSeesNewLines()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty())
            QSKIP("curl is not installed");
        QProcess curl;
        curl.start(QStringLiteral("curl"), {"-N", "-s", QStringLiteral("http://127.0.0.1:%1/rawLog").arg(m_port)});
        QVERIFY(curl.waitForStarted());
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        TestSupport::TempEnvironment env;
        startFileLog();
        setLogWebServer(m_server.get());
        auto detach = qScopeGuard([] {
            setLogWebServer(nullptr);
            stopFileLog();
        });
        QByteArray output;
        for (int i = 0; i < 3; ++i) {
            const QByteArray line = "(II) line " + QByteArray::number(i);
            qInfo(" line %d", i);
            QElapsedTimer timer;
            timer.start();
            while (!output.contains("<p>" + line + "</p>") && timer.elapsed() < 5000) {
                QTest::qWait(20);
                output += curl.readAllStandardOutput();
            }
            QVERIFY2(output.contains("<p>" + line + "</p>"), output.constData());
        }
        QVERIFY(output.contains("<title>Client main log</title>"));
        curl.kill();
        curl.waitForFinished();
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 0));
    }

    void webSocketViewers()
    {
        TestSupport::MessageCapture capture;
        Viewer first(m_port);
        Viewer second(m_port, QStringLiteral("http://127.0.0.1:%1").arg(m_port));
        QVERIFY(waitForClients(QStringLiteral("/logData"), 2));

        const QStringList lines = {QString(125, QLatin1Char('a')), QString(126, QLatin1Char('b')),
                                   QString(65536, QLatin1Char('c')), QStringLiteral("(DD) Журнал")};
        for (const QString &line : lines)
            m_server->pushLogLine(line);
        QTRY_COMPARE_WITH_TIMEOUT(first.messages, lines, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(second.messages, lines, 5000);

        // One leaves; the other keeps receiving, and nothing is written to the gone one.
        first.socket().close();
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        m_server->pushLogLine(QStringLiteral("(DD) after"));
        QTRY_COMPARE_WITH_TIMEOUT(second.messages.size(), lines.size() + 1, 5000);
        QCOMPARE(second.messages.last(), QStringLiteral("(DD) after"));
        QCOMPARE(first.messages.size(), lines.size());

        // Dropped without a close frame: the same.
        second.socket().abort();
        QVERIFY(waitForClients(QStringLiteral("/logData"), 0));
        m_server->pushLogLine(QStringLiteral("(DD) nobody"));
        QTest::qWait(100);
        QCOMPARE(capture.count(QtWarningMsg), 0);
    }

    void destroyedWithClients()
    {
        Viewer viewer(m_port);
        RawClient raw(m_port);
        raw.send("GET /rawLog HTTP/1.1\r\n\r\n");
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        m_server->pushLogLine(QStringLiteral("(DD) queued, never sent"));
        m_server.reset();
        QTRY_VERIFY(raw.isClosed());
        QTRY_COMPARE(viewer.socket().state(), QAbstractSocket::UnconnectedState);
    }

    // The whole road: several threads log through the handler while viewers watch.
    void threadsLogThroughTheHandler()
    {
        TestSupport::TempEnvironment env;
        Viewer viewer(m_port);
        RawClient raw(m_port);
        raw.send("GET /rawLog HTTP/1.1\r\n\r\n");
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));

        constexpr int threads = 8;
        constexpr int perThread = 250;
        {
            std::fflush(stdout);
            const int savedOut = dup(STDOUT_FILENO);
            std::FILE *null = std::fopen("/dev/null", "w");
            dup2(fileno(null), STDOUT_FILENO);
            std::fclose(null);

            startFileLog();
            setLogWebServer(m_server.get());
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([t] {
                    for (int i = 0; i < perThread; ++i) {
                        if (i % 50 == 0)
                            qCritical("thread %d line %d", t, i);
                        else
                            qDebug("thread %d line %d", t, i);
                    }
                });
            // The server's thread keeps serving while the others log.
            QElapsedTimer timer;
            timer.start();
            while (viewer.messages.size() < threads * perThread && timer.elapsed() < 30000)
                QTest::qWait(10);
            for (auto &worker : workers)
                worker.join();
            stopFileLog();

            std::fflush(stdout);
            dup2(savedOut, STDOUT_FILENO);
            close(savedOut);
        }

        QCOMPARE(viewer.messages.size(), threads * perThread);
        // Each thread's lines arrive in order.
        QVector<int> next(threads, 0);
        for (const QString &message : qAsConst(viewer.messages)) {
            const QRegularExpressionMatch m =
                QRegularExpression(QStringLiteral("^\\((DD|CC)\\) thread (\\d) line (\\d+)$")).match(message);
            QVERIFY2(m.hasMatch(), qPrintable(message));
            const int t = m.captured(2).toInt();
            QCOMPARE(m.captured(3).toInt(), next[t]);
            ++next[t];
        }
        QVERIFY(raw.waitFor("<p>(DD) thread 7 line 249</p>"));

        QFile file(sessionFolder().filePath(QStringLiteral("message_0.log")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QCOMPARE(content.count("thread "), threads * perThread);
        setLogWebServer(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestLogServer)
#include "tst_logserver.moc"
