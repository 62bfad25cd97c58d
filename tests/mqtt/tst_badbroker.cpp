// QMqttSocket and QMqttReply against a scripted broker that misbehaves on purpose.
#include "mqtt/qmqttaccessmanager.h"
#include "mqtt/qmqttcodec.h"
#include "mqtt/qmqttreply.h"
#include "mqtt/qmqttsocket.h"

#include "support/messagecapture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

using TestSupport::MessageCapture;

namespace {

// Blanks are removed from a copy of the text, so packets can be written byte by byte: "20 02 00
// 00" yields the four bytes 0x20, 0x02, 0x00 and 0x00.
QByteArray brokerHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A TCP server that reads MQTT packets and answers each with scripted bytes.
class ScriptedBroker : public QObject
{
public:
    // The answer to a packet (empty: none).
    std::function<QByteArray(const QMqttPacket &)> script;
    // Holds the packets of all connections in order of arrival and is not cleared on a reconnect,
    // so a count taken after a retry includes the packets of the earlier connection.
    QList<QMqttPacket> received;
    // Counts accepted connections, so a value of 2 or more tells a test that the client has
    // dropped its first attempt and tried again.
    int connections = 0;
    // The connection accepted last. It stays set after a disconnect, because the socket object
    // lives on in UnconnectedState; it is null before the first connection or once the object is
    // deleted.
    QPointer<QTcpSocket> client;
    // A broker must close the connection on DISCONNECT; some keep it open.
    bool closesOnDisconnect = true;

    ScriptedBroker()
    {
        // No port is given, so the system picks a free one and url() reads it back from the
        // server. Several brokers can therefore run at the same time without a clash.
        server.listen(QHostAddress::LocalHost);
        connect(&server, &QTcpServer::newConnection, this, [this]() {
            // One newConnection signal may stand for several waiting connections, so the queue is
            // emptied each time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++connections;
                client = socket;
                connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { read(socket); });
            }
        });
    }

    QUrl url() const { return QUrl(QString("mqtt://127.0.0.1:%1").arg(server.serverPort())); }

    // Writes unasked, outside the script, to the latest connection. Before a client has connected
    // this does nothing, so tests wait for the connection first.
    void send(const QByteArray &bytes)
    {
        if (client)
            client->write(bytes);
    }

    // Sends bytes in pieces, one every intervalMs, as a slow link would;
    // with stopAfter >= 0 only that many pieces go out and the rest never comes.
    void trickle(const QByteArray &bytes, int pieces, int intervalMs, int stopAfter = -1)
    {
        // Rounded up, so that the given number of pieces covers all bytes: 10 bytes in 4 pieces
        // give a size of 3 and go out as 3, 3, 3 and 1. Rounding down would lose the tail.
        const int pieceSize = (bytes.size() + pieces - 1) / pieces;
        auto *timer = new QTimer(this);
        // The counter must outlive this call, since the first tick comes after trickle() has
        // returned. The lambda is not mutable, so it counts through the shared pointer rather than
        // in a copy of its own.
        auto sent = std::make_shared<int>(0);
        connect(timer, &QTimer::timeout, this, [this, timer, bytes, pieceSize, pieces, stopAfter, sent]() {
            // Checked before the write, so stopAfter = 20 lets exactly 20 pieces out and the next
            // tick ends the timer. The default of -1 never matches, as the counter starts at 0 and
            // only grows.
            if (*sent == pieces || *sent == stopAfter || !client) {
                timer->deleteLater();
                return;
            }
            // For the last pieces mid() returns whatever is left, which may be less than a full
            // piece or nothing.
            client->write(bytes.mid(*sent * pieceSize, pieceSize));
            ++*sent;
        });
        // The first piece leaves one interval from now, not at once. A script that starts a
        // trickle and then returns an answer thus gets the answer onto the wire first.
        timer->start(intervalMs);
    }

    int count(quint8 type) const
    {
        return int(std::count_if(received.begin(), received.end(),
                                 [type](const QMqttPacket &p) { return p.type() == type; }));
    }

    // Returns copies in order of arrival. Tests use the position to tell the first SUBSCRIBE or
    // UNSUBSCRIBE from later ones.
    QList<QMqttPacket> of(quint8 type) const
    {
        QList<QMqttPacket> result;
        for (const QMqttPacket &p : received)
            if (p.type() == type)
                result << p;
        return result;
    }

private:
    void read(QTcpSocket *socket)
    {
        QMqttPacket packet;
        // One readyRead may bring several packets, so packets are taken until the reader has no
        // complete one left; the rest waits for the next readyRead.
        while (reader.take(socket, &packet) == QMqttPacketReader::Complete) {
            received << packet;
            // DISCONNECT is already recorded here, so tests can count it, but it is not passed to
            // the script. Reading stops with it, as it is the last packet a client sends.
            if (packet.type() == MqttDisconnect) {
                if (closesOnDisconnect)
                    socket->disconnectFromHost();
                return;
            }
            if (script) {
                // The answer goes to the socket the packet came from, not to client, which may
                // already be a newer connection.
                const QByteArray answer = script(packet);
                if (!answer.isEmpty())
                    socket->write(answer);
            }
        }
    }

    QTcpServer server;
    QMqttPacketReader reader;
};

// A CONNACK with a body of two bytes: the acknowledge flags, then return code 0 for accepted. The
// faulty variants in the tests change the length or the code.
const QByteArray connAckOk = brokerHex("20 02 00 00");

// A socket on a broker that accepts it, with spies on what the socket
// reports; open() connects and waits for it.
struct ConnectedSocket
{
    // The order of these members matters. The spies take the address of socket, so it must be
    // constructed before them, and the tests unpack all five by position with a structured
    // binding. A member added or moved here has to be followed in each of those bindings.
    ScriptedBroker broker;
    QMqttSocket socket;
    QSignalSpy connected{&socket, &QMqttSocket::connected};
    QSignalSpy disconnected{&socket, &QMqttSocket::disconnected};
    QSignalSpy messages{&socket, &QMqttSocket::recvMessage};

    ConnectedSocket()
    {
        // Only CONNECT is answered; anything else stays without a reply. A test that needs more
        // replaces the script before it calls open().
        broker.script = [](const QMqttPacket &p) { return p.type() == MqttConnect ? connAckOk : QByteArray(); };
    }
    // Returns false if the connection is not accepted within 10 s. It waits for a count of exactly
    // 1, so it serves the first connect only; tests wait for a reconnect with a count of 2.
    bool open()
    {
        socket.open(broker.url());
        return QTest::qWaitFor([this] { return connected.count() == 1; }, 10000);
    }
};

} // namespace

// Each test sets up its own broker and client, so no state passes from one to the next. Both ends
// run on the test's thread and need its event loop, which is why the tests wait with qWait and the
// QTRY macros: a blocking wait would halt the broker as well.
class TestMqttBadBroker : public QObject
{
    Q_OBJECT

private slots:
    void longConnAckIsIgnoredAndBounded()
    {
        MessageCapture capture;
        ScriptedBroker broker;
        // The length byte says 3 and three bytes follow, so the packet is complete and the stream
        // stays in step; it is only one byte longer than a CONNACK may be.
        broker.script = [](const QMqttPacket &p) { return p.type() == MqttConnect ? brokerHex("20 03 00 00 00") : QByteArray(); };
        QMqttSocket socket;
        socket.setAnswerTimeout(800);
        QSignalSpy connected(&socket, &QMqttSocket::connected);
        socket.open(broker.url());
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttConnect), 1, 10000);
        // Long enough for the odd CONNACK to be read, yet well inside the 800 ms answer timeout.
        // The state checked next is thus that of the first attempt, still waiting.
        QTest::qWait(300);
        QCOMPARE(socket.state(), QAbstractSocket::ConnectingState);
        // The wait for a proper CONNACK is bounded: the socket gives up and tries again.
        QTRY_VERIFY_WITH_TIMEOUT(broker.connections >= 2, 15000);
        QVERIFY(capture.contains(QtWarningMsg, "MQTT: no answer from the broker in time, reconnecting"));
        // A CONNACK that is too long leads to a warning only, whereas one that is too short is
        // reported as critical in the next test.
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        QCOMPARE(connected.count(), 0);
        socket.close(true);
    }

    void shortConnAckClosesAtOnce()
    {
        MessageCapture capture;
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) { return p.type() == MqttConnect ? brokerHex("20 01 00") : QByteArray(); };
        QMqttSocket socket;
        socket.setAnswerTimeout(60000); // not what ends it
        QSignalSpy connected(&socket, &QMqttSocket::connected);
        socket.open(broker.url());
        // The second connection has to arrive within 15 s while the answer timeout is 60 s, so
        // only the protocol violation can have ended the first one.
        QTRY_VERIFY_WITH_TIMEOUT(broker.connections >= 2, 15000);
        QVERIFY(capture.contains(QtCriticalMsg,
                                 "MQTT: protocol violation (CONNACK has 1 of 2 bytes), closing the connection"));
        QCOMPARE(connected.count(), 0);
        socket.close(true);
    }

    // Packets whose fields do not fit, or a QoS 1/2 PUBLISH with identifier 0.
    void malformed_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("violation");
        QTest::newRow("no topic length") << brokerHex("30 01 00") << "PUBLISH has no topic length";
        // The topic length field takes 2 bytes and claims 5 more, so the topic would end at byte 7
        // of a body that has 3.
        QTest::newRow("topic past the body") << brokerHex("30 03 00 05 78") << "PUBLISH topic ends at byte 7 of 3";
        // Two length bytes and the topic "x" use up all 3 bytes of the body, leaving none for the
        // identifier that QoS 1 requires.
        QTest::newRow("QoS 1 without identifier") << brokerHex("32 03 00 01 78") << "PUBLISH of QoS 1 has no packet identifier";
        QTest::newRow("QoS 2 with half an identifier")
            << brokerHex("34 04 00 01 78 00") << "PUBLISH of QoS 2 has no packet identifier";
        // This packet has the right shape, with topic, identifier and a payload byte. Only the
        // identifier's value is wrong, since MQTT reserves 0.
        QTest::newRow("QoS 1 identifier 0") << brokerHex("32 06 00 01 78 00 00 61") << "PUBLISH of QoS 1 has packet identifier 0";
        QTest::newRow("QoS 2 identifier 0") << brokerHex("34 05 00 01 78 00 00") << "PUBLISH of QoS 2 has packet identifier 0";
        QTest::newRow("short UNSUBACK") << brokerHex("B0 01 00") << "UNSUBACK has no packet identifier";
        QTest::newRow("empty SUBACK") << brokerHex("90 00") << "SUBACK has no packet identifier";
    }

    // Qt Test looks for the rows of a test under its name plus "_data", so each of the two tests
    // forwards to the shared table. The table is a slot too, but its own "_data" ending keeps it
    // from being run as a test.
    void malformedPacketDropsTheConnection_data() { malformed_data(); }
    void malformedPacketDropsTheConnection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, violation);
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QVERIFY(session.open());
        // A good message behind the bad packet must not be taken from a stream out of step.
        broker.send(bytes + mqttPacketPublish("t", quint16(3), 1, false, false, "behind"));
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        // Exactly one report is expected: the message behind the bad packet must not be parsed and
        // raise a second one.
        QCOMPARE(capture.count(QtCriticalMsg,
                               QString("MQTT: protocol violation (%1), closing the connection").arg(violation)),
                 1);
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 15000); // back as after any drop
        QCOMPARE(messages.count(), 0);
        // The trailing message is a valid QoS 1 PUBLISH with identifier 3. Had it been taken, even
        // after the reconnect, a PUBACK would have shown up here.
        QCOMPARE(broker.count(MqttPubAck) + broker.count(MqttPubRec), 0);
        socket.close(true);
    }

    void malformedPacketEndsTheReply_data() { malformed_data(); }
    void malformedPacketEndsTheReply()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, violation);
        MessageCapture capture;
        ScriptedBroker broker;
        broker.script = [&](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            // SUBACK echoes the packet identifier, which is the first two bytes of the SUBSCRIBE
            // body, followed by one granted QoS; hence the length of 3. The bad packet sits
            // directly behind it, so the reply meets it only after its subscription has been
            // accepted.
            if (p.type() == MqttSubscribe)
                return brokerHex("90 03") + p.body.left(2) + brokerHex("02") + bytes;
            if (p.type() == MqttUnsubscribe)
                return brokerHex("B0 02") + p.body.left(2);
            return QByteArray();
        };
        QMqttAccessManager manager;
        QMqttRequest request(broker.url());
        request.setTimeout(5000);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::UnknownNetworkError);
        // An error leaves no data behind, so a caller cannot mistake part of a broken stream for a
        // result.
        QCOMPARE(reply->readAll(), QByteArray());
        QVERIFY(capture.contains(QtCriticalMsg, QString("MQTT: protocol violation (%1), closing the connection").arg(violation)));
        QCOMPARE(broker.count(MqttPubAck) + broker.count(MqttPubRec), 0);
        delete reply;
    }

    // A large retained archive on a slow link takes longer than the collection
    // timeout: it is still taken whole, and a packet that stops half-way is
    // given up after the stall limit.
    // On its own socket the reply finishes once the UNSUBACK is in, without
    // waiting for the broker to close, even from one that never does.
    void slowRetainedArchive_data()
    {
        QTest::addColumn<bool>("borrowed");
        // Number of pieces sent before the broker falls silent; -1 sends all 40.
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<bool>("keepsOpen");
        QTest::newRow("own socket") << false << -1 << false;
        QTest::newRow("own socket, broker keeps the connection") << false << -1 << true;
        QTest::newRow("borrowed socket") << true << -1 << false;
        QTest::newRow("stalls half-way") << false << 20 << false;
    }
    void slowRetainedArchive()
    {
        QFETCH(bool, borrowed);
        QFETCH(int, stopAfter);
        QFETCH(bool, keepsOpen);
        QByteArray archive(2 * 1024 * 1024, Qt::Uninitialized);
        // i * 31 repeats every 256 bytes, and the shifted part changes the pattern every 2048
        // bytes. A block lost or doubled in the middle therefore shows in the bytes that follow,
        // not only in the size.
        for (int i = 0; i < archive.size(); ++i)
            archive[i] = char((i * 31) ^ (i >> 11));
        MessageCapture capture;
        ScriptedBroker broker;
        broker.closesOnDisconnect = !keepsOpen;
        broker.script = [&](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            if (p.type() == MqttSubscribe) {
                // About 4 s for the whole packet, twice the collection timeout.
                broker.trickle(mqttPacketPublish("Project/1/Kpz", std::nullopt, 0, false, true, archive), 40, 100,
                               stopAfter);
                // The trickle above has only started its timer, so this SUBACK is sent ahead of
                // the first piece and does not land inside the PUBLISH.
                return brokerHex("90 03") + p.body.left(2) + brokerHex("02");
            }
            if (p.type() == MqttUnsubscribe)
                return brokerHex("B0 02") + p.body.left(2);
            return QByteArray();
        };
        QMqttSocket socket;
        QMqttAccessManager manager;
        QMqttRequest request(broker.url());
        request.setTopics({"Project/+/Kpz"});
        // Runs out about half-way through the transfer of some 4 s. The reply must not give up
        // then, as long as bytes keep coming.
        request.setTimeout(2000);
        // Ten times the 100 ms between pieces, so the steady trickle stays well below the limit,
        // while the row that stops after 20 pieces runs into it.
        request.setStallTimeout(1000);
        // Longer than this test may wait: only the reply's own close ends it.
        request.setAnswerTimeout(600000);
        // Without a socket of the caller's, the reply works on one of its own and closes it at the
        // end. With a borrowed one the connection is left open for the caller.
        if (borrowed)
            request.setSocket(&socket);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        if (stopAfter >= 0) {
            QCOMPARE(reply->error(), QMqttReply::UnknownNetworkError);
            QCOMPARE(reply->readAll(), QByteArray());
            // Matched by its beginning only, because the byte counts that follow depend on how
            // much had arrived when the transfer stopped.
            QCOMPARE(capture.countContaining(QtCriticalMsg, "close or at end on wait, readed "), 1);
            delete reply;
            return;
        }
        QCOMPARE(reply->error(), QMqttReply::NoError);
        const QByteArray data = reply->readAll();
        // The size is compared first because a wrong one prints as a plain number. The contents go
        // through QVERIFY, which does not try to print 2 MiB on a mismatch.
        QCOMPARE(data.size(), archive.size());
        QVERIFY(data == archive);
        QCOMPARE(broker.count(MqttUnsubscribe), 1);
        if (borrowed) {
            // A DISCONNECT would end the session that the owner of the socket still wants to use,
            // so none may be sent here.
            QCOMPARE(broker.count(MqttDisconnect), 0);
            QCOMPARE(socket.sslSocket()->state(), QAbstractSocket::ConnectedState);
        } else {
            // DISCONNECT went out before the reply closed its end.
            QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttDisconnect), 1, 10000);
            // In the row where the broker keeps the connection, this state can only come from the
            // client closing its end. The pointer is tested first because client is null once the
            // socket object is gone.
            QTRY_VERIFY_WITH_TIMEOUT(!broker.client || broker.client->state() == QAbstractSocket::UnconnectedState,
                                     10000);
        }
        delete reply;
    }

    void refusedLogin()
    {
        MessageCapture capture;
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) { return p.type() == MqttConnect ? brokerHex("20 02 00 05") : QByteArray(); };
        QMqttSocket socket;
        QSignalSpy connected(&socket, &QMqttSocket::connected);
        // The broker does not look at the credentials; the script refuses any CONNECT with code 5.
        // They are put into the URL by replacing the scheme part of its text.
        socket.open(QUrl(broker.url().toString().replace("mqtt://", "mqtt://user:wrong@")));
        QTRY_VERIFY_WITH_TIMEOUT(capture.contains(QtWarningMsg, "MQTT: the broker refused the connection, return code 5"),
                                 10000);
        // After a refusal the socket still reports that it is connecting. It has not been
        // connected, so connected() stays silent and publish() returns false.
        QCOMPARE(socket.state(), QAbstractSocket::ConnectingState);
        QCOMPARE(connected.count(), 0);
        QVERIFY(!socket.publish("a", "b"));
        socket.close(true);
    }

    void pingRespOfOneByteIsSkipped()
    {
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QVERIFY(session.open());
        // A PINGRESP with a body byte, a proper one, then a PUBLISH: the stream stays in step.
        broker.send(brokerHex("D0 01 00") + brokerHex("D0 00") + mqttPacketPublish("t", std::nullopt, 0, false, false, "after"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 10000);
        QCOMPARE(messages.first().at(1).toByteArray(), QByteArray("after"));
        // Only the proper PINGRESP is counted as an answer. The one with a body byte is skipped
        // over its full length, which is why the PUBLISH behind it is still read correctly.
        QCOMPARE(capture.countContaining(QtDebugMsg, "PingResp from broker"), 1);
        QVERIFY(socket.isConnected());
        socket.close(true);
    }

    // PINGREQs go out on the beats of their interval, and each is given a
    // whole interval for its answer however late it went out: here the
    // event loop is busy across the second beat, the second PINGREQ leaves
    // late and is never answered. Judged at the next beat, it would drop
    // the connection after a fraction of the interval.
    void unansweredPingJudgedAnIntervalAfterIt()
    {
        constexpr int interval = 2000;
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QElapsedTimer clock;
        clock.start();
        // The monotonic clock's reading, as the beats are reckoned on it.
        const auto now = [&clock] { return clock.msecsSinceReference() + clock.elapsed(); };
        QVector<qint64> pings;
        qint64 droppedAt = -1;
        broker.script = [&](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            if (p.type() == MqttPingReq) {
                pings << now();
                // Only the first PINGREQ gets its PINGRESP. The second, late one stays open and is
                // the one whose deadline is measured.
                return pings.size() == 1 ? brokerHex("D0 00") : QByteArray();
            }
            return QByteArray();
        };
        connect(&socket, &QMqttSocket::disconnected, this, [&] { droppedAt = now(); });
        socket.setPingInterval(interval);
        QVERIFY(session.open());
        QTRY_COMPARE_WITH_TIMEOUT(pings.size(), 1, 3 * 2 * interval);
        // On a beat, give or take the clocks' rounding.
        const qint64 offBeat = std::min(pings[0] % interval, interval - pings[0] % interval);
        QVERIFY2(offBeat < interval / 4, qPrintable(QString::number(pings[0] % interval)));
        // Busy from 0.8 to 1.4 intervals after the first PINGREQ.
        QTest::qWait(interval * 4 / 5);
        // msleep() blocks the thread without running the event loop, unlike the wait before it.
        // The loop is idle until 1600 ms and blocked until 2800 ms, so the beat due at about 2000
        // ms can only be served afterwards.
        QThread::msleep(interval * 3 / 5);
        QTRY_COMPARE_WITH_TIMEOUT(pings.size(), 2, 3 * interval);
        // Makes sure the test has set up what it is about: the second PINGREQ must be more than
        // 2400 ms behind the first. If it had left on its beat, the check of the deadline would
        // prove nothing.
        QVERIFY2(pings[1] - pings[0] > interval * 6 / 5, qPrintable(QString::number(pings[1] - pings[0])));
        QTRY_VERIFY_WITH_TIMEOUT(droppedAt >= 0, 3 * 2 * interval);
        const qint64 waited = droppedAt - pings[1];
        // The next beat comes at about 4000 ms, only some 1200 ms after a PINGREQ sent at 2800 ms.
        // A drop at that beat would fail the lower bound of 1800 ms; the upper bound keeps the
        // wait below two intervals.
        QVERIFY2(waited >= interval - interval / 10 && waited < 2 * interval, qPrintable(QString::number(waited)));
        QVERIFY(capture.contains(QtWarningMsg, "MQTT: no answer from the broker to PINGREQ, reconnecting"));
        socket.close(true);
    }

    void subAckCodes()
    {
        MessageCapture capture;
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            // Three codes answer the three topics in order, so the length is 2 + 3 = 5. Code 02
            // passes quietly, 80 gives the failure warning and 01 the one about an unexpected QoS;
            // neither warning costs the connection.
            if (p.type() == MqttSubscribe)
                return brokerHex("90 05") + p.body.left(2) + brokerHex("02 80 01");
            return QByteArray();
        };
        QMqttSocket socket;
        QSignalSpy connected(&socket, &QMqttSocket::connected);
        socket.open(broker.url());
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
        QVERIFY(socket.subscribe({"a", "b", "c"}));
        QTRY_COMPARE_WITH_TIMEOUT(capture.count(QtWarningMsg, "QoS Failure"), 1, 10000);
        QCOMPARE(capture.count(QtWarningMsg, "Unexpected QoS"), 1);
        QVERIFY(socket.isConnected());
        socket.close(true);
    }

    void stallMidPacket()
    {
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        socket.setStallTimeout(500);
        QVERIFY(session.open());
        // The header announces 10 bytes (0A) but only 3 follow, which are the numbers in the
        // message expected below. Nothing more is sent, so the stall timeout of 500 ms has to end
        // the wait.
        broker.send(brokerHex("30 0A 00 01 78"));
        QTRY_VERIFY_WITH_TIMEOUT(capture.contains(QtCriticalMsg, "close or at end on wait, readed 3 of 10"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        // And it comes back (after the first back-off step).
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 15000);
        socket.close(true);
    }

    void oversizedPacketIsRefused()
    {
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        socket.setMaximumPacketSize(1024);
        QVERIFY(session.open());
        // Four length bytes of seven bits each give the largest length MQTT can express. No body
        // is sent, so the limit of 1024 must act on the header alone, before waiting for data.
        broker.send(brokerHex("30 FF FF FF 7F")); // claims 256 MiB
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        QVERIFY(capture.contains(QtCriticalMsg, "invalid length"));
        socket.close(true);
    }

    void deliveriesAreAcknowledged()
    {
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QVERIFY(session.open());
        broker.send(mqttPacketPublish("q1", quint16(4), 1, false, false, "one"));
        broker.send(mqttPacketPublish("q2", quint16(5), 2, false, false, "two"));
        broker.send(mqttPacketPublish("q2", quint16(5), 2, true, false, "two")); // redelivery before PUBREL
        // Both QoS 2 deliveries are answered with PUBREC, the repeated one too, because the broker
        // may have missed the first answer. Only PUBREL releases the identifier, and PUBCOMP
        // confirms that.
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttPubRec), 2, 10000);
        broker.send(mqttPacketPubRel(5));
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttPubComp), 1, 10000);
        QCOMPARE(broker.of(MqttPubAck).first().body, brokerHex("00 04"));
        QCOMPARE(broker.of(MqttPubRec).first().body, brokerHex("00 05"));
        QCOMPARE(broker.of(MqttPubComp).first().body, brokerHex("00 05"));
        // One for QoS 1 and one for QoS 2: the redelivery carries identifier 5, which was still
        // open, and is not reported again.
        QCOMPARE(messages.count(), 2); // the QoS 2 message once
        socket.close(true);
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttDisconnect), 1, 10000);
    }

    void receiverMayDeleteTheSocket()
    {
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) { return p.type() == MqttConnect ? connAckOk : QByteArray(); };
        // QPointer turns null when the receiver below deletes the socket, which lets the test see
        // the deletion without touching the dead object.
        QPointer<QMqttSocket> socket = new QMqttSocket;
        int messages = 0;
        connect(socket, &QMqttSocket::recvMessage, this, [&]() {
            ++messages;
            // The socket dies inside its own signal. The code that emitted it must not touch a
            // member on return, nor go on to the second message it has already received.
            delete socket.data();
        });
        QSignalSpy connected(socket.data(), &QMqttSocket::connected);
        socket->open(broker.url());
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 10000);
        // Two messages in one read: the first one's receiver deletes the socket.
        broker.send(mqttPacketPublish("a", std::nullopt, 0, false, false, "1")
                    + mqttPacketPublish("a", std::nullopt, 0, false, false, "2"));
        QTRY_VERIFY_WITH_TIMEOUT(socket.isNull(), 10000);
        QCOMPARE(messages, 1);
    }

    // The stream is taken apart wherever the reads happen to cut it: many
    // packets in one read, one byte per read, a packet larger than one read.
    void streamCutAnywhere_data()
    {
        QTest::addColumn<QList<QByteArray>>("payloads");
        // Number of pieces: 1 sends the stream in a single write and -1 stands for one piece per
        // byte.
        QTest::addColumn<int>("pieces");
        QTest::addColumn<int>("intervalMs");
        QList<QByteArray> many;
        // Lengths differ from packet to packet, so the packet boundaries fall at uneven places:
        // number 41, for example, is repeated 1 + 41 % 40 = 2 times and gives "4141".
        for (int i = 0; i < 500; ++i)
            many << QByteArray::number(i).repeated(1 + i % 40);
        QTest::newRow("hundreds in one write") << many << 1 << 0;
        // With its topic the 200-byte payload makes a body of more than 127 bytes, which needs two
        // length bytes, so here a read also ends in the middle of the length field. The empty
        // payload checks that a message without content is still reported.
        QTest::newRow("one byte per read") << QList<QByteArray>{"a", QByteArray(200, 'b'), "", "d"} << -1 << 2;
        QByteArray large(300 * 1024, Qt::Uninitialized);
        for (int i = 0; i < large.size(); ++i)
            large[i] = char(i * 7 + (i >> 9));
        QTest::newRow("larger than one read") << QList<QByteArray>{"before", large, "after"} << 1 << 0;
        QTest::newRow("larger than one read, in pieces") << QList<QByteArray>{"before", large, "after"} << 9 << 20;
    }
    void streamCutAnywhere()
    {
        QFETCH(QList<QByteArray>, payloads);
        QFETCH(int, pieces);
        QFETCH(int, intervalMs);
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QVERIFY(session.open());
        QByteArray stream;
        for (int i = 0; i < payloads.size(); ++i) {
            // Topics change now and then, and a QoS 1 delivery carries an identifier.
            const QString topic = QString("t/%1").arg(i / 3);
            // Each fifth message (i = 4, 9, 14 and so on) goes out with QoS 1. Adding 1 to the
            // index keeps its identifier away from 0.
            stream += i % 5 == 4 ? mqttPacketPublish(topic, quint16(i + 1), 1, false, false, payloads.at(i))
                                 : mqttPacketPublish(topic, std::nullopt, 0, false, false, payloads.at(i));
        }
        if (pieces == 1)
            broker.send(stream);
        else
            broker.trickle(stream, pieces < 0 ? stream.size() : pieces, intervalMs);
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), payloads.size(), 30000);
        for (int i = 0; i < payloads.size(); ++i) {
            QCOMPARE(messages.at(i).at(0).toString(), QString("t/%1").arg(i / 3));
            // The payloads are compared inside QVERIFY2, which on a failure names the index of the
            // message instead of printing up to 300 KiB.
            QVERIFY2(messages.at(i).at(1).toByteArray() == payloads.at(i), qPrintable(QString::number(i)));
        }
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        QVERIFY(socket.isConnected());
        // Integer division matches the choice of QoS above: 500 messages give 100 PUBACKs, while
        // the rows with 3 or 4 messages contain no QoS 1 delivery and expect 0.
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttPubAck), payloads.size() / 5, 10000);
        socket.close(true);
    }

    // A connection that drops half-way through a packet leaves nothing of it
    // for the next connection, whose stream starts in step.
    void disconnectMidPacket()
    {
        MessageCapture capture;
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QVERIFY(session.open());
        const QByteArray whole = mqttPacketPublish("t", std::nullopt, 0, false, false, QByteArray(100, 'x'));
        // The whole packet has 105 bytes: 2 of header, 3 for the topic and 100 of payload. After
        // 40 of them 65 are missing, and a reader that kept its state would take the next
        // connection's CONNACK for part of these.
        broker.send(mqttPacketPublish("t", std::nullopt, 0, false, false, "first") + whole.left(40));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 10000);
        QTest::qWait(100); // the half packet is read
        broker.client->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(disconnected.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 2, 15000);
        broker.send(mqttPacketPublish("t", std::nullopt, 0, false, false, "second"));
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, 10000);
        QCOMPARE(messages.at(1).at(1).toByteArray(), QByteArray("second"));
        // A connection closed by the broker in the middle of a packet is an ordinary drop, not a
        // protocol violation, so nothing critical may be logged.
        QCOMPARE(capture.count(QtCriticalMsg), 0);
        socket.close(true);
    }

    // What the broker sent behind the UNSUBACK that ends a request on a
    // borrowed socket reaches the QMqttSocket that adopts the session.
    void bytesBehindABorrowedReplyAreAdopted()
    {
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            if (p.type() == MqttSubscribe)
                return brokerHex("90 03") + p.body.left(2) + brokerHex("02")
                    + mqttPacketPublish("Project/1/Kpz", std::nullopt, 0, false, true, "kpz");
            // The UNSUBACK ends the request, and the PUBLISH in the same write is likely to be
            // read along with it. Those bytes belong to the session, not to the reply, and must
            // not vanish with it.
            if (p.type() == MqttUnsubscribe)
                return brokerHex("B0 02") + p.body.left(2) + mqttPacketPublish("live/1", std::nullopt, 0, false, false, "behind");
            return QByteArray();
        };
        QMqttSocket socket;
        QMqttAccessManager manager;
        QMqttRequest request(broker.url());
        request.setSocket(&socket);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("kpz"));
        // The reply is gone before the socket is opened, so the bytes left over must be held
        // somewhere that outlives it.
        delete reply;
        // Set up before open(), so that a message handed over during the call itself is not
        // missed.
        QSignalSpy messages(&socket, &QMqttSocket::recvMessage);
        // No URL is passed, since the connection already exists. The session is taken over within
        // the call, which is why isConnected() is checked without waiting.
        socket.open();
        QVERIFY(socket.isConnected());
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, 10000);
        QCOMPARE(messages.first().at(0).toString(), QString("live/1"));
        QCOMPARE(messages.first().at(1).toByteArray(), QByteArray("behind"));
        socket.close(true);
    }

    void identifierSkipsZero()
    {
        ConnectedSocket session;
        auto &[broker, socket, connected, disconnected, messages] = session;
        QVERIFY(session.open());
        // One more request than there are valid identifiers. The numbers 1 to 65535 are used up by
        // the first 65535 calls, and the last call must wrap to 1, as MQTT does not allow 0.
        for (int i = 0; i < 65536; ++i)
            QVERIFY(socket.subscribe({"t"}));
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttSubscribe), 65536, 30000);
        const QList<QMqttPacket> subscribes = broker.of(MqttSubscribe);
        quint16 id = 0;
        mqttReadPacketId(subscribes.first().body, &id);
        QCOMPARE(int(id), 1);
        // Index 65534 is the 65535th SUBSCRIBE and carries the highest identifier; the one after
        // it is the wrapped one.
        mqttReadPacketId(subscribes.at(65534).body, &id);
        QCOMPARE(int(id), 65535);
        mqttReadPacketId(subscribes.last().body, &id);
        QCOMPARE(int(id), 1);
        socket.close(true);
    }

    void replyReportsBrokerFaults_data()
    {
        QTest::addColumn<QByteArray>("connAck");
        // Stays empty in the rows where the CONNACK already fails, because the reply does not get
        // as far as subscribing there.
        QTest::addColumn<QByteArray>("subAckCodes");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("warning");
        QTest::newRow("refused login") << brokerHex("20 02 00 05") << QByteArray() << int(QMqttReply::NotAuthorizedError)
                                       << QString();
        QTest::newRow("bad user name or password") << brokerHex("20 02 00 04") << QByteArray()
                                                   << int(QMqttReply::NotAuthorizedError) << QString();
        QTest::newRow("server unavailable") << brokerHex("20 02 00 03") << QByteArray()
                                            << int(QMqttReply::ConnectionRefusedError) << QString();
        QTest::newRow("subscription refused") << connAckOk << brokerHex("80") << int(QMqttReply::UnknownNetworkError)
                                              << QString("QoS Failure");
        QTest::newRow("short CONNACK") << brokerHex("20 01 00") << QByteArray() << int(QMqttReply::UnknownNetworkError)
                                       << QString();
    }
    void replyReportsBrokerFaults()
    {
        QFETCH(QByteArray, connAck);
        QFETCH(QByteArray, subAckCodes);
        QFETCH(int, error);
        QFETCH(QString, warning);
        MessageCapture capture;
        ScriptedBroker broker;
        broker.script = [&](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAck;
            // The length is worked out from the row: two identifier bytes plus one byte per code,
            // so the single code 80 gives 3.
            if (p.type() == MqttSubscribe)
                return mqttFixedHeader(MqttSubAck, quint64(2 + subAckCodes.size())) + p.body.left(2) + subAckCodes;
            return QByteArray();
        };
        QMqttAccessManager manager;
        QMqttRequest request(broker.url());
        request.setTimeout(5000);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(int(reply->error()), error);
        QCOMPARE(reply->readAll(), QByteArray());
        // Only the row with the refused subscription names a warning. It is also the one whose
        // connection had been accepted, so there the reply must take its leave with a DISCONNECT.
        if (!warning.isEmpty()) {
            QVERIFY(capture.contains(QtWarningMsg, warning));
            QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttDisconnect), 1, 10000);
        }
        delete reply;
    }

    void replyTakesFirstOfTwo()
    {
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            // SUBACK and both retained messages leave in one write, so the second is already on
            // its way when the first has given the reply its result.
            if (p.type() == MqttSubscribe)
                return brokerHex("90 03") + p.body.left(2) + brokerHex("02")
                    + mqttPacketPublish("Project/1/Kpz", std::nullopt, 0, false, true, "first")
                    + mqttPacketPublish("Project/2/Kpz", std::nullopt, 0, false, true, "second");
            if (p.type() == MqttUnsubscribe)
                return brokerHex("B0 02") + p.body.left(2);
            return QByteArray();
        };
        QMqttAccessManager manager;
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(QMqttRequest(broker.url()));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("first"));
        // Identifier 1, a topic of length 1, "#" (23) and requested QoS 2. value(0) gives an empty
        // packet if no SUBSCRIBE came, so the comparison fails instead of reading past the list.
        QCOMPARE(broker.of(MqttSubscribe).value(0).body, brokerHex("00 01 00 01 23 02")); // "#" when no topics
        // With two messages two UNSUBSCRIBEs go out, against one for the single message in
        // replyCompletesQos2. Each takes a fresh identifier, following the 1 of the SUBSCRIBE.
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttUnsubscribe), 2, 10000);
        QCOMPARE(broker.of(MqttUnsubscribe).at(0).body.left(2), brokerHex("00 02"));
        QCOMPARE(broker.of(MqttUnsubscribe).at(1).body.left(2), brokerHex("00 03"));
        QTRY_COMPARE_WITH_TIMEOUT(broker.count(MqttDisconnect), 1, 10000);
        delete reply;
    }

    void replyAnswerTimeout()
    {
        ScriptedBroker broker; // accepts the connection, never answers
        QMqttAccessManager manager;
        QMqttRequest request(broker.url());
        // The broker takes the TCP connection but has no script, so CONNECT stays unanswered and
        // this 700 ms limit must finish the reply.
        request.setAnswerTimeout(700);
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::TimeoutError);
        QVERIFY(reply->isFinished());
        delete reply;
    }

    void replyCompletesQos2()
    {
        ScriptedBroker broker;
        broker.script = [](const QMqttPacket &p) {
            if (p.type() == MqttConnect)
                return connAckOk;
            if (p.type() == MqttSubscribe)
                return brokerHex("90 03") + p.body.left(2) + brokerHex("02") + mqttPacketPublish("Project/1/Kpz", quint16(9), 2, false, true, "zip");
            // The broker continues the QoS 2 exchange only once PUBREC has come. The reply has to
            // stay long enough to answer this PUBREL with PUBCOMP for identifier 9.
            if (p.type() == MqttPubRec)
                return mqttPacketPubRel(9);
            if (p.type() == MqttUnsubscribe)
                return brokerHex("B0 02") + p.body.left(2);
            return QByteArray();
        };
        QMqttAccessManager manager;
        QMqttRequest request(broker.url());
        request.setTopics({"Project/+/Kpz"});
        QSignalSpy finished(&manager, &QMqttAccessManager::finished);
        QMqttReply *reply = manager.get(request);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QCOMPARE(reply->error(), QMqttReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("zip"));
        QCOMPARE(broker.of(MqttPubComp).value(0).body, brokerHex("00 09"));
        const QList<QMqttPacket> unsubscribes = broker.of(MqttUnsubscribe);
        // The PUBREC and PUBCOMP exchange must not set off a second UNSUBSCRIBE, nor use up an
        // identifier of the client's own: they carry the broker's 9, and the next own number is
        // still 2.
        QCOMPARE(unsubscribes.size(), 1);
        QCOMPARE(unsubscribes.first().body.left(2), brokerHex("00 02")); // SUBSCRIBE had 1
        delete reply;
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestMqttBadBroker)
#include "tst_badbroker.moc"
