/*
 * Pins the packet protocol down byte by byte: values and variables are encoded, compared with
 * hand-written hex and read back, and whole packets go through one PacketIO and are parsed by
 * LKiroFrame::read(). BufferWriter and BufferReader put a PacketIO on an in-memory QBuffer, while
 * one test uses a loopback socket and a writer thread to check reads that have to wait. Reads
 * consume their input in order, so the checks after a series of writes must follow the order of
 * those writes. Short or oversized input is expected to throw std::ios_base::failure, which
 * failureText() and failureOf() turn into a comparable string. The last tests cover the packet log
 * and the log files it shares with warnings.
 */
#include "synchronizer/lkiroframe.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "synchronizer/packetlog.h"
#include "synchronizer/value.h"
#include "synchronizer/variable.h"
#include "zenkot/packets.h"

#include "app/filelog.h"

#include "support/messagecapture.h"
#include "support/quietstdout.h"
#include "support/tempenvironment.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <ios>
#include <thread>

// Lets a Value travel through QVariant, which QTest::addColumn<Value>() and QFETCH in valueJson()
// depend on.
Q_DECLARE_METATYPE(Quor::Ferlo::Synchronizer::Value)

using namespace Quor::Ferlo::Synchronizer;
using TestSupport::MessageCapture;

namespace {

// Spaces in the text only group the digits by field: "0305 01" and "030501" give the same three
// bytes.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// QDataStream is big-endian by default, so the byte order has to be set before writeTo(). With it
// the key 0x503 comes out as 03 05 00 00.
QByteArray encode(const Variable &variable, bool request, bool rawData)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setByteOrder(QDataStream::LittleEndian);
    variable.writeTo(stream, request, rawData);
    return bytes;
}

Value intValue(int n)
{
    Value value;
    value.setInt(n);
    return value;
}

Value intList(std::initializer_list<int> numbers)
{
    QVector<Value> list;
    for (int n : numbers)
        list.append(intValue(n));
    Value value;
    value.setList(list);
    return value;
}

// The fields all differ, so two swapped fields cannot cancel out in a comparison. In packed form
// the year 2024 is 0x07E8, stored as E8 07, and the 10 ms are stored as 0A 00.
const QDateTime sampleTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::LocalTime);

// A PacketIO reading the given bytes from a read-only buffer.
struct BufferReader
{
    explicit BufferReader(const QByteArray &bytes)
        : data(bytes)
    {
        // QBuffer ignores setData() while it is open, so the bytes must go in before open(). The
        // PacketIO then holds a pointer to the buffer member, so both have to stay in this object
        // for as long as io is used.
        buffer.setData(data);
        buffer.open(QIODevice::ReadOnly);
        io.setDevice(&buffer);
    }
    QByteArray data;
    QBuffer buffer;
    PacketIO io;
};

// Packets written by a PacketIO into a buffer.
struct BufferWriter
{
    BufferWriter()
    {
        buffer.open(QIODevice::WriteOnly);
        io.setDevice(&buffer);
    }
    // Gives the bytes written up to this call; later writes do not show in an array returned
    // earlier.
    QByteArray bytes() const { return buffer.data(); }
    QBuffer buffer;
    PacketIO io;
};

// The failure's text exactly as it is logged: the message alone.
QString failureText(const std::function<void()> &read)
{
    // Only std::ios_base::failure is caught, so another exception type still ends the test. If
    // read() returns normally the result is a null string, and a comparison with an expected
    // message then fails, which is how a missing throw gets noticed.
    try {
        read();
    } catch (const std::ios_base::failure &failure) {
        return QString::fromStdString(failure.what());
    }
    return QString();
}

// The same with every bound failure ("invalid length ...") folded into one.
QString failureOf(const std::function<void()> &read)
{
    // The text after "invalid length" is cut off, so a negative length, a length over the limit
    // and too deep a nesting compare as the same failure. Other texts pass through whole, with
    // their byte counts.
    const QString text = failureText(read);
    return text.startsWith(QLatin1String("invalid length")) ? QStringLiteral("invalid length") : text;
}

} // namespace

class TestSynchronizerProtocol : public QObject
{
    Q_OBJECT

private slots:
    // --- values ----------------------------------------------------------

    void valueAccessors()
    {
        // A fresh Value has type 0 and converts to zero, an empty string or a null date instead of
        // throwing a TypeError.
        Value empty;
        QCOMPARE(empty.toInt(), 0);
        QCOMPARE(empty.toString(), QString());
        QVERIFY(empty.toDateTime().isNull());

        Value flag;
        flag.setBool(true);
        try {
            // A typed value converts only to its own type here: asking a bool for an int throws,
            // with the wanted tag 1 (int) in expected and the stored tag 2 (bool) in actual. The
            // message stays empty because the two tags say it all; the colour conversion below
            // does fill it in.
            flag.toInt();
            QFAIL("no TypeError");
        } catch (const Value::TypeError &error) {
            QCOMPARE(int(error.expected), 1);
            QCOMPARE(int(error.actual), 2);
            QVERIFY(error.message.isEmpty());
        }

        // setType(0) leaves the stored number in place: toInt() still gives 5, where a fresh Value
        // gives 0.
        Value kept;
        kept.setInt(5);
        kept.setType(0);
        QCOMPARE(kept.toInt(), 5);
    }

    void valueEquality()
    {
        // An empty value equals nothing, not even another empty one, much like NaN. A test that
        // expects an empty value therefore has to look at type() instead of comparing, as
        // readValues() does.
        QVERIFY(!(Value() == Value()));
        QVERIFY(intValue(3) == intValue(3));
        QVERIFY(intValue(3) != intValue(4));
        QVERIFY(intList({1, 2}) == intList({1, 2}));
        QVERIFY(intList({1, 2}) != intList({1, 2, 3}));
        Value nan;
        nan.setDouble(qQNaN());
        QVERIFY(!(nan == nan));
        Value text;
        text.setString(QStringLiteral("x"));
        // Two filled values of different types throw instead of comparing unequal. The check
        // depends on the left operand, so swapping the sides of a comparison can change the
        // outcome from false to an exception.
        QVERIFY_EXCEPTION_THROWN(intValue(1) == text, Value::TypeError);
        QVERIFY(!(Value() == text)); // an empty left side never throws
    }

    void colours()
    {
        // The list holds percentages: 100 becomes 1.0 and 50 becomes 0.5. QColor keeps its
        // channels as integers, so 0.5 is not hit exactly and needs the tolerance, while 0 and 1
        // are exact.
        const QColor rgb = intList({100, 0, 50}).toRGB(true);
        QCOMPARE(rgb, rgb.toRgb()); // equal only in the same colour model
        QCOMPARE(rgb.redF(), 1.0);
        QCOMPARE(rgb.greenF(), 0.0);
        QVERIFY(qAbs(rgb.blueF() - 0.5) < 0.001);
        // The flag picks the colour model: with false the three numbers are taken as an HSV
        // colour. QColor compares the model too, so converting the result to RGB makes it unequal
        // to itself.
        const QColor hsv = intList({100, 0, 50}).toRGB(false);
        QCOMPARE(hsv, hsv.toHsv());
        QVERIFY(hsv != hsv.toRgb());

        // The first three numbers are percentages as before, but the fourth is handed back
        // unscaled: 10, 20, 30, 255 gives 0.1, 0.2, 0.3 and 255.
        const auto rgbw = intList({10, 20, 30, 255}).toRGBW();
        QVERIFY(qAbs(rgbw.first.redF() - 0.1) < 0.001);
        QVERIFY(qAbs(rgbw.first.greenF() - 0.2) < 0.001);
        QVERIFY(qAbs(rgbw.first.blueF() - 0.3) < 0.001);
        QCOMPARE(rgbw.second, 255);

        try {
            // A list of the wrong length is a format error, not a type error, so the message is
            // set and both tags are 0. A value that is no list at all, as in the next block,
            // reports the tags instead: 6 (list) expected, 1 (int) found.
            intList({1, 2}).toRGB(true);
            QFAIL("no TypeError");
        } catch (const Value::TypeError &error) {
            QCOMPARE(error.message, QStringLiteral("Wrong color format"));
            QCOMPARE(int(error.expected), 0);
            QCOMPARE(int(error.actual), 0);
        }
        try {
            intValue(3).toRGB(true);
            QFAIL("no TypeError");
        } catch (const Value::TypeError &error) {
            QCOMPARE(int(error.expected), 6);
            QCOMPARE(int(error.actual), 1);
        }
    }

    void valueJson_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QByteArray>("json");
        Value text;
        text.setString(QStringLiteral("abc"));
        Value object;
        object.setString(QStringLiteral("{\"a\":1}"));
        Value bytes;
        bytes.setByteArray("xyz");
        Value list;
        list.setList({text, intValue(2)});
        // Without "plain" a string is parsed as JSON, and text that is no JSON object, such as
        // abc, turns into {}. A byte array adds no "value" key at all. List elements are parsed
        // even when the outer call asks for plain text, so "abc" inside the list becomes {} as
        // well.
        QTest::newRow("empty") << Value() << false << QByteArray(R"({"value":null})");
        QTest::newRow("text parsed") << text << false << QByteArray(R"({"value":{}})");
        QTest::newRow("text plain") << text << true << QByteArray(R"({"value":"abc"})");
        QTest::newRow("object text") << object << false << QByteArray(R"({"value":{"a":1}})");
        QTest::newRow("bytes") << bytes << true << QByteArray("{}");
        QTest::newRow("list parses strings") << list << true << QByteArray(R"({"value":[{"value":{}},{"value":2}]})");
    }
    void valueJson()
    {
        QFETCH(Value, value);
        QFETCH(bool, plain);
        QFETCH(QByteArray, json);
        // toJson() adds its key to an object supplied by the caller, so each row starts from a
        // fresh one. Compact output makes the comparison independent of indentation.
        QJsonObject object;
        value.toJson(object, plain);
        QCOMPARE(QJsonDocument(object).toJson(QJsonDocument::Compact), json);
    }

    // --- variables and the packed time stamp --------------------------------

    void variableBytes_data()
    {
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<bool>("request");
        QTest::addColumn<bool>("rawData");
        QTest::addColumn<QByteArray>("bytes");
        // The layout is a 4-byte key, a flag byte, a type tag and the value. The flag byte starts
        // at 01 (valid); a time stamp adds 02, a request 40 and raw data 80, giving 03, 41 and 81
        // in these rows. Tag 01 is an int, followed by 07 00 00 00.
        QTest::newRow("plain") << false << false << false << hex("03050000 01 01 07000000");
        QTest::newRow("request") << false << true << false << hex("03050000 41 01 07000000");
        QTest::newRow("raw data") << false << false << true << hex("03050000 81 01 07000000");
        QTest::newRow("stamped") << true << false << false
                                 << hex("03050000 03 01 07000000 7F E807 05 06 07 08 09 0A00");
    }
    void variableBytes()
    {
        QFETCH(bool, stamped);
        QFETCH(bool, request);
        QFETCH(bool, rawData);
        QFETCH(QByteArray, bytes);
        Variable variable(0x503, intValue(7));
        if (stamped)
            variable.setTimeStamp(sampleTime);
        QCOMPARE(encode(variable, request, rawData), bytes);

        // The reader gives the same variable back.
        BufferReader reader(bytes);
        const Variable read = reader.io.readVariable();
        QCOMPARE(read.key(), quint32(0x503));
        QCOMPARE(read.value().toInt(), 7);
        QCOMPARE(bool(read.flags() & VariableFlag::isRequest), request);
        QCOMPARE(bool(read.flags() & VariableFlag::isRawData), rawData);
        if (stamped)
            QCOMPARE(read.timeStamp(), sampleTime);
        // Nothing may be left over: in a packet the next variable starts right behind this one, so
        // a reader that takes one byte too few or too many would spoil everything after it.
        QCOMPARE(reader.buffer.bytesAvailable(), qint64(0));
    }

    void variableJson()
    {
        Variable variable(0x503, intValue(7));
        variable.setTimeStamp(sampleTime);
        // The key is split for the log: 0x503 has 5 above the low byte (id) and 3 in it (command).
        // The two arguments stand for request and raw data, and with both true the attribute list
        // gains isRequest and isRawData.
        const QJsonObject json = variable.toJson(false, false);
        QCOMPARE(json.value("id").toInt(), 5);
        QCOMPARE(json.value("command").toInt(), 3);
        QCOMPARE(json.value("attributes").toArray(), QJsonArray({"isValid", "hasTimeStamp"}));
        QCOMPARE(json.value("value").toInt(), 7);
        QCOMPARE(json.value("timeStamp").toString(), QStringLiteral("2024-05-06T07:08:09.010"));
        QCOMPARE(variable.toJson(true, true).value("attributes").toArray(),
                 QJsonArray({"isValid", "hasTimeStamp", "isRequest", "isRawData"}));

        // A secret never reaches the log form.
        Value secret;
        secret.setString(QStringLiteral("hunter2"));
        Variable password(0x101, secret);
        // The flag, not the key or the text, decides that the value is withheld. The hasPassword
        // attribute still appears, so a reader of the log can see that there was a value.
        password.setPassword(true);
        const QByteArray logged = QJsonDocument(password.toJson(false, true)).toJson(QJsonDocument::Compact);
        QVERIFY(!logged.contains("hunter2"));
        QVERIFY(logged.contains("hasPassword"));
    }

    void packedTimeStamp()
    {
        // The first byte is a bit mask of the fields that follow: year (2 bytes), month, day,
        // hour, minute, second and milliseconds (2 bytes). 7F sets all seven bits, which makes 10
        // bytes with the mask.
        QCOMPARE(packDateTime(sampleTime), hex("7F E807 05 06 07 08 09 0A00"));
        QCOMPARE(unpackDateTime(hex("7F E807 05 06 07 08 09 0A00")), sampleTime);

        int used = 0;
        // Mask 07 announces only year, month and day, so 1 + 2 + 1 + 1 = 5 bytes are used and the
        // missing time reads as midnight. An empty mask is a complete stamp of one byte that means
        // "no date".
        const QDateTime day = unpackDateTime(hex("07 E807 05 06"), &used);
        QCOMPARE(used, 5);
        QCOMPARE(day, QDateTime(QDate(2024, 5, 6), QTime(0, 0), Qt::LocalTime));
        QVERIFY(!unpackDateTime(hex("00")).isValid());

        // Stamps of 5, 1 and 10 bytes stand back to back without a length field. The reader must
        // work out each size from the mask, or the second and third stamp would start at the wrong
        // byte.
        BufferReader reader(hex("07 E807 05 06") + hex("00") + hex("7F E807 05 06 07 08 09 0A00"));
        QCOMPARE(reader.io.readDateTime(), day);
        QVERIFY(!reader.io.readDateTime().isValid());
        QCOMPARE(reader.io.readDateTime(), sampleTime);
    }

    void variableListFlag()
    {
        MessageCapture capture;
        // isValid | hasTimeStamp | isList: no time stamp follows the value.
        BufferReader reader(hex("01000000 07 01 2A000000 55"));
        const Variable variable = reader.io.readVariable();
        QCOMPARE(variable.value().toInt(), 42);
        // The reader drops the hasTimeStamp bit although it was set on the wire, so the flags
        // agree with what was really read. The 55 read next proves that no byte was taken in
        // search of a stamp.
        QVERIFY(!(variable.flags() & VariableFlag::hasTimeStamp));
        QCOMPARE(reader.io.readByte(), quint8(0x55));
        QVERIFY(capture.contains(QtDebugMsg, QStringLiteral("list not defined yet")));
    }

    void readValues()
    {
        Value nested;
        nested.setList({intValue(1), intList({2, 3})});
        Value stamp;
        stamp.setDateTime(sampleTime);
        Value number;
        number.setDouble(2.5);
        QByteArray bytes;
        {
            // The stream lives in its own block so that it is gone before more bytes are appended
            // to the array it writes into.
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setByteOrder(QDataStream::LittleEndian);
            nested.writeTo(stream);
            stamp.writeTo(stream);
            number.writeTo(stream);
        }
        bytes += hex("09 33"); // an unknown tag, then one more byte
        BufferReader reader(bytes);
        QVERIFY(reader.io.readValue() == nested);
        QVERIFY(reader.io.readValue() == stamp);
        QCOMPARE(reader.io.readValue().toDouble(), 2.5);
        // An unknown tag gives an empty value without an exception. Its size cannot be known, so
        // only the tag itself is taken and 33 is still there for readByte().
        QCOMPARE(int(reader.io.readValue().type()), 0); // consumed one byte only
        QCOMPARE(reader.io.readByte(), quint8(0x33));
    }

    // --- primitives and headers -------------------------------------------

    void headerAndSequence()
    {
        BufferWriter writer;
        // packetHeader() hands out the next sequence number, starting at 0. Writing the header
        // does not count: one header is written here, and the third one requested below still gets
        // 2.
        QCOMPARE(writer.io.packetHeader(LKiroPacketType::STATE_IND, 0).seq, 0);
        const PacketHeader second = writer.io.packetHeader(LKiroPacketType::ZENKOT_SYN, 7);
        QCOMPARE(second.seq, 1);
        writer.io.writeHeader(second);
        // A header is 16 bytes: the signature, then sequence number, type and attribute as
        // little-endian 32-bit numbers. Here these are 1, 0x12C = 300 and 7.
        QCOMPARE(writer.bytes(), QByteArray("KRO3") + hex("01000000 2C010000 07000000"));

        // Rebinding keeps the counter and the first device.
        QBuffer other;
        other.open(QIODevice::WriteOnly);
        writer.io.setDevice(&other);
        QCOMPARE(writer.io.device(), &writer.buffer);
        // A second setDevice() has no effect while a device is bound; takeDevice() has to give up
        // the first one before another can be set. The sequence number goes on at 2 afterwards, so
        // it belongs to the PacketIO and not to the device.
        QCOMPARE(writer.io.takeDevice(), &writer.buffer);
        writer.io.setDevice(&other);
        QCOMPARE(writer.io.packetHeader(1, 0).seq, 2);

        BufferReader reader(QByteArray("KRO3") + hex("01000000 2C010000 07000000"));
        const PacketHeader read = reader.io.readHeader();
        // The bytes 4B 52 4F 33, "KRO3", read as a little-endian number give 0x334F524B, which is
        // the decimal 860836427 in the JSON and in the signature messages.
        QCOMPARE(read.sig, 0x334F524B);
        QCOMPARE(read.type, 300);
        QCOMPARE(QJsonDocument(PacketIO::headerToJson(read)).toJson(QJsonDocument::Compact),
                 QByteArray(R"({"attr":7,"seq":1,"sig":860836427,"type":"ZENKOT_SYN"})"));
        // A type number without a name yields an empty string in the JSON instead of failing, so
        // odd headers can still be logged.
        PacketHeader unknown;
        unknown.type = 9;
        QCOMPARE(PacketIO::headerToJson(unknown).value("type").toString(), QString());
    }

    void initDigest()
    {
        PacketIO io;
        const PacketHeader first = io.packetHeader(LKiroPacketType::INIT_REQ, 3);
        const PacketHeader second = io.packetHeader(LKiroPacketType::INIT_REQ, 3);
        // The digest is the MD5 of the password followed by the 16 header bytes. The sequence
        // number is among them, so the digest fits only the header it was made from: asking
        // packetHeader() again gives sequence number 1 instead of 0 and with it another digest.
        const QByteArray digest = PacketIO::initDigest(QStringLiteral("pw"), first);
        QCOMPARE(digest.size(), 16);
        QCOMPARE(digest, QCryptographicHash::hash(QByteArray("pw") + QByteArray("KRO3") + hex("00000000 01000000 03000000"),
                                                  QCryptographicHash::Md5));
        QVERIFY(PacketIO::initDigest(QStringLiteral("pw"), second) != digest);
    }

    void strings()
    {
        BufferWriter writer;
        // writeCString() counts and sends the terminating zero (length 4), writeString() does not
        // (length 3). readString() cuts at the first zero and so accepts both forms, which is also
        // why "ab\0cd" comes back as "ab".
        writer.io.writeCString("abc");
        writer.io.writeString(QStringLiteral("abc"));
        // The explicit 5 is needed because a QByteArray built from a plain literal would stop at
        // the zero.
        writer.io.writeBytes(QByteArray("ab\0cd", 5));
        writer.io.writeStringList({QStringLiteral("A/B"), QString::fromUtf8("Ö")});
        writer.io.writeUuid(QUuid("{00112233-4455-6677-8899-aabbccddeeff}"));
        QVERIFY(writer.bytes().startsWith(hex("04000000 61626300 03000000 616263")));

        BufferReader reader(writer.bytes());
        QCOMPARE(reader.io.readString(), QStringLiteral("abc"));
        QCOMPARE(reader.io.readString(), QStringLiteral("abc"));
        QCOMPARE(reader.io.readString(), QStringLiteral("ab"));
        QCOMPARE(reader.io.readStringList(), QStringList({QStringLiteral("A/B"), QString::fromUtf8("Ö")}));
        QCOMPARE(reader.io.readUuid(), QUuid("{00112233-4455-6677-8899-aabbccddeeff}"));
    }

    void signatureReport()
    {
        MessageCapture capture;
        QVERIFY(PacketIO::headerSignature(0x334F524B));
        // A wrong signature is reported through the return value and a critical message; it does
        // not throw, unlike a read that comes up short.
        QVERIFY(!PacketIO::headerSignature(1));
        QVERIFY(capture.contains(QtCriticalMsg, QStringLiteral("KIRO3: bad signature 1 required 860836427")));
    }

    // --- failures of exact-length reads -------------------------------------

    void shortReads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("what"); // 0 bytes, 1 header
        QTest::addColumn<QString>("message");
        // FFFFFFFF is -1. The bytes 00000001 are little-endian for 0x01000000, about 16.8 million
        // and far above the bound of 1024 set in the test. The last two rows have acceptable
        // lengths but too little data, so the message counts what did arrive: 2 of 4 and 6 of 16.
        QTest::newRow("negative length") << hex("FFFFFFFF") << 0 << QStringLiteral("invalid length");
        QTest::newRow("above the bound") << hex("00000001 4142") << 0 << QStringLiteral("invalid length");
        QTest::newRow("short data") << hex("04000000 4142") << 0 << QStringLiteral("close or at end on wait, readed 2 of 4");
        QTest::newRow("short header") << hex("4B524F33 0100") << 1
                                      << QStringLiteral("close or at end on wait, readed 6 of 16");
    }
    void shortReads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, what);
        QFETCH(QString, message);
        BufferReader reader(bytes);
        // The bound applies to the length prefix before any data is read; the timer check below
        // would catch a reader that tried to wait for the announced bytes.
        reader.io.setMaxLength(1024);
        QElapsedTimer timer;
        timer.start();
        const QString failure = failureOf([&] {
            if (what == 0)
                reader.io.readBytes();
            else
                reader.io.readHeader();
        });
        QCOMPARE(failure, message);
        if (message == QLatin1String("invalid length"))
            QVERIFY(timer.elapsed() < 5000); // refused at once, never waited for
    }

    void closedDevice()
    {
        // A missing device and one that was not opened fail alike, at once and with 0 bytes read.
        // A request for zero bytes succeeds even on the closed buffer, so empty fields need no
        // special case in the callers.
        PacketIO io;
        QCOMPARE(failureText([&] { io.readInt(); }), QStringLiteral("unexpected close on while, readed 0 of 4"));
        QBuffer buffer;
        io.setDevice(&buffer); // never opened
        QCOMPARE(failureText([&] { io.readInt(); }), QStringLiteral("unexpected close on while, readed 0 of 4"));
        char none = 0;
        io.readExact(&none, 0, 0); // nothing asked, nothing read
    }

    void deepNestingRefused()
    {
        // Tag 06 is a list and 01000000 its element count, so each 5-byte group opens a list whose
        // only element is the next group. The nesting has to be refused by depth: a reader that
        // just recursed would use up the stack or fail at the end of the data with a different
        // message.
        QByteArray bytes;
        for (int i = 0; i < 10000; ++i)
            bytes += hex("06 01000000");
        BufferReader reader(bytes);
        QCOMPARE(failureOf([&] { reader.io.readValue(); }), QStringLiteral("invalid length"));
    }

    // Over a real loopback connection: the rest of a packet that follows
    // within the waits is read; a peer that goes quiet mid-packet makes the
    // read fail after the waits of 8 to 256 ms.
    void loopbackSocket()
    {
        // The accepted connection is handed to the writer thread as a bare
        // descriptor, so that only that thread's socket owns it.
        struct Server : QTcpServer
        {
            void incomingConnection(qintptr handle) override { descriptor = handle; }
            qintptr descriptor = -1;
        } server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        QVERIFY(client.waitForConnected(10000));
        // waitForConnected() serves the client only. The server learns of the connection through
        // the event loop, which this macro keeps running until incomingConnection() has stored the
        // descriptor.
        QTRY_VERIFY_WITH_TIMEOUT(server.descriptor != -1, 10000);
        const qintptr descriptor = server.descriptor;

        PacketIO io;
        io.setDevice(&client);

        // The peer writes from its own thread so that this thread can block.
        std::thread writer([descriptor] {
            // The socket is created inside the thread because a QObject belongs to the thread that
            // made it and a socket may be used only there.
            QTcpSocket socket;
            socket.setSocketDescriptor(descriptor);
            // The first packet announces 5 bytes and comes in three pieces: AB, then CD after
            // about 40 ms, then E after 20 ms more. The last write also starts a second packet
            // that announces 10 bytes (0A) and delivers one.
            socket.write(hex("05000000 4142"));
            socket.waitForBytesWritten(5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            socket.write(hex("4344"));
            socket.waitForBytesWritten(5000);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            socket.write(hex("45 0A000000 01"));
            socket.waitForBytesWritten(5000);
            // Then silence with the connection open until the reader gave up.
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        });

        // The first bytes get a generous wait here because PacketIO's own waits add up to about
        // half a second, too little if the thread starts slowly.
        if (!client.waitForReadyRead(10000)) { // the writer thread is up
            // The thread is joined before QFAIL returns, since destroying a joinable std::thread
            // terminates the program.
            writer.join();
            QFAIL("nothing arrived");
        }
        QByteArray first;
        try {
            first = io.readBytes();
        } catch (const std::ios_base::failure &failure) {
            writer.join();
            QFAIL(failure.what());
        }
        QCOMPARE(first, QByteArray("ABCDE"));

        QElapsedTimer timer;
        timer.start();
        // This read finds the length 10 and one byte, then silence. The peer keeps the connection
        // open for 2.5 s, longer than the reader's waits, so it is the waiting that runs out and
        // not the connection that closes.
        const QString failure = failureText([&] { io.readBytes(); });
        const qint64 waited = timer.elapsed();
        writer.join();
        QCOMPARE(failure, QStringLiteral("close or at end on wait, readed 1 of 10"));
        // The waits double from 8 to 256 ms and add up to 504 ms; 400 leaves room for timer
        // inaccuracy.
        QVERIFY2(waited >= 400, qPrintable(QString::number(waited))); // 8 + 16 + ... + 256 ms
    }

    // --- whole packets ------------------------------------------------------

    void frames()
    {
        // All packets go into one buffer, so a frame that is read too short or too long makes the
        // following ones fail as well. No packet carries a total length; the type in the header
        // alone tells LKiroFrame::read() which fields come next.
        BufferWriter writer;
        PacketIO &out = writer.io;
        // A packet whose JSON is broken, then good ones: each is read whole.
        out.writeHeader(out.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        out.writeBytes("{not json");
        out.writeHeader(out.packetHeader(LKiroPacketType::ZENKOT_ACK, 0));
        out.writeInt(-1);
        out.writeHeader(out.packetHeader(LKiroPacketType::STATE_IND, 0));
        // A variable packet starts with the number of variables. The second one has no value but
        // still counts and keeps its key.
        out.writeInt(2);
        out.writeVariable(Variable(0x503, intValue(7)), false, false);
        out.writeVariable(Variable(0x504), false, false);
        out.writeHeader(out.packetHeader(LKiroPacketType::DIR_BROKER_MSG, 0));
        out.writeString(QStringLiteral("Project/1/Hash"));
        out.writeBytes("h");
        out.writeHeader(out.packetHeader(LKiroPacketType::INIT_REQ, 3));
        out.writeInt(1);
        out.writeInt(77);
        out.writeBytes(QByteArray(16, 'd'));
        out.writeHeader(out.packetHeader(LKiroPacketType::INIT_RSP, 1));
        out.writeInt(0);
        out.writeInt(78);
        out.writeBytes("archive");
        out.writeHeader(out.packetHeader(LKiroPacketType::SUBSCRIBE_REQ, 0));
        out.writeStringList({QStringLiteral("A/B")});
        out.writeHeader(out.packetHeader(LKiroPacketType::UPLOAD_REQ, 3));
        // An upload carries a zero-terminated name, four ints and then the data; the terminator
        // does not show up in frame.text.
        out.writeCString("name");
        for (int word : {0, 4, 1, 0})
            out.writeInt(word);
        out.writeBytes("data");
        out.writeHeader(out.packetHeader(LKiroPacketType::ENTITY_RSP, 0));
        out.writeInt(9);
        out.writeInt(1);
        out.writeInt(2);
        out.writeInt(3);
        out.writeString(QStringLiteral("e"));

        BufferReader reader(writer.bytes());
        LKiroFrame frame = LKiroFrame::read(reader.io);
        // Complete means that the packet was read to its end, not that its content makes sense:
        // the broken JSON is handed on as raw bytes.
        QCOMPARE(frame.status, LKiroFrame::Complete);
        QCOMPARE(frame.data, QByteArray("{not json"));

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.header.type, 301);
        QCOMPARE(frame.words, QVector<qint32>({-1}));
        // A null array tells "no data field in this type" apart from a field that is present but
        // empty.
        QVERIFY(frame.data.isNull());

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.variables.size(), 2);
        QCOMPARE(frame.variables.at(0).value().toInt(), 7);
        QCOMPARE(frame.variables.at(1).key(), quint32(0x504));

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.text, QStringLiteral("Project/1/Hash"));
        QCOMPARE(frame.data, QByteArray("h"));

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.words, QVector<qint32>({1, 77}));
        QCOMPARE(frame.data.size(), 16);

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.words, QVector<qint32>({0, 78}));
        QCOMPARE(frame.data, QByteArray("archive"));

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.strings, QStringList({QStringLiteral("A/B")}));

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.text, QStringLiteral("name"));
        QCOMPARE(frame.words, QVector<qint32>({0, 4, 1, 0}));
        QCOMPARE(frame.data, QByteArray("data"));

        frame = LKiroFrame::read(reader.io);
        QCOMPARE(frame.words, QVector<qint32>({9, 1, 2, 3}));
        // The string of an entity answer ends up in strings, although it is a single one; topic
        // and upload name go to text.
        QCOMPARE(frame.strings, QStringList({QStringLiteral("e")}));
        QCOMPARE(reader.buffer.bytesAvailable(), qint64(0));
    }

    void badFrames()
    {
        MessageCapture capture;
        BufferWriter writer;
        // Both packets are bare headers. The unknown type is reported without an exception and
        // without reading a body, so the next read starts exactly at the second header and can
        // judge its signature.
        writer.io.writeHeader(writer.io.packetHeader(LKiroPacketType::SYSCOMMAND, 0));
        PacketHeader wrong;
        wrong.sig = 5;
        writer.io.writeHeader(wrong);

        BufferReader reader(writer.bytes());
        QCOMPARE(LKiroFrame::read(reader.io).status, LKiroFrame::BadType);
        QCOMPARE(capture.countContaining(QtCriticalMsg, QStringLiteral("KIRO3: bad type")), 1);
        QCOMPARE(LKiroFrame::read(reader.io).status, LKiroFrame::BadSignature);
        QVERIFY(capture.contains(QtCriticalMsg, QStringLiteral("KIRO3: bad signature 5 required 860836427")));
    }

    void synPacketRoundTrip()
    {
        // The JSON of a ZENKOT_SYN reads back into a packet of items.
        BufferWriter writer;
        writer.io.writeHeader(writer.io.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        writer.io.writeBytes(R"({"items":[{"address":{"id":5,"class":1010101},"action":"state","data":{"value":true}}]})");
        BufferReader reader(writer.bytes());
        const LKiroFrame frame = LKiroFrame::read(reader.io);
        Quor::Ferlo::Zenkot::SynPacket packet;
        // LKiroFrame leaves the JSON unparsed, so turning it into an object and filling the packet
        // are separate steps for the caller.
        packet.fill(QJsonDocument::fromJson(frame.data).object());
        QCOMPARE(packet.items.size(), 1);
        QCOMPARE(packet.items.first()->address()->id, 5);
    }

    void packetLogMasksSecrets()
    {
        // The topic decides whether a payload is replaced by the mask; the payload itself is not
        // examined.
        QCOMPARE(PacketLog::loggable(QStringLiteral("Application/Dashboard/WebToken"), "secret"), PacketLog::mask);
        QCOMPARE(PacketLog::loggable(QStringLiteral("Project/1/Hash"), "1234"), QByteArray("1234"));

        MessageCapture capture;
        // The limit is shared by all users of PacketLog, so the old one is kept and put back for
        // the tests that follow.
        const int previous = PacketLog::maxDataLength();
        PacketLog::setMaxDataLength(2000);
        PacketLog::data(QByteArray(2001, 'x'));
        PacketLog::setMaxDataLength(1024);
        // 2001 bytes against a limit of 2000 give the placeholder, but 1500 bytes are still
        // printed in full after the limit is set to 1024: the threshold does not go down that far.
        PacketLog::data(QByteArray(1500, 'y'));
        PacketLog::setMaxDataLength(previous);
        QVERIFY(capture.contains(QtInfoMsg, QStringLiteral(" Data: [is to big to display]")));
        QVERIFY(capture.contains(QtInfoMsg, QStringLiteral(" Data: ") + QString(1500, QLatin1Char('y'))));
    }

    // A busy packet log rotates every message file away; the warnings file
    // still holds the run's first warning. With the packet category off
    // (as QT_LOGGING_RULES would set it) packet lines reach no file, and
    // warnings still do.
    void packetLinesKeepTheWarnings()
    {
        using namespace Quor::Ferlo;
        TestSupport::TempEnvironment environment;
        TestSupport::QuietStdout quiet;
        // With files of only 4096 bytes, 2000 pairs of header and data lines are enough to push
        // the first warning out of the message files.
        setLogFileLimit(4096);
        startFileLog();
        const auto message = [](int n) { return sessionFolder().filePath(QStringLiteral("message_%1.log").arg(n)); };
        const auto readAll = [](const QString &path) {
            QFile file(path);
            // A file that does not exist reads as empty, so the loops below can go through all
            // possible numbers without knowing how many files were made.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        qWarning("the first warning");
        PacketHeader header;
        header.type = LKiroPacketType::ZENKOT_ITEM;
        for (int i = 0; i < 2000; ++i) {
            PacketLog::header(header, PacketDirection::incoming);
            PacketLog::data(QByteArrayLiteral("{\"value\":") + QByteArray::number(i) + '}');
        }
        QByteArray messages;
        // All message files are searched together, so the test does not depend on which of them
        // holds the newest lines.
        for (int n = 0; n < logFileCount; ++n)
            messages += readAll(message(n));
        QVERIFY(messages.contains(" Data: {\"value\":1999}"));
        QVERIFY(!messages.contains("the first warning"));
        const QString warnings = sessionFolder().filePath(QStringLiteral("warning_0.log"));
        // The leading line break makes sure that the warning stands on a line of its own, and
        // endsWith() that no packet line got into the warnings file behind it.
        QVERIFY(readAll(warnings).endsWith("\n(WW) the first warning\n"));

        // The rule turns off one level of one category, and qWarning() uses the default category,
        // so the later warning still comes through. Filter rules and the file limit apply to the
        // whole process, which is why both are set back at the end.
        QLoggingCategory::setFilterRules(QStringLiteral("pavik.packet.info=false"));
        PacketLog::data("switched off");
        qWarning("a later warning");
        QLoggingCategory::setFilterRules(QString());
        stopFileLog();
        setLogFileLimit(logFileLimit);
        // Cleared and read again, since the files have changed since the first pass.
        messages.clear();
        for (int n = 0; n < logFileCount; ++n)
            messages += readAll(message(n));
        QVERIFY(!messages.contains("switched off"));
        QVERIFY(messages.contains("(WW) a later warning\n"));
        QVERIFY(readAll(warnings).endsWith("\n(WW) the first warning\n(WW) a later warning\n"));
    }
};

#include "support/testmain.h"
// The test class is declared in a .cpp, so its moc output has to be included below for the slots
// to be found.
PAVIK_TEST_GUILESS_MAIN(TestSynchronizerProtocol)
#include "tst_protocol.moc"
