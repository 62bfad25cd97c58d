/*
 * Checks the MQTT encoding functions and the packet reader against packets spelled out byte by
 * byte. Qt Test calls each _data() slot first and then runs the matching test once per row.
 * Building and reading meet in remainingLength(), where a header that was just encoded goes back
 * through the reader; the other slots compare built packets, decode fixed bytes or probe the size
 * limits. Each slot builds its own data, so their order does not matter.
 */
#include "mqtt/qmqttcodec.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace

class TestMqttCodec : public QObject
{
    Q_OBJECT

private slots:
    void remainingLength_data()
    {
        QTest::addColumn<quint64>("length");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("0") << quint64(0) << hex("00");
        QTest::newRow("127") << quint64(127) << hex("7F");
        // A length byte holds seven bits, lowest group first, and its high bit says that another
        // byte follows: 128 is 0 + 1 * 128, so 80 then 01. 127/128 and 16383/16384 straddle points
        // where the field grows.
        QTest::newRow("128") << quint64(128) << hex("80 01");
        QTest::newRow("16383") << quint64(16383) << hex("FF 7F");
        QTest::newRow("16384") << quint64(16384) << hex("80 80 01");
        QTest::newRow("268435455") << quint64(268435455) << hex("FF FF FF 7F");
    }
    void remainingLength()
    {
        QFETCH(quint64, length);
        QFETCH(QByteArray, encoded);
        const QByteArray header = mqttFixedHeader(MqttPublish, length);
        QCOMPARE(header.mid(1), encoded);

        // The reader gives the same length back once the body is there (small ones only).
        if (length <= 16384) {
            QByteArray bytes = header + QByteArray(int(length), 'x');
            QBuffer device(&bytes);
            device.open(QIODevice::ReadOnly);
            QMqttPacketReader reader;
            QMqttPacket packet;
            QCOMPARE(reader.take(&device, &packet), QMqttPacketReader::Complete);
            QCOMPARE(quint64(packet.body.size()), length);
            QCOMPARE(device.bytesAvailable(), 0);
        }
    }

    void tooBig()
    {
        try {
            // One more than four length bytes of seven bits can hold (128^4 - 1), so no header may
            // come back; QFAIL is reached only if nothing was thrown.
            mqttFixedHeader(MqttPublish, 268435456ull);
            QFAIL("268435456 was accepted");
        } catch (const QMqttTooBig &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("to big"));
        }
        QCOMPARE(mqttString(QString(65535, 'a')).left(2), hex("FF FF"));
        QVERIFY_EXCEPTION_THROWN(mqttString(QString(65536, 'a')), QMqttTooBig);
        // Two-byte UTF-8 characters count as bytes, not as characters.
        QVERIFY_EXCEPTION_THROWN(mqttString(QString(32768, QChar(0x00E9))), QMqttTooBig);
    }

    void packets_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("PINGREQ") << mqttPacketPingReq() << hex("C0 00");
        QTest::newRow("DISCONNECT") << mqttPacketDisconnect() << hex("E0 00");
        QTest::newRow("PUBACK 1") << mqttPacketPubAck(1) << hex("40 02 00 01");
        QTest::newRow("PUBREC 0x1234") << mqttPacketPubRec(0x1234) << hex("50 02 12 34");
        // MQTT fixes the low four bits of PUBREL, SUBSCRIBE and UNSUBSCRIBE at 0010, hence 62, 82
        // and A2 where the other acknowledgements end in 0.
        QTest::newRow("PUBREL 0x1234") << mqttPacketPubRel(0x1234) << hex("62 02 12 34");
        QTest::newRow("PUBCOMP 7") << mqttPacketPubComp(7) << hex("70 02 00 07");
        // Length 0C is 12: 2 for the identifier, 2 + 1 + 1 for "a" and 2 + 3 + 1 for "b/c", where
        // the last byte of each filter is its requested QoS.
        QTest::newRow("SUBSCRIBE a, b/c") << mqttPacketSubscribe({"a", "b/c"}, {2, 2}, 1)
                                          << hex("82 0C 00 01 00 01 61 02 00 03 62 2F 63 02");
        QTest::newRow("UNSUBSCRIBE a") << mqttPacketUnsubscribe({"a"}, 2) << hex("A2 05 00 02 00 01 61");
        QTest::newRow("PUBLISH QoS 0") << mqttPacketPublish("x", std::nullopt, 0, false, false, "ab")
                                       << hex("30 05 00 01 78 61 62");
        // 3B is type 30 with dup (8), QoS 1 shifted left by one (2) and retain (1). The identifier
        // 00 05 stands between topic and payload; at QoS 0 there is none.
        QTest::newRow("PUBLISH QoS 1 retained dup") << mqttPacketPublish("x", quint16(5), 1, true, true, "ab")
                                                    << hex("3B 07 00 01 78 00 05 61 62");
        // Length 0E is 14: 10 bytes for the protocol name, level 4, flags 02 (clean session) and
        // keep-alive 003C (60 s), then 4 for the client id.
        QTest::newRow("CONNECT anonymous") << mqttPacketConnect("id", QString(), QString(), 4, 60)
                                           << hex("10 0E 00 04 4D 51 54 54 04 02 00 3C 00 02 69 64");
        QTest::newRow("CONNECT user and password")
            << mqttPacketConnect("id", "u", "p", 4, 60)
            << hex("10 14 00 04 4D 51 54 54 04 C2 00 3C 00 02 69 64 00 01 75 00 01 70");
        // A password alone would break the protocol; it goes with an empty user name.
        QTest::newRow("CONNECT password only") << mqttPacketConnect("id", QString(), "p", 4, 60)
                                               << hex("10 13 00 04 4D 51 54 54 04 C2 00 3C 00 02 69 64 00 00 00 01 70");
    }
    void packets()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QByteArray, expected);
        QCOMPARE(packet.toHex(' '), expected.toHex(' '));
    }

    void firstByte()
    {
        quint8 type = 0;
        int qos = 0;
        bool dup = false;
        bool retain = false;
        // 0x3B is 0011 1011: the type keeps its place in the high four bits, so it comes out as
        // 0x30, not as 3.
        mqttDecodeFirstByte(0x3B, &type, &qos, &dup, &retain);
        QCOMPARE(int(type), 0x30);
        QCOMPARE(qos, 1);
        QVERIFY(dup);
        QVERIFY(retain);
        QMqttPacket packet{0x3B, {}};
        QCOMPARE(int(packet.type()), 0x30);
        QCOMPARE(packet.qos(), 1);
        QVERIFY(packet.dup() && packet.retain());
    }

    void bodies()
    {
        QString topic;
        quint16 id = 0;
        // A null id pointer means that no identifier is present, so 61 62 is payload; with a
        // pointer, as in the next call, two bytes are taken off first.
        QCOMPARE(mqttReadPublish(hex("00 01 78 61 62"), &topic, nullptr), QByteArray("ab"));
        QCOMPARE(topic, QString("x"));
        QCOMPARE(mqttReadPublish(hex("00 01 78 12 34 61 62"), &topic, &id), QByteArray("ab"));
        QCOMPARE(int(id), 0x1234);
        // A topic cut at its first zero byte; a body shorter than it claims gives no payload.
        QCOMPARE(mqttReadPublish(hex("00 03 61 00 62"), &topic, nullptr), QByteArray());
        QCOMPARE(topic, QString("a"));
        QCOMPARE(mqttReadPublish(hex("00 09 61"), &topic, &id), QByteArray());

        int flags = -1;
        // The second byte, the return code, is the result; the first goes to flags.
        QCOMPARE(mqttReadConnAck(hex("01 05"), &flags), 5);
        QCOMPARE(flags, 1);
        const QList<int> codes = mqttReadSubAck(hex("00 07 02 80 01"), &id);
        QCOMPARE(int(id), 7);
        // The failure code 80 must stay 128; read as a signed char it would turn into -128.
        QCOMPARE(codes, (QList<int>{2, 0x80, 1}));
    }

    void identifiers()
    {
        QCOMPARE(int(mqttNextPacketId(1)), 2);
        QCOMPARE(int(mqttNextPacketId(65534)), 65535);
        // Identifier 0 is not allowed in MQTT, so the count goes from 65535 back to 1.
        QCOMPARE(int(mqttNextPacketId(65535)), 1);
        QCOMPARE(int(mqttNextPacketId(0)), 1);
    }

    void reader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        // Bytes that remain in the device after take(). For an incomplete packet that is the full
        // input, so that a later call can start again from the first byte.
        QTest::addColumn<qint64>("left");
        QTest::newRow("empty") << QByteArray() << int(QMqttPacketReader::Incomplete) << qint64(0);
        QTest::newRow("first byte only") << hex("30") << int(QMqttPacketReader::Incomplete) << qint64(1);
        QTest::newRow("length continues") << hex("30 80") << int(QMqttPacketReader::Incomplete) << qint64(2);
        QTest::newRow("body short") << hex("30 05 00 01") << int(QMqttPacketReader::Incomplete) << qint64(4);
        QTest::newRow("whole, then the next") << hex("D0 00 D0") << int(QMqttPacketReader::Complete) << qint64(1);
        QTest::newRow("fourth length byte ends the field") << hex("30 FF FF FF FF")
                                                           << int(QMqttPacketReader::Incomplete) << qint64(5);
    }
    void reader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(qint64, left);
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QMqttPacketReader reader;
        QMqttPacket packet;
        QCOMPARE(int(reader.take(&device, &packet)), status);
        QCOMPARE(device.bytesAvailable(), left);

        // Looking at the same bytes in memory tells the same, and where the packet ends.
        int headerLength = 0;
        qint64 bodyLength = -1;
        QCOMPARE(int(reader.inspect(bytes.constData(), bytes.size(), &headerLength, &bodyLength)), status);
        if (status == QMqttPacketReader::Complete)
            QCOMPARE(headerLength + bodyLength, bytes.size() - left);
    }

    void readerLimits()
    {
        // Above the configured bound: refused before anything is buffered.
        QByteArray bytes = hex("30 81 08") + QByteArray(1025, 'x');
        QBuffer device(&bytes);
        device.open(QIODevice::ReadOnly);
        QMqttPacketReader reader(1024);
        QMqttPacket packet;
        QCOMPARE(reader.take(&device, &packet), QMqttPacketReader::Failed);
        QCOMPARE(reader.errorString(), QString("invalid length"));

        // A partial body reports how far it got.
        QByteArray partial = hex("30 0A 00 01 78");
        QBuffer partialDevice(&partial);
        partialDevice.open(QIODevice::ReadOnly);
        // The same reader is used again after its failure. 0A announces 10 body bytes and 3 have
        // come; the two header bytes are not counted.
        QCOMPARE(reader.take(&partialDevice, &packet), QMqttPacketReader::Incomplete);
        QCOMPARE(reader.pendingDone(), 3);
        QCOMPARE(reader.pendingCount(), 10);
        int headerLength = 0;
        qint64 bodyLength = 0;
        QCOMPARE(reader.inspect(bytes.constData(), bytes.size(), &headerLength, &bodyLength), QMqttPacketReader::Failed);
        QCOMPARE(reader.errorString(), QString("invalid length"));
        QCOMPARE(reader.inspect(partial.constData(), partial.size(), &headerLength, &bodyLength),
                 QMqttPacketReader::Incomplete);
        QCOMPARE(reader.pendingDone(), 3);
        QCOMPARE(reader.pendingCount(), 10);

        QBuffer closed;
        QCOMPARE(reader.take(&closed, &packet), QMqttPacketReader::Failed);
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestMqttCodec)
#include "tst_codec.moc"
