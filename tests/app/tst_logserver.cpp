/*
 * Tests an HTTP server that shows log lines to viewers, using real sockets on the local machine.
 * init() gives each test and each data row a fresh server; the tests connect to it as a raw TCP
 * client, a WebSocket client or curl, then push lines directly or log through the message handler.
 * Server and in-process clients share the test's thread, so the server answers only while a wait
 * runs the event loop, which is why the helpers poll with qWait(). Tests wait until clientCount()
 * shows a viewer before they push lines meant for it.
 */
#include "app/ferlohttpserver.h"
#include "app/filelog.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QNetworkInterface>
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

// The two belong together: the handshake tests send the key and expect the second value in the
// server's answer, and codec() checks the same computation without a connection. Change both or
// neither.
const char rfcKey[] = "dGhlIHNhbXBsZSBub25jZQ==";
const char rfcAccept[] = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// A plain TCP client driven by the test's event loop (the server shares the thread).
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        // connectToHost() only starts the attempt. Running the event loop until the socket is
        // connected lets send() write straight away.
        QTRY_VERIFY_WITH_TIMEOUT(m_socket.state() == QAbstractSocket::ConnectedState, 5000);
    }

    void send(const QByteArray &bytes)
    {
        m_socket.write(bytes);
        m_socket.flush();
        // Gives the server a turn to read these bytes before the next call. Without the pause, the
        // pieces of a split request could reach it in a single read.
        QTest::qWait(50);
    }

    // Collects what arrives until the server closes or the time is up.
    QByteArray collect(int ms = 400)
    {
        QElapsedTimer timer;
        timer.start();
        // Ends early when the server closes, so a generous limit costs nothing for a response that
        // ends. With ms = 0 the loop is skipped and just the bytes already waiting are taken.
        while (timer.elapsed() < ms && m_socket.state() == QAbstractSocket::ConnectedState) {
            QTest::qWait(20);
            m_received += m_socket.readAll();
        }
        // The state can change to closed during the last qWait(), with the final bytes still
        // unread; this picks them up. The result is everything received since the client was made,
        // not only what this call added.
        m_received += m_socket.readAll();
        return m_received;
    }

    // Waits until the received bytes contain the text.
    bool waitFor(const QByteArray &text, int ms = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        // Searches all bytes received so far, which collect() also adds to. Text that came earlier
        // therefore satisfies the wait at once, so a test that waits for a repeat needs a distinct
        // text.
        while (!m_received.contains(text) && timer.elapsed() < ms) {
            QTest::qWait(20);
            m_received += m_socket.readAll();
        }
        return m_received.contains(text);
    }

    // True only once the socket is fully down; a socket that is still closing does not count, so
    // tests poll this or call collect() first.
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
        // Connected before open(), so that not even the first message can be missed. The
        // constructor returns while the handshake is still under way; tests wait for the server's
        // client count or for the socket's state.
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
    // Owned here and only lent as a plain pointer to the log handler. A test that calls
    // setLogWebServer() has to reset it to null before cleanup() destroys the server.
    std::unique_ptr<FerloHttpServer> m_server;
    quint16 m_port = 0;

    QByteArray rawLogRequest() const
    {
        // The Host line has to carry the real port, since a host that is not the server's own is
        // answered with 421.
        return "GET /rawLog HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n\r\n";
    }

    bool waitForClients(const QString &path, int count)
    {
        QElapsedTimer timer;
        timer.start();
        // Waits for an exact count, so it serves for viewers that leave as well as for those that
        // join. A count that already matches returns without running the event loop at all.
        while (m_server->clientCount(path) != count && timer.elapsed() < 5000)
            QTest::qWait(10);
        return m_server->clientCount(path) == count;
    }

private slots:
    void init()
    {
        // Port 0 lets the system pick a free one, so test runs do not collide; the real number is
        // known only after listening has begun and is read back below.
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
        // The rows stand on both sides of each change in the length field. Up to 125 the length
        // sits in the second byte (7d); from 126 to 65535 that byte is 7e and two bytes follow;
        // from 65536 it is 7f and eight bytes follow.
        QTest::newRow("empty") << 1 << qint64(0) << 0u << true << "8100";
        QTest::newRow("125") << 1 << qint64(125) << 0u << true << "817d";
        QTest::newRow("126") << 1 << qint64(126) << 0u << true << "817e007e";
        QTest::newRow("65535") << 1 << qint64(65535) << 0u << true << "817effff";
        QTest::newRow("65536") << 1 << qint64(65536) << 0u << true << "817f0000000000010000";
        QTest::newRow("binary masked") << 2 << qint64(5) << 0x37fa213du << true << "828537fa213d";
        // A mask sets the top bit of the second byte, so 7e becomes fe. The length 300 follows as
        // 012c (256 + 44), and the four mask bytes come last.
        QTest::newRow("masked 126") << 1 << qint64(300) << 0x01020304u << true << "81fe012c01020304";
        // The first byte is the final bit, 80, plus the opcode: 81 for a complete text frame, 01
        // when more frames are to follow.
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
        // Each byte is combined by XOR with the mask byte at its position, starting over after
        // four: 'H' is 48, and 48 ^ 37 = 7f; the fifth byte, 'o', meets 37 again and gives 6f ^ 37
        // = 58.
        FerloHttpServer::maskPayload(hello.data(), hello.size(), 0x37fa213d);
        QCOMPARE(hexOf(hello), QStringLiteral("7f9f4d5158"));
        // Masking works in place and is its own inverse, so the second pass with the same mask
        // must restore the text.
        FerloHttpServer::maskPayload(hello.data(), hello.size(), 0x37fa213d);
        QCOMPARE(hello, QByteArray("Hello"));

        QCOMPARE(FerloHttpServer::webSocketAccept(rfcKey), QByteArray(rfcAccept));

        // The length in a frame counts UTF-8 bytes, not characters: 60 letters of two bytes each
        // make 120, which is 78 in hex and still fits the two-byte header.
        const QByteArray cyrillic = FerloHttpServer::textFrame(QString(60, QChar(0x0416)));
        QCOMPARE(hexOf(cyrillic.left(2)), QStringLiteral("8178"));
        QCOMPARE(cyrillic.size(), 2 + 120);
    }

    // Only this server's own names with its port: a page of another site whose
    // name was made to resolve here (DNS rebinding) sends its own.
    void ownHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("own");
        QTest::newRow("loopback") << "127.0.0.1:PORT" << true;
        QTest::newRow("localhost") << "localhost:PORT" << true;
        QTest::newRow("localhost in capitals") << "LocalHost:PORT" << true;
        QTest::newRow("ipv6 loopback") << "[::1]:PORT" << true;
        QTest::newRow("foreign name") << "evil.example:PORT" << false;
        QTest::newRow("name ending in localhost") << "evil.localhost:PORT" << false;
        QTest::newRow("localhost with a dot") << "localhost.:PORT" << false;
        // The port is part of the match: a right name with no port or with another one is refused.
        QTest::newRow("no port") << "127.0.0.1" << false;
        QTest::newRow("other port") << "127.0.0.1:1" << false;
        QTest::newRow("other loopback address") << "127.0.0.2:PORT" << false;
        // This row and the next are other spellings of the loopback address. They must be refused
        // too, so the comparison has to keep to the usual written form.
        QTest::newRow("short form of an address") << "127.1:PORT" << false;
        QTest::newRow("address as a number") << "2130706433:PORT" << false;
        QTest::newRow("ipv6 without brackets") << "::1:PORT" << false;
        QTest::newRow("ipv4 in brackets") << "[127.0.0.1]:PORT" << false;
        // Refused because this server listens on loopback only; ownHostOpenToAll() covers the case
        // where the machine's network addresses do count.
        QTest::newRow("address of the network") << "10.1.2.3:PORT" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("markup") << "<script>:PORT" << false;
    }
    void ownHost()
    {
        QFETCH(QString, host);
        QFETCH(bool, own);
        // The table holds the word PORT because Qt Test builds the rows before init() runs, when
        // the port of the row's server does not exist yet.
        QCOMPARE(m_server->isOwnHost(host.replace("PORT", QString::number(m_port))), own);
    }

    void ownHostOpenToAll()
    {
        // A second server beside m_server; its own system-chosen port keeps the two apart.
        FerloHttpServer server(nullptr, logMutex(), true, 0);
        const QString port = QString::number(server.serverPort());
        QVERIFY(server.isOwnHost("localhost:" + port));
        QVERIFY(server.isOwnHost("127.0.0.1:" + port));
        // Once open to all, the server must answer to each IPv4 address of the machine, whichever
        // interface it belongs to. The address is shown on failure because the list differs from
        // machine to machine.
        for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                QVERIFY2(server.isOwnHost(address.toString() + ':' + port), qPrintable(address.toString()));
        }
        QVERIFY(!server.isOwnHost("192.0.2.1:" + port)); // documentation address, never this machine's
        QVERIFY(!server.isOwnHost("evil.example:" + port));
    }

    void loopbackByDefault()
    {
        FerloHttpServer server(nullptr, logMutex(), false, 0);
        QList<QHostAddress> addresses = server.serverAddresses();
        QVERIFY(addresses.contains(QHostAddress(QHostAddress::LocalHost)));
        for (const QHostAddress &address : addresses)
            QVERIFY2(address.isLoopback(), qPrintable(address.toString()));
        const quint16 port = server.serverPort();

        // The switch takes effect on the running server: its listening addresses are replaced by
        // the single wildcard address, and switching back brings loopback again.
        server.setOpenToAll(true);
        QCOMPARE(server.serverAddresses(), QList<QHostAddress>({QHostAddress(QHostAddress::Any)}));
        server.setOpenToAll(false);
        QVERIFY(server.serverAddresses().contains(QHostAddress(QHostAddress::LocalHost)));
        // port() keeps the number that was asked for, here 0, while serverPort() gives the one the
        // system chose.
        QCOMPARE(server.port(), quint16(0));
        Q_UNUSED(port)
    }

    void requests_data()
    {
        // Each piece is sent on its own, with a pause after it. "closed" says whether the server
        // must end the connection, and "debug" is the one debug line expected, with an empty text
        // standing for none.
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("contains");
        QTest::addColumn<QString>("debug");

        const QByteArray ok = "HTTP/1.1 200 Ok\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                              "Connection: keep-alive\r\nKeep-Alive: timeout=5\r\n\r\n";
        // The rawLog page stays open since its response goes on with each new log line; the fmtLog
        // page is complete when sent, so that connection is closed.
        QTest::newRow("rawLog with query, HTTP/1.0")
            << QList<QByteArray>{"GET /rawLog?since=1 HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\n\r\n"} << ok << false
            << QByteArray("<title>Client main log</title>") << QString();
        // The address in the request line has a different host and port than the Host line. The
        // link in the page must follow the Host line.
        QTest::newRow("fmtLog in absolute form")
            << QList<QByteArray>{"GET http://127.0.0.1:1/fmtLog HTTP/1.1\r\nHost: localhost:PORT\r\n\r\n"} << ok << true
            << QByteArray("new WebSocket(\"ws://localhost:PORT/logData\")") << QString();
        // The cuts fall inside the version and just before the empty line, so the server has to
        // join reads until the head is complete.
        QTest::newRow("split over reads")
            << QList<QByteArray>{"GET /fmtLog HT", "TP/1.1\r\nHost: 127.0.0.1:PORT\r\n", "\r\n"} << ok << true
            << QByteArray("ws://127.0.0.1:PORT/logData") << QString();
        QTest::newRow("ipv6 host") << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nhost: [::1]:PORT\r\n\r\n"} << ok << true
                                   << QByteArray("ws://[::1]:PORT/logData") << QString();
        // Whatever follows the zero byte is left out. If "junk" stayed attached to the host, the
        // answer would be 421 instead of the page.
        QTest::newRow("zero byte ends the head")
            << QList<QByteArray>{QByteArray("GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:PORT") + '\0' + "junk\r\n\r\n"} << ok
            << true << QByteArray("ws://127.0.0.1:PORT/logData") << QString();
        QTest::newRow("rebinding host") << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: evil.example:PORT\r\n\r\n"}
                                        << QByteArray("HTTP/1.1 421 ") << true << QByteArray() << QString();
        QTest::newRow("rebinding host on rawLog")
            << QList<QByteArray>{"GET /rawLog HTTP/1.1\r\nHost: evil.example:PORT\r\n\r\n"} << QByteArray("HTTP/1.1 421 ")
            << true << QByteArray() << QString();
        QTest::newRow("no host") << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\n\r\n"} << QByteArray("HTTP/1.1 421 ") << true
                                 << QByteArray() << QString();
        QTest::newRow("markup in host")
            << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: x\"><script>alert(1)</script>\r\n\r\n"}
            << QByteArray("HTTP/1.1 421 ") << true << QByteArray() << QString();
        QTest::newRow("host with colon and blank") << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: a: b\r\n\r\n"}
                                                   << QByteArray("HTTP/1.1 421 ") << true << QByteArray() << QString();
        // There is no Host line here, yet the answer is 501 and not 421: the method is judged
        // before the host. Methods are case-sensitive, so "get" is unknown.
        QTest::newRow("lower-case method") << QList<QByteArray>{"get /rawLog HTTP/1.1\r\n\r\n"}
                                           << QByteArray("HTTP/1.1 501 ") << true << QByteArray()
                                           << "log viewer: unknown request method get";
        // Only the first 64 characters of the 5000 may reach the log.
        QTest::newRow("long unknown method")
            << QList<QByteArray>{QByteArray(5000, 'X') + " /rawLog HTTP/1.1\r\n\r\n"} << QByteArray("HTTP/1.1 501 ")
            << true << QByteArray() << "log viewer: unknown request method " + QString(64, 'X');
        // POST is a known method that is not offered here, hence 405 without a debug line, unlike
        // the 501 rows.
        QTest::newRow("other method") << QList<QByteArray>{"POST /rawLog HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n"}
                                      << QByteArray("HTTP/1.1 405 ") << true << QByteArray() << QString();
        QTest::newRow("control character in method")
            << QList<QByteArray>{"G\x01T /rawLog HTTP/1.1\r\n\r\n"} << QByteArray("HTTP/1.1 400 ") << true << QByteArray()
            << QString();
        // The blank after the colon is required; without it the whole request is malformed, so 400
        // comes before any look at the host.
        QTest::newRow("header without blank") << QList<QByteArray>{"GET /rawLog HTTP/1.1\r\nHost:x\r\n\r\n"}
                                              << QByteArray("HTTP/1.1 400 ") << true << QByteArray() << QString();
        QTest::newRow("two parts") << QList<QByteArray>{"GET /rawLog\r\n\r\n"} << QByteArray("HTTP/1.1 400 ") << true
                                   << QByteArray() << QString();
        QTest::newRow("unknown path") << QList<QByteArray>{"GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n"}
                                      << QByteArray("HTTP/1.1 404 ") << true << QByteArray() << QString();
        // No empty line ever comes, so the server must give up on size alone instead of waiting
        // for the end.
        QTest::newRow("endless head") << QList<QByteArray>{"GET /rawLog HTTP/1.1\r\nX: " + QByteArray(20000, 'x')}
                                      << QByteArray("HTTP/1.1 431 ") << true << QByteArray() << QString();
        // The same size with a proper end: a head that arrives complete must not slip past the
        // limit.
        QTest::newRow("whole head over the limit")
            << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nX: " + QByteArray(20000, 'x')
                                 + "\r\n\r\n"}
            << QByteArray("HTTP/1.1 431 ") << true << QByteArray() << QString();
        // The filler is 16384 - 200 = 16184 bytes; with a five-digit port the rest of the head
        // adds 52, which makes 16236, still below 16 KiB.
        QTest::newRow("head just within the limit")
            << QList<QByteArray>{"GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\nX: "
                                 + QByteArray(16 * 1024 - 200, 'x') + "\r\n\r\n"}
            << ok << true << QByteArray("ws://127.0.0.1:PORT/logData") << QString();
    }
    void requests()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QByteArray, status);
        QFETCH(bool, closed);
        QFETCH(QByteArray, contains);
        QFETCH(QString, debug);

        const QByteArray port = QByteArray::number(m_port);
        // Set up before the client connects, so that it sees the messages of the whole exchange.
        TestSupport::MessageCapture capture;
        RawClient client(m_port);
        // The piece is taken by value because replace() changes it in place.
        for (QByteArray piece : qAsConst(pieces))
            client.send(piece.replace("PORT", port));
        // A response that should end gets up to 3 s, but collect() returns as soon as the server
        // closes. One that should stay open is watched for 400 ms and must still be connected
        // afterwards.
        const QByteArray response = client.collect(closed ? 3000 : 400);
        QVERIFY2(response.startsWith(status), response.left(200).constData());
        QCOMPARE(client.isClosed(), closed);
        if (!contains.isEmpty())
            QVERIFY2(response.contains(QByteArray(contains).replace("PORT", port)), response.constData());
        // Whatever a client sends, nothing above debug reaches the log.
        QCOMPARE(capture.count(QtWarningMsg) + capture.count(QtCriticalMsg) + capture.count(QtInfoMsg), 0);
        QCOMPARE(capture.texts(QtDebugMsg), debug.isEmpty() ? QStringList() : QStringList{debug});
    }

    // A flood of unknown methods leaves one debug line a second at most.
    void unknownMethodsAreReportedOnceASecond()
    {
        TestSupport::MessageCapture capture;
        QElapsedTimer timer;
        timer.start();
        // Each request uses a different method name, so the limit has to go by time; suppressing
        // repeated texts would not be enough.
        for (int i = 0; i < 20; ++i) {
            RawClient client(m_port);
            client.send("BREW" + QByteArray::number(i) + " /rawLog HTTP/1.1\r\n\r\n");
            QVERIFY(client.waitFor("HTTP/1.1 501 Not Implemented\r\n"));
        }
        const int lines = capture.countContaining(QtDebugMsg, "unknown request method BREW");
        QVERIFY(lines >= 1);
        // One line per full second, plus the first: if the loop took 2300 ms, 2300 / 1000 + 1 = 3
        // lines are allowed.
        QVERIFY2(lines <= timer.elapsed() / 1000 + 1, qPrintable(QString::number(lines)));
        // Also proves that these requests caused no other message of any kind.
        QCOMPARE(capture.messages().size(), lines);
    }

    void handshake_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("status");
        const QByteArray key = QByteArray("Sec-WebSocket-Key: ") + rfcKey + "\r\n";
        const QByteArray host = "Host: 127.0.0.1:PORT\r\n";
        // This row spells out the full response head and has no Origin line: a client that sends
        // none is accepted.
        QTest::newRow("rfc sample key") << host + key
                                        << QByteArray("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                                                      "Connection: Upgrade\r\nSec-WebSocket-Accept: ")
                + rfcAccept + "\r\n\r\n";
        QTest::newRow("same origin") << host + "Origin: http://127.0.0.1:PORT\r\n" + key << QByteArray("HTTP/1.1 101 ");
        QTest::newRow("same origin, ipv6") << "Host: [::1]:PORT\r\nOrigin: http://[::1]:PORT\r\n" + key
                                           << QByteArray("HTTP/1.1 101 ");
        QTest::newRow("no key") << host << QByteArray("HTTP/1.1 400 ");
        QTest::newRow("short key") << host + "Sec-WebSocket-Key: abc\r\n" << QByteArray("HTTP/1.1 400 ");
        // Host and origin agree with each other, but the host is not the server's own. That check
        // comes first, so the answer is 421 and not 403.
        QTest::newRow("rebinding host and its own origin")
            << "Host: evil.example:PORT\r\nOrigin: http://evil.example:PORT\r\n" + key << QByteArray("HTTP/1.1 421 ");
        QTest::newRow("other site") << host + "Origin: http://evil.example\r\n" + key << QByteArray("HTTP/1.1 403 ");
        QTest::newRow("foreign port") << host + "Origin: http://127.0.0.1:9999\r\n" + key << QByteArray("HTTP/1.1 403 ");
        // An http origin without a port means port 80, which is not the server's.
        QTest::newRow("default port") << host + "Origin: http://127.0.0.1\r\n" + key << QByteArray("HTTP/1.1 403 ");
        QTest::newRow("other scheme") << host + "Origin: https://127.0.0.1:PORT\r\n" + key << QByteArray("HTTP/1.1 403 ");
        // Both names lead to this server, yet the origin must equal the Host line as written, so
        // the mix is refused.
        QTest::newRow("other name of this machine") << host + "Origin: http://localhost:PORT\r\n" + key
                                                    << QByteArray("HTTP/1.1 403 ");
        QTest::newRow("null origin") << host + "Origin: null\r\n" + key << QByteArray("HTTP/1.1 403 ");
    }
    void handshake()
    {
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, status);
        const QByteArray port = QByteArray::number(m_port);
        headers.replace("PORT", port);
        TestSupport::MessageCapture capture;
        RawClient client(m_port);
        client.send("GET /logData HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n" + headers + "\r\n");
        const bool accepted = status.startsWith("HTTP/1.1 101");
        QVERIFY(client.waitFor(status));
        QCOMPARE(client.received().startsWith(status), true);
        // The count goes up only for an accepted handshake. A refused one returns at once with 0,
        // as its answer has already arrived.
        QCOMPARE(waitForClients(QStringLiteral("/logData"), accepted ? 1 : 0), true);
        if (!accepted)
            QTRY_VERIFY(client.isClosed());
        QCOMPARE(capture.messages().size(), 0);
    }

    // The exact bytes of a pushed line on a raw upgraded connection.
    void frameOnTheWire()
    {
        RawClient client(m_port);
        client.send("GET /logData HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\nSec-WebSocket-Key: " + rfcKey
                    + "\r\n\r\n");
        QVERIFY(client.waitFor("\r\n\r\n"));
        // Skips the four bytes that end the head; everything from here on is frame data.
        const int headEnd = client.received().indexOf("\r\n\r\n") + 4;
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        // The tag with its blank is 5 characters and the filler 121, together 126 bytes: the
        // shortest payload that needs the two-byte length form, 7e followed by 007e.
        const QString line = QStringLiteral("(DD) ") + QString(121, QLatin1Char('q'));
        m_server->pushLogLine(line);
        QVERIFY(client.waitFor(line.toUtf8()));
        QCOMPARE(client.received().mid(headEnd), QByteArray::fromHex("817e007e") + line.toUtf8());

        // The viewer's close frame is answered with one and the connection ends.
        client.send(QByteArray::fromHex("8880") + QByteArray(4, '\0'));
        // Returns as soon as the server has closed; the 5 s are only an upper limit.
        client.collect(5000);
        QVERIFY(client.isClosed());
        // The client's close frame carried the mask bit and a four-byte mask; the server's reply
        // is unmasked and empty, so it is two bytes long.
        QCOMPARE(client.received().right(2), QByteArray::fromHex("8800"));
        QCOMPARE(m_server->clientCount(QStringLiteral("/logData")), 0);
    }

    void rawLogStreamsEscapedLines()
    {
        RawClient client(m_port);
        client.send(rawLogRequest());
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        // One line with all the characters that need escaping in the page: both angle brackets,
        // the ampersand and the quotation mark.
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
        // -N turns off curl's output buffering; without it the lines could sit in curl while the
        // loop below waits for them. -s keeps its progress display quiet.
        curl.start(QStringLiteral("curl"), {"-N", "-s", QStringLiteral("http://127.0.0.1:%1/rawLog").arg(m_port)});
        QVERIFY(curl.waitForStarted());
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        TestSupport::TempEnvironment env;
        startFileLog();
        setLogWebServer(m_server.get());
        // A failing check returns from the function early, so the detaching is left to a guard.
        // Being declared after env, it runs first: the server pointer is cleared and the file log
        // stopped while the temporary environment still exists.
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
        // The response has no end, so curl would not exit by itself. The server must then notice
        // that the viewer has gone.
        curl.kill();
        curl.waitForFinished();
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 0));
    }

    void webSocketViewers()
    {
        TestSupport::MessageCapture capture;
        Viewer first(m_port);
        // This viewer names the server itself as its origin, as a browser would for the server's
        // own page; the first one gives none. Both kinds must be admitted.
        Viewer second(m_port, QStringLiteral("http://127.0.0.1:%1").arg(m_port));
        QVERIFY(waitForClients(QStringLiteral("/logData"), 2));

        // One line for each of the three length forms of a frame header, then one that is not
        // plain ASCII.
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
        // The line pushed after the close must not have reached the first viewer.
        QCOMPARE(first.messages.size(), lines.size());

        // Dropped without a close frame: the same.
        second.socket().abort();
        QVERIFY(waitForClients(QStringLiteral("/logData"), 0));
        m_server->pushLogLine(QStringLiteral("(DD) nobody"));
        QTest::qWait(100);
        QCOMPARE(capture.count(QtWarningMsg), 0);
    }

    // The ninth viewer, of either kind, is turned away; a place that frees up
    // is taken again.
    void viewerLimit()
    {
        QCOMPARE(m_server->maxViewers(), 8);
        // Held by pointer because the sockets inside cannot be copied or moved when the vector
        // grows.
        std::vector<std::unique_ptr<Viewer>> viewers;
        std::vector<std::unique_ptr<RawClient>> raws;
        // Four of each kind reach the limit of 8 only if WebSocket and rawLog viewers are counted
        // together.
        for (int i = 0; i < 4; ++i) {
            viewers.push_back(std::make_unique<Viewer>(m_port));
            raws.push_back(std::make_unique<RawClient>(m_port));
            raws.back()->send(rawLogRequest());
        }
        QVERIFY(waitForClients(QStringLiteral("/logData"), 4));
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 4));

        RawClient ninth(m_port);
        ninth.send(rawLogRequest());
        QVERIFY(ninth.waitFor("HTTP/1.1 503 Service Unavailable\r\n"));
        QTRY_VERIFY(ninth.isClosed());
        // A WebSocket viewer has no page to show a refusal in, so the test looks at the socket
        // going down and at the unchanged count.
        Viewer refused(m_port);
        QTRY_COMPARE_WITH_TIMEOUT(refused.socket().state(), QAbstractSocket::UnconnectedState, 5000);
        QCOMPARE(m_server->clientCount(QStringLiteral("/logData")), 4);

        // Frees one of the eight places. The wait for 3 below makes sure that the server has
        // noticed before the next viewer asks.
        viewers.front()->socket().close();
        QVERIFY(waitForClients(QStringLiteral("/logData"), 3));
        Viewer admitted(m_port);
        QVERIFY(waitForClients(QStringLiteral("/logData"), 4));
        m_server->pushLogLine(QStringLiteral("(DD) to all eight"));
        QTRY_COMPARE_WITH_TIMEOUT(admitted.messages, QStringList{"(DD) to all eight"}, 5000);
        for (auto &raw : raws)
            QVERIFY(raw->waitFor("<p>(DD) to all eight</p>"));
    }

    // A viewer that stops reading is dropped once its unsent lines pass its
    // share; the one that reads gets every line.
    void stalledViewerIsDropped()
    {
        TestSupport::MessageCapture capture;
        Viewer reader(m_port);
        // A bare socket is used since RawClient and Viewer take in data by themselves.
        QTcpSocket stalled;
        // A small window, so the lines pile up in the server rather than in the system.
        stalled.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        stalled.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(stalled.waitForConnected(5000));
        stalled.write("GET /logData HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                      + "\r\nSec-WebSocket-Key: " + rfcKey + "\r\n\r\n");
        stalled.flush();
        QVERIFY(waitForClients(QStringLiteral("/logData"), 2));
        // From here on the stalled client reads nothing: its socket is left alone.
        stalled.setReadBufferSize(1);

        const QString line = QStringLiteral("(DD) ") + QString(16 * 1024, QLatin1Char('s'));
        const int perRound = 64; // 1 MiB
        int sent = 0;
        QElapsedTimer timer;
        timer.start();
        // The size at which the server drops a viewer is not fixed in the test: it pushes a round
        // at a time until the count falls, with 60 s as the limit.
        while (m_server->clientCount(QStringLiteral("/logData")) == 2 && timer.elapsed() < 60000) {
            for (int i = 0; i < perRound; ++i)
                m_server->pushLogLine(line);
            sent += perRound;
            // The reader has to catch up after each round. That keeps its own backlog small, so
            // that only the stalled client can pass its share, and it gives the event loop time to
            // write.
            QTRY_COMPARE_WITH_TIMEOUT(reader.messages.size(), sent, 20000);
        }
        QCOMPARE(m_server->clientCount(QStringLiteral("/logData")), 1);
        // Well before its share of the whole budget could be passed many times over.
        QVERIFY2(sent * line.size() < 64 * 1024 * 1024, qPrintable(QString::number(sent)));

        m_server->pushLogLine(QStringLiteral("(DD) after the drop"));
        QTRY_COMPARE_WITH_TIMEOUT(reader.messages.size(), sent + 1, 5000);
        QCOMPARE(reader.messages.last(), QStringLiteral("(DD) after the drop"));
        QCOMPARE(capture.count(QtWarningMsg) + capture.count(QtCriticalMsg), 0);
    }

    // A connection that never finishes its request is closed; a viewer is not.
    void idleConnectionIsClosed()
    {
        // Shortened before the clients connect, so that the new value applies to them from the
        // start.
        m_server->setRequestTimeout(500);
        RawClient idle(m_port);
        RawClient partial(m_port);
        // The head breaks off inside the Host line, so this client has sent something but no
        // complete request; it must time out like the silent one.
        partial.send("GET /rawLog HTTP/1.1\r\nHost: 127.0.0.1:");
        RawClient viewer(m_port);
        viewer.send(rawLogRequest());
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        QCOMPARE(m_server->connectionCount(), 3);

        QTRY_VERIFY_WITH_TIMEOUT(idle.isClosed() && partial.isClosed(), 10000);
        // The silent client is closed without any response bytes.
        QCOMPARE(idle.collect(0), QByteArray());
        // Longer than the 500 ms limit, so a viewer that was still subject to it would be gone by
        // the next check.
        QTest::qWait(600);
        QVERIFY(!viewer.isClosed());
        QCOMPARE(m_server->connectionCount(), 1);
        m_server->pushLogLine(QStringLiteral("(DD) still here"));
        QVERIFY(viewer.waitFor("<p>(DD) still here</p>"));
    }

    // Beyond the open connections allowed, a new one waits in the system's
    // queue until a place frees up; then it is served.
    void connectionLimit()
    {
        std::vector<std::unique_ptr<RawClient>> idle;
        for (int i = 0; i < FerloHttpServer::maxConnections; ++i)
            idle.push_back(std::make_unique<RawClient>(m_port));
        // The clients are connected as soon as the system says so; the server takes them one by
        // one, so its own count needs a wait.
        QTRY_COMPARE(m_server->connectionCount(), FerloHttpServer::maxConnections);

        RawClient waiting(m_port); // the system completes the connection; the server takes it later
        waiting.send("GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n\r\n");
        // Half a second of silence, although a complete request was sent: the server has not yet
        // taken this connection.
        QCOMPARE(waiting.collect(500), QByteArray());
        QCOMPARE(m_server->connectionCount(), FerloHttpServer::maxConnections);

        // Frees a place abruptly, without any request having been made. The request sent earlier
        // must now be answered without being sent again.
        idle.front()->socket().abort();
        QVERIFY(waiting.waitFor("HTTP/1.1 200 Ok\r\n"));
    }

    void destroyedWithClients()
    {
        Viewer viewer(m_port);
        RawClient raw(m_port);
        raw.send(rawLogRequest());
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));
        m_server->pushLogLine(QStringLiteral("(DD) queued, never sent"));
        // No event loop runs between the push and this line, so the server is destroyed with data
        // still to send and both connections open. cleanup() later resets an empty pointer, which
        // does nothing.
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
        raw.send(rawLogRequest());
        QVERIFY(waitForClients(QStringLiteral("/logData"), 1));
        QVERIFY(waitForClients(QStringLiteral("/rawLog"), 1));

        constexpr int threads = 8;
        constexpr int perThread = 250;
        {
            // Empties the buffer first, so that earlier test output still goes to the real
            // standard output and not to /dev/null.
            std::fflush(stdout);
            const int savedOut = dup(STDOUT_FILENO);
            std::FILE *null = std::fopen("/dev/null", "w");
            dup2(fileno(null), STDOUT_FILENO);
            // Only the extra handle is closed; the copy made by dup2() stays in place as standard
            // output.
            std::fclose(null);

            startFileLog();
            // From here on each logged line goes both to the session's file and to the viewers.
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
            // Wait first, join second: joining at once would block the thread that delivers the
            // lines. The target is 8 * 250 = 2000 messages.
            while (viewer.messages.size() < threads * perThread && timer.elapsed() < 30000)
                QTest::qWait(10);
            for (auto &worker : workers)
                worker.join();
            stopFileLog();

            // Pushes what is still buffered out to /dev/null before the saved descriptor is put
            // back; otherwise it would show up in the test's output.
            std::fflush(stdout);
            dup2(savedOut, STDOUT_FILENO);
            close(savedOut);
        }

        // The checks start only after standard output is restored. A failing one returns from the
        // function, which inside the block above would skip the restoring and lose the report.
        QCOMPARE(viewer.messages.size(), threads * perThread);
        // Each thread's lines arrive in order.
        QVector<int> next(threads, 0);
        // The order between threads is open, but each thread's own numbers must run from 0 without
        // gaps or repeats, so one counter per thread is enough.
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
        // The word occurs once in each message, so its count is the number of lines that reached
        // the file.
        QCOMPARE(content.count("thread "), threads * perThread);
        setLogWebServer(nullptr);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestLogServer)
#include "tst_logserver.moc"
