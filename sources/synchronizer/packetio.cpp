/*
 * Encodes and decodes the little-endian packet protocol over a borrowed QIODevice. Each write
 * function builds its bytes in memory and hands them to the device in one call, or drops them when
 * there is none. All reads come down to readInto, which blocks until the requested bytes have
 * arrived and throws StreamFailure on a closed device, an ended stream or a length outside the
 * limit. Packets carry no overall length, so fields must be read in exactly the order they were
 * written.
 */
#include "synchronizer/packetio.h"

#include "app/settingsfile.h"

#include "synchronizer/lkiropackettype.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QEventLoop>
#include <QIODevice>
#include <QMetaEnum>

#include <ios>
#include <limits>

namespace Quor::Ferlo::Synchronizer {

// The base class may add its error code's text to what(), so the plain message is kept separately.
StreamFailure::StreamFailure(const QString &message)
    : std::ios_base::failure(message.toStdString()), m_message(message.toStdString())
{
}

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw StreamFailure(message);
}

QString progress(const char *text, qint64 got, qint64 length)
{
    return QString::fromLatin1(text).arg(got).arg(length);
}

// A stream over a fresh buffer with the protocol's byte order.
struct Encoder
{
    Encoder()
        : stream(&bytes, QIODevice::WriteOnly)
    {
        stream.setByteOrder(QDataStream::LittleEndian);
    }
    // Must be declared before stream, which is constructed with its address and has to be
    // destroyed first.
    QByteArray bytes;
    QDataStream stream;
};

qint32 fromLittleEndian32(const char *bytes)
{
    // Each byte passes through quint8 because char may be signed: 0x80 would otherwise widen to
    // 0xFFFFFF80 and overwrite the higher bytes. The bytes 4B 52 4F 33 give 0x334F524B.
    return qint32(quint32(quint8(bytes[0])) | (quint32(quint8(bytes[1])) << 8) | (quint32(quint8(bytes[2])) << 16)
                  | (quint32(quint8(bytes[3])) << 24));
}

} // namespace

const char *const PacketIO::maxLengthSettingsKey = "maxPacketDataLen";

PacketIO::PacketIO()
    : m_maxLength(configuredMaxLength())
{
}

qint64 PacketIO::configuredMaxLength()
{
    // Read once per process; a setting changed later has no effect on new objects.
    static const qint64 configured = [] {
        bool ok = false;
        const qint64 value = settingsFileValue(QLatin1String(maxLengthSettingsKey)).toLongLong(&ok);
        // Lengths are later narrowed to int for QByteArray sizes, hence the cap at half of its
        // range. A missing, non-numeric, zero or negative setting gives the default.
        return ok && value > 0 ? qMin(value, qint64(std::numeric_limits<int>::max() / 2)) : defaultMaxLength;
    }();
    return configured;
}

void PacketIO::setMaxLength(qint64 length)
{
    // Zero or less restores the built-in default, not the configured value.
    m_maxLength = length > 0 ? qMin(length, qint64(std::numeric_limits<int>::max() / 2)) : defaultMaxLength;
}

void PacketIO::setDevice(QIODevice *device)
{
    // The first device stays until takeDevice removes it; a second call, even with null, changes
    // nothing.
    if (m_device)
        return;
    m_device = device;
}

QIODevice *PacketIO::takeDevice()
{
    QIODevice *device = m_device;
    m_device = nullptr;
    return device;
}

PacketHeader PacketIO::packetHeader(qint32 type, qint32 attr)
{
    PacketHeader header;
    // The counter advances when a header is built, not when it is written, so a header built and
    // then discarded leaves a gap in the sequence.
    header.seq = m_seq++;
    header.type = type;
    header.attr = attr;
    return header;
}

void PacketIO::write(const QByteArray &bytes)
{
    if (m_device)
        m_device->write(bytes);
}

QByteArray PacketIO::headerBytes(const PacketHeader &header)
{
    Encoder encoder;
    encoder.stream << header.sig << header.seq << header.type << header.attr;
    return encoder.bytes;
}

QByteArray PacketIO::initDigest(const QString &password, const PacketHeader &header)
{
    // The header's 16 bytes, sequence number included, follow the password, so the two ends agree
    // only if both hash the very header that was sent.
    return QCryptographicHash::hash(password.toLatin1() + headerBytes(header), QCryptographicHash::Md5);
}

void PacketIO::writeHeader(const PacketHeader &header)
{
    write(headerBytes(header));
}

void PacketIO::writeInt(qint32 value)
{
    Encoder encoder;
    encoder.stream << value;
    write(encoder.bytes);
}

void PacketIO::writeByte(quint8 value)
{
    write(QByteArray(1, char(value)));
}

void PacketIO::writeCString(const QByteArray &text)
{
    Encoder encoder;
    // The length includes the closing zero: "abc" is sent as 4 and four bytes, whereas writeString
    // sends 3 and three bytes.
    encoder.stream << qint32(text.size() + 1);
    encoder.stream.writeRawData(text.constData(), text.size());
    encoder.stream << qint8(0);
    write(encoder.bytes);
}

void PacketIO::writeString(const QString &text)
{
    writeBytes(text.toUtf8());
}

void PacketIO::writeStringList(const QStringList &list)
{
    Encoder encoder;
    // The entry count comes first, then a length and the bytes for each entry: {"a", "bc"} takes 4
    // + 5 + 6 = 15 bytes.
    encoder.stream << qint32(list.size());
    for (const QString &text : list) {
        const QByteArray utf8 = text.toUtf8();
        encoder.stream << qint32(utf8.size());
        encoder.stream.writeRawData(utf8.constData(), utf8.size());
    }
    write(encoder.bytes);
}

void PacketIO::writeBytes(const QByteArray &bytes)
{
    Encoder encoder;
    encoder.stream << qint32(bytes.size());
    encoder.stream.writeRawData(bytes.constData(), bytes.size());
    write(encoder.bytes);
}

void PacketIO::writeRaw(const QByteArray &bytes)
{
    write(bytes);
}

void PacketIO::writeVariable(const Variable &variable, bool request, bool rawData)
{
    Encoder encoder;
    variable.writeTo(encoder.stream, request, rawData);
    write(encoder.bytes);
}

void PacketIO::writeUuid(const QUuid &uuid)
{
    Encoder encoder;
    // Only the three leading fields are byte-ordered; the last eight bytes go out as they stand,
    // and readUuid mirrors this.
    encoder.stream << quint32(uuid.data1) << quint16(uuid.data2) << quint16(uuid.data3);
    encoder.stream.writeRawData(reinterpret_cast<const char *>(uuid.data4), 8);
    write(encoder.bytes);
}

void PacketIO::checkLimit(qint64 length) const
{
    // A length equal to the limit still passes.
    if (length > m_maxLength)
        fail(QStringLiteral("invalid length %1 above the limit %2").arg(length).arg(m_maxLength));
}

bool PacketIO::headerSignature(qint32 signature)
{
    if (signature == PacketHeader::signature)
        return true;
    qCritical() << "KIRO3: bad signature" << signature << "required" << PacketHeader::signature;
    return false;
}

void PacketIO::readExact(char *buffer, qint64 length, int wait)
{
    readInto(buffer, nullptr, length, wait);
}

void PacketIO::readInto(char *fixed, QByteArray *grow, qint64 length, int wait)
{
    // Nothing to read succeeds before the device is looked at, so an empty string or byte block
    // needs no further data.
    if (length == 0)
        return;
    if (length < 0)
        fail(QStringLiteral("invalid length"));
    checkLimit(length);

    qint64 got = 0;
    for (;;) {
        if (!m_device || !m_device->isOpen())
            fail(progress("unexpected close on while, readed %1 of %2", got, length));

        // Never asks for more than this read still lacks, so the bytes of the next field stay in
        // the device.
        const qint64 want = qMin(m_device->bytesAvailable(), length - got);
        if (want > 0) {
            char *target = fixed;
            if (grow) {
                // The buffer grows only with bytes that have arrived; a large announced length
                // does not allocate its full size up front.
                grow->resize(int(got + want));
                target = grow->data();
            }
            const qint64 count = m_device->read(target + got, want);
            if (count < 0)
                fail(progress("at end, readed %1 of %2", got, length));
            got += count;
            // A short read leaves unused space at the end; trimming keeps the size equal to got.
            if (grow && count < want)
                grow->resize(int(got));
            if (got == length)
                return;
        }

        // Running the event loop lets other handlers execute, and they may close or take the
        // device, so it is checked again before use.
        if (wait > 0) {
            QEventLoop loop;
            loop.processEvents(QEventLoop::AllEvents, wait);
            if (!m_device || !m_device->isOpen())
                fail(progress("unexpected close on while, readed %1 of %2", got, length));
        }
        if (m_device->bytesAvailable() > 0)
            continue;

        bool arrived = false;
        // Six growing waits, 8 + 16 + 32 + 64 + 128 + 256 = 504 ms at most, pass before a device
        // at its end counts as failed.
        for (int ms = 8; ms <= 256 && !arrived; ms *= 2)
            arrived = m_device && m_device->waitForReadyRead(ms);
        while (!arrived) {
            // Beyond that there is no overall timeout: a device that stays open and is not at its
            // end is polled in steps of up to 256 ms.
            if (!m_device || !m_device->isOpen() || m_device->atEnd())
                fail(progress("close or at end on wait, readed %1 of %2", got, length));
            arrived = m_device->waitForReadyRead(256);
        }
    }
}

qint64 PacketIO::readLength()
{
    const qint32 length = readInt();
    if (length < 0)
        fail(QStringLiteral("invalid length"));
    checkLimit(length);
    return length;
}

PacketHeader PacketIO::readHeader()
{
    char bytes[PacketHeader::size];
    readExact(bytes, PacketHeader::size, 0);
    PacketHeader header;
    header.sig = fromLittleEndian32(bytes);
    header.seq = fromLittleEndian32(bytes + 4);
    header.type = fromLittleEndian32(bytes + 8);
    header.attr = fromLittleEndian32(bytes + 12);
    return header;
}

qint32 PacketIO::readInt()
{
    char bytes[4];
    readExact(bytes, 4, 0);
    return fromLittleEndian32(bytes);
}

quint8 PacketIO::readByte()
{
    char byte = 0;
    readExact(&byte, 1, 0);
    return quint8(byte);
}

QString PacketIO::readString()
{
    QByteArray bytes;
    readInto(nullptr, &bytes, readLength(), 0);
    // Text ends at the first zero byte, so strings from writeCString and writeString read back
    // alike.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

QStringList PacketIO::readStringList()
{
    const qint32 count = readInt();
    // Here the limit bounds the number of entries; readString checks the length of each one
    // separately.
    checkLimit(count);
    QStringList list;
    for (qint32 i = 0; i < count; ++i)
        list.append(readString());
    return list;
}

QByteArray PacketIO::readBytes(int wait)
{
    const qint64 length = readLength();
    QByteArray bytes;
    readInto(nullptr, &bytes, length, wait);
    return bytes;
}

QDateTime PacketIO::readDateTime()
{
    // Bit n of the mask says whether field n follows. Mask 0x05 brings the two-byte first field
    // and the one-byte third, so packed holds four bytes, mask included; a full mask brings nine
    // bytes of fields.
    const quint8 mask = readByte();
    QByteArray packed(1, char(mask));
    constexpr int sizes[7] = {2, 1, 1, 1, 1, 1, 2};
    for (int field = 0; field < 7; ++field) {
        if (!(mask & (1 << field)))
            continue;
        char bytes[2];
        readExact(bytes, sizes[field], 0);
        packed.append(bytes, sizes[field]);
    }
    return unpackDateTime(packed);
}

Value PacketIO::readValue()
{
    return readValueAt(0);
}

Value PacketIO::readValueAt(int depth)
{
    Value value;
    switch (readByte()) {
    case Value::Int:
        value.setInt(readInt());
        break;
    case Value::Bool:
        value.setBool(readByte() != 0);
        break;
    case Value::Double: {
        char bytes[8];
        readExact(bytes, 8, 0);
        // The array borrows the local buffer without copying it, so the stream must not outlive
        // bytes.
        QDataStream stream(QByteArray::fromRawData(bytes, 8));
        stream.setByteOrder(QDataStream::LittleEndian);
        double number = 0.0;
        stream >> number;
        value.setDouble(number);
        break;
    }
    case Value::String:
        value.setString(readString());
        break;
    case Value::Bytes:
        value.setByteArray(readBytes());
        break;
    case Value::List: {
        // Checked before the list's count is read, which bounds the recursion between readValueAt
        // and readValuesAt. Depth starts at 0, so exactly maxValueDepth nested lists are accepted.
        if (depth >= maxValueDepth)
            fail(QStringLiteral("invalid length: values nested deeper than %1").arg(maxValueDepth));
        value.setList(readValuesAt(depth + 1));
        break;
    }
    case Value::DateTime:
        value.setDateTime(readDateTime());
        break;
    default: // empty, or an unknown tag: nothing more is read
        break;
    }
    return value;
}

QVector<Value> PacketIO::readValuesAt(int depth)
{
    const qint32 count = readInt();
    checkLimit(count);
    QVector<Value> list;
    for (qint32 i = 0; i < count; ++i)
        list.append(readValueAt(depth));
    return list;
}

QVector<Value> PacketIO::readValueList()
{
    // The outer list is not counted as nesting: its entries start at depth 0, while those of a
    // List value found at depth 0 start at 1.
    return readValuesAt(0);
}

Variable PacketIO::readVariable()
{
    Variable variable{quint32(readInt())};
    // The flags decide what follows the id, value before time stamp; with neither, the variable
    // takes five bytes.
    const quint8 flags = readByte();
    if (flags & VariableFlag::isValid)
        variable.setValue(readValue());
    if (flags & VariableFlag::isList)
        qDebug() << "list not defined yet";
    else if (flags & VariableFlag::hasTimeStamp)
        variable.setTimeStamp(readDateTime());
    variable.setRequest(flags & VariableFlag::isRequest);
    variable.setRawData(flags & VariableFlag::isRawData);
    return variable;
}

QUuid PacketIO::readUuid()
{
    char bytes[16];
    readExact(bytes, 16, 0);
    // Widening as unsigned keeps high bytes from sign-extending in the shifts: 34 12 at bytes 4
    // and 5 gives 0x1234.
    const auto byte = [&bytes](int i) { return uint(quint8(bytes[i])); };
    return QUuid(uint(fromLittleEndian32(bytes)), ushort(byte(4) | (byte(5) << 8)), ushort(byte(6) | (byte(7) << 8)),
                 uchar(byte(8)), uchar(byte(9)), uchar(byte(10)), uchar(byte(11)), uchar(byte(12)), uchar(byte(13)),
                 uchar(byte(14)), uchar(byte(15)));
}

QJsonObject PacketIO::headerToJson(const PacketHeader &header)
{
    // A type outside the enum has no key and appears as an empty string, so its number is not in
    // the result.
    const char *key = QMetaEnum::fromType<LKiroPacketType::Enum>().valueToKey(header.type);
    return QJsonObject{
        {QStringLiteral("sig"), header.sig},
        {QStringLiteral("seq"), header.seq},
        {QStringLiteral("type"), key ? QString::fromLatin1(key) : QString()},
        {QStringLiteral("attr"), header.attr},
    };
}

} // namespace Quor::Ferlo::Synchronizer
