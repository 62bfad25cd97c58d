// The transport clients and their handlers against real loopback sockets:
// start-up records, the refused first connection that ends in
// maxConnectionAttempts, the dropped connection retried after the delay,
// and the end of all retries after abortConnection.
#include "synchronizer/tcpclient.h"
#include "synchronizer/webclient.h"
#include "synchronizer/zlxclient.h"

#include "support/messagecapture.h"
#include "support/network.h"
#include "support/tempenvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace Quor::Ferlo::Synchronizer;
using TestSupport::MessageCapture;

namespace {

// The reconnect delay each client here is given. The session gives 2 s;
// what is checked (a retry only after the delay, none after an abort) holds
// for any length, and a shorter one spares seconds of waiting per case.
constexpr int sessionDelay = 1000;

// Whether a client connects within ms, with the event loop running (the
// client's retry timer lives on this thread).
bool connectionWithin(QTcpServer &server, int ms)
{
    QTest::qWait(ms);
    return server.hasPendingConnections() || server.waitForNewConnection(0);
}

// A port on the loopback address that nobody listens on.
quint16 closedPort()
{
    return TestSupport::freePort();
}

} // namespace

class TestClients : public QObject
{
    Q_OBJECT

private slots:
    void startupRecords_data()
    {
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind"); // 0 tcp, 1 zlx, 2 web
        QTest::addColumn<QVariantList>("args");
        QTest::newRow("tcp") << true << 0 << QVariantList{"127.0.0.1", 1883};
        QTest::newRow("tcp port 0") << false << 0 << QVariantList{"127.0.0.1", 0};
        QTest::newRow("tcp null address") << false << 0 << QVariantList{QString(), 1883};
        QTest::newRow("zlx file") << true << 1 << QVariantList{int(ZlxSrcType::FILE), "/x.kpz"};
        QTest::newRow("zlx empty location") << true << 1 << QVariantList{int(ZlxSrcType::EMBEDDED), QString("")};
        QTest::newRow("zlx null location") << false << 1 << QVariantList{int(ZlxSrcType::FILE), QString()};
        QTest::newRow("zlx unknown") << false << 1 << QVariantList{int(ZlxSrcType::UNKNOWN), "/x.kpz"};
        QTest::newRow("web") << true << 2 << QVariantList{"ws://127.0.0.1:1/"};
        QTest::newRow("web empty") << false << 2 << QVariantList{""};
    }
    void startupRecords()
    {
        QFETCH(bool, valid);
        QFETCH(int, kind);
        QFETCH(QVariantList, args);
        if (kind == 0) {
            TcpStartupPrms prms(QHostAddress(args.at(0).toString()), quint16(args.at(1).toUInt()), true);
            QCOMPARE(prms.isValid(), valid);
            prms.clear();
            QVERIFY(!prms.isValid());
            QVERIFY(prms.useProxy); // kept by clear
        } else if (kind == 1) {
            const QString location = args.at(1).isNull() ? QString() : args.at(1).toString();
            ZlxStartupPrms prms(ZlxSrcType::Enum(args.at(0).toInt()), location, "pw", true, 3);
            QCOMPARE(prms.isValid(), valid);
            prms.clear();
            QCOMPARE(prms.type, ZlxSrcType::UNKNOWN);
            QVERIFY(prms.location.isNull() && prms.password.isNull());
            QCOMPARE(prms.attempts, 1);
            QVERIFY(!prms.useProxy);
        } else {
            WebStartupPrms prms(QUrl(args.at(0).toString()), true);
            QCOMPARE(prms.isValid(), valid);
            prms.clear();
            QVERIFY(!prms.isValid());
            QVERIFY(prms.useProxy);
        }
    }

    void invalidRecordsAreIgnored()
    {
        TcpClient tcp(nullptr, sessionDelay);
        tcp.connectTo(QHostAddress::LocalHost, 0, false);
        tcp.connectTo(QHostAddress(), 1883, false);
        QCOMPARE(tcp.state(), ClientBase::Stopped);
        QCOMPARE(tcp.device()->state(), QAbstractSocket::UnconnectedState);

        ZlxClient zlx(nullptr, sessionDelay);
        zlx.connectTo(ZlxSrcType::UNKNOWN, "/x.kpz", QString(), 1, false);
        zlx.connectTo(ZlxSrcType::FILE, QString(), QString(), 1, false);
        QCOMPARE(zlx.state(), ClientBase::Stopped);
        QCOMPARE(zlx.device()->state(), QAbstractService::StoppedState);
    }

    void refusedFirstConnectionEndsAttempts()
    {
        MessageCapture capture;
        TcpClient client(nullptr, sessionDelay);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        QSignalSpy done(&client, &ClientBase::deviceDone);
        client.connectTo(QHostAddress::LocalHost, closedPort(), false);
        QCOMPARE(client.state(), ClientBase::Started);
        QVERIFY(attempts.wait(10000));
        QCOMPARE(client.connectingCount(), 1);
        QCOMPARE(client.connectedCount(), 0);
        // No retry follows.
        QTest::qWait(sessionDelay + 700);
        QCOMPARE(attempts.count(), 1);
        QCOMPARE(client.connectingCount(), 1);
        QCOMPARE(done.count(), 0);
        QVERIFY(capture.countContaining(QtDebugMsg, "QASS \"ConnectingState\" \"QTcpSocket peer: ") >= 1);
        QVERIFY(capture.countContaining(QtDebugMsg, "QASS \"ConnectionRefusedError\"") >= 1);
        QVERIFY(capture.countContaining(QtDebugMsg, "QASS \"UnconnectedState\"") >= 1);
    }

    void droppedConnectionIsRetried()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClient client(nullptr, sessionDelay);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        QSignalSpy done(&client, &ClientBase::deviceDone);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        client.connectTo(QHostAddress::LocalHost, server.serverPort(), false);
        QVERIFY(server.waitForNewConnection(10000));
        QVERIFY(init.count() == 1 || init.wait(10000));

        // The peer drops the connection: a new attempt follows after the delay.
        QElapsedTimer elapsed;
        QTcpSocket *peer = server.nextPendingConnection();
        peer->close();
        elapsed.start();
        QVERIFY(done.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections() || server.waitForNewConnection(50), 15000);
        QVERIFY2(elapsed.elapsed() >= sessionDelay * 9 / 10, qPrintable(QString::number(elapsed.elapsed())));
        QTRY_COMPARE_WITH_TIMEOUT(init.count(), 2, 10000);
        QCOMPARE(client.connectedCount(), 2);

        // Lost again with nobody listening: retried after every failure.
        delete server.nextPendingConnection();
        server.close();
        const int connecting = client.connectingCount();
        QTRY_VERIFY_WITH_TIMEOUT(client.connectingCount() >= connecting + 2, 20000);
        QCOMPARE(attempts.count(), 0);
    }

    void abortEndsRetries()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClient client(nullptr, sessionDelay);
        QSignalSpy init(&client, &ClientBase::deviceInit);
        QSignalSpy done(&client, &ClientBase::deviceDone);
        client.connectTo(QHostAddress::LocalHost, server.serverPort(), false);
        QVERIFY(server.waitForNewConnection(10000));
        QVERIFY(init.count() == 1 || init.wait(10000));

        // Aborted while up.
        client.abortConnection();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QCOMPARE(client.reconnectInterval(), qint64(0));
        delete server.nextPendingConnection();
        QVERIFY(!connectionWithin(server, sessionDelay + 700));
        QCOMPARE(init.count(), 1);
    }

    void abortCancelsAScheduledRetry()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClient client(nullptr, sessionDelay);
        QSignalSpy done(&client, &ClientBase::deviceDone);
        client.connectTo(QHostAddress::LocalHost, server.serverPort(), false);
        QVERIFY(server.waitForNewConnection(10000));
        QTRY_COMPARE_WITH_TIMEOUT(client.connectedCount(), 1, 10000);
        server.nextPendingConnection()->close();
        QVERIFY(done.wait(10000));
        // A retry is scheduled now; the abort must end it too.
        client.abortConnection();
        QVERIFY(!connectionWithin(server, sessionDelay + 700));
        QCOMPARE(client.connectingCount(), 1);
    }

    void secondConnectToIsIgnored()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClient client(nullptr, sessionDelay);
        client.connectTo(QHostAddress::LocalHost, server.serverPort(), false);
        QVERIFY(server.waitForNewConnection(10000));
        client.connectTo(QHostAddress::LocalHost, closedPort(), false);
        QCOMPARE(client.startupPrms().port, server.serverPort());
    }

    void handlerOfAStoppedClientOnlyLogs()
    {
        MessageCapture capture;
        TcpClient client(nullptr, sessionDelay);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        // Not through connectTo: the client stays Stopped.
        client.device()->connectToHost(QHostAddress::LocalHost, closedPort());
        QTRY_VERIFY_WITH_TIMEOUT(capture.countContaining(QtDebugMsg, "QASS \"UnconnectedState\"") >= 1, 10000);
        QCOMPARE(attempts.count(), 0);
        QCOMPARE(client.connectingCount(), 1); // counted all the same
    }

    void destroyingAClient()
    {
        // Never started: nothing is closed, nothing signalled.
        auto *idle = new TcpClient(nullptr, sessionDelay);
        QSignalSpy idleDone(idle, &ClientBase::deviceDone);
        delete idle;
        QCOMPARE(idleDone.count(), 0);

        // Started: closed as part of the destruction, without a retry.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        auto *client = new TcpClient(nullptr, sessionDelay);
        client->connectTo(QHostAddress::LocalHost, server.serverPort(), false);
        QVERIFY(server.waitForNewConnection(10000));
        QTRY_COMPARE_WITH_TIMEOUT(client->connectedCount(), 1, 10000);
        delete client;
        delete server.nextPendingConnection();
        QVERIFY(!connectionWithin(server, sessionDelay + 700));
    }

    void descriptions()
    {
        WebClient web(nullptr, sessionDelay);
        QCOMPARE(web.description(true), QStringLiteral("QWebSocket: any source"));
        web.connectTo(QUrl("ws://127.0.0.1:1/path"));
        QCOMPARE(web.description(true), QStringLiteral("QWebSocket: any source"));
        QCOMPARE(web.description(false), QStringLiteral("QWebSocket requestUrl: ws://127.0.0.1:1/path"));

        // Descriptions go to the log: no login in them.
        web.connectTo(QUrl("ws://operator:s3cret@127.0.0.1:1/path"));
        QCOMPARE(web.description(false), QStringLiteral("QWebSocket requestUrl: ws://127.0.0.1:1/path"));

        ZlxClient zlx(nullptr, 0);
        QCOMPARE(zlx.description(true), QStringLiteral("QZlxService: undefined source; UNKNOWN"));
        zlx.connectTo(ZlxSrcType::BROKER, "mqtt://operator:s3cret@127.0.0.1:1", "s3cret", 1, false);
        QVERIFY2(!zlx.description(false).contains("s3cret"), qPrintable(zlx.description(false)));
        QVERIFY2(!zlx.description(true).contains("s3cret"), qPrintable(zlx.description(true)));

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpClient tcp(nullptr, 0);
        tcp.connectTo(QHostAddress::LocalHost, server.serverPort(), false);
        QTRY_COMPARE_WITH_TIMEOUT(tcp.connectedCount(), 1, 10000);
        QCOMPARE(tcp.description(false), QStringLiteral("QTcpSocket peer: 127.0.0.1:%1").arg(server.serverPort()));
        QCOMPARE(tcp.description(true),
                 QStringLiteral("QTcpSocket local: 127.0.0.1:%1").arg(tcp.device()->localPort()));
    }

    void zeroDelayNeverRetries()
    {
        TcpClient client(nullptr, 0);
        QSignalSpy attempts(&client, &ClientBase::maxConnectionAttempts);
        client.connectTo(QHostAddress::LocalHost, closedPort(), false);
        QTRY_COMPARE_WITH_TIMEOUT(client.device()->state(), QAbstractSocket::UnconnectedState, 10000);
        QTest::qWait(200);
        QCOMPARE(attempts.count(), 0);
        QVERIFY(!client.hasReconnectInterval());
        client.setReconnectInterval(2000);
        QVERIFY(client.hasReconnectInterval());
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestClients)
#include "tst_clients.moc"
