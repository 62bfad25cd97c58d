/*
 * Builds and reads MQTT packets as byte arrays. The building functions join length-prefixed
 * strings and identifiers into a body and put the fixed header in front; the reading functions
 * take a body whose header is already gone. QMqttPacketReader cuts whole packets out of a device's
 * stream. The body readers report no error and put zero or nothing in place of absent bytes, so
 * mqttPacketViolation is what tells a short body from a real one. Strings and packets over their
 * limits throw QMqttTooBig.
 */
#include "mqtt/qmqttcodec.h"

#include <QIODevice>

#include <cstring>

QMqttTooBig::QMqttTooBig()
    : std::length_error("to big")
{
}

namespace {

// High byte first, as MQTT sends its integers: 0x1234 goes out as 12 34.
void appendUInt16(QByteArray &out, quint16 value)
{
    out.append(char(value >> 8));
    out.append(char(value & 0xFF));
}

// Bytes past the end count as zero: a body of the single byte 01, read at offset 0, gives 0x0100.
quint16 readUInt16(const QByteArray &body, int offset)
{
    const auto at = [&](int i) { return i < body.size() ? quint8(body.at(i)) : quint8(0); };
    return quint16((at(offset) << 8) | at(offset + 1));
}

QByteArray packet(quint8 type, int qos, const QByteArray &body, bool dup = false, bool retain = false)
{
    QByteArray out = mqttFixedHeader(type, quint64(body.size()), qos, dup, retain);
    out.append(body);
    return out;
}

QByteArray identifierPacket(quint8 type, int qos, quint16 packetId)
{
    QByteArray body;
    appendUInt16(body, packetId);
    return packet(type, qos, body);
}

} // namespace

QByteArray mqttFixedHeader(quint8 type, quint64 remainingLength, int qos, bool dup, bool retain)
{
    if (remainingLength > mqttMaxRemainingLength)
        throw QMqttTooBig();
    QByteArray out;
    out.reserve(5);
    // The QoS sits in bits 1 and 2: type 0x30 with QoS 1 gives 0x32.
    quint8 first = (type & 0xF0) | ((qos * 2) & 6);
    if (retain)
        first |= 1;
    if (dup)
        first |= 8;
    out.append(char(first));
    // Seven bits a byte, lowest group first, the top bit saying that more follow: 300 becomes AC
    // 02. A length of 0 skips the loop and still gets its one byte below.
    while (remainingLength >= 128) {
        out.append(char((remainingLength & 0x7F) | 0x80));
        remainingLength >>= 7;
    }
    out.append(char(remainingLength));
    return out;
}

QByteArray mqttString(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // The prefix has 16 bits and counts UTF-8 bytes, not characters: 40000 Cyrillic letters take
    // 80000 bytes and throw.
    if (utf8.size() > 0xFFFF)
        throw QMqttTooBig();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    appendUInt16(out, quint16(utf8.size()));
    out.append(utf8);
    return out;
}

QByteArray mqttConnectHeader(const QString &protocolName, quint8 protocolLevel, quint8 connectFlags, quint16 keepAlive)
{
    QByteArray out = mqttString(protocolName);
    out.append(char(protocolLevel));
    out.append(char(connectFlags));
    appendUInt16(out, keepAlive);
    return out;
}

QByteArray mqttTopicHeader(const QString &topic, std::optional<quint16> packetId)
{
    QByteArray out = mqttString(topic);
    if (packetId)
        appendUInt16(out, *packetId);
    return out;
}

QByteArray mqttPacketConnect(const QString &clientId, const QString &userName, const QString &password,
                             quint8 protocolLevel, quint16 keepAlive)
{
    // MQTT 3.1.1 allows a password only together with a user name; a password
    // without one travels with an empty user name rather than being dropped.
    const bool hasPassword = !password.isEmpty();
    const bool hasUser = !userName.isEmpty() || hasPassword;
    // Bit 0x02 asks for a clean session. With a user name and a password the flags become 0xC2,
    // and the strings must follow in the order client, user, password, since the broker finds them
    // by these flags.
    quint8 flags = 0x02;
    if (hasUser)
        flags |= 0x80;
    if (hasPassword)
        flags |= 0x40;
    QByteArray body = mqttConnectHeader(QStringLiteral("MQTT"), protocolLevel, flags, keepAlive);
    body.append(mqttString(clientId));
    if (hasUser)
        body.append(mqttString(userName));
    if (hasPassword)
        body.append(mqttString(password));
    return packet(MqttConnect, 0, body);
}

QByteArray mqttPacketPublish(const QString &topic, std::optional<quint16> packetId, int qos, bool dup, bool retain,
                             const QByteArray &payload)
{
    // The identifier is written whenever it is given, whatever the QoS. The caller must pass one
    // for QoS 1 and 2 and none for QoS 0, or the receiver takes payload bytes for an identifier or
    // the reverse.
    QByteArray header = mqttTopicHeader(topic, packetId);
    const quint64 length = quint64(header.size()) + quint64(payload.size());
    // Throws on an oversized length before the narrowing to int below.
    QByteArray out = mqttFixedHeader(MqttPublish, length, qos, dup, retain);
    out.reserve(out.size() + int(length));
    out.append(header);
    out.append(payload);
    return out;
}

QByteArray mqttPacketPubAck(quint16 packetId) { return identifierPacket(MqttPubAck, 0, packetId); }
QByteArray mqttPacketPubRec(quint16 packetId) { return identifierPacket(MqttPubRec, 0, packetId); }
// The standard fixes the low four bits of PUBREL, SUBSCRIBE and UNSUBSCRIBE at 0010; passing QoS 1
// produces just that pattern.
QByteArray mqttPacketPubRel(quint16 packetId) { return identifierPacket(MqttPubRel, 1, packetId); }
QByteArray mqttPacketPubComp(quint16 packetId) { return identifierPacket(MqttPubComp, 0, packetId); }

QByteArray mqttPacketSubscribe(const QStringList &topics, const QList<int> &qos, quint16 packetId)
{
    QByteArray body;
    appendUInt16(body, packetId);
    for (int i = 0; i < topics.size(); ++i) {
        body.append(mqttString(topics.at(i)));
        // Topics beyond the end of the QoS list ask for 0: three topics with {1, 2} request 1, 2
        // and 0.
        body.append(char(i < qos.size() ? qos.at(i) & 0xFF : 0));
    }
    return packet(MqttSubscribe, 1, body);
}

QByteArray mqttPacketUnsubscribe(const QStringList &topics, quint16 packetId)
{
    QByteArray body;
    appendUInt16(body, packetId);
    for (const QString &topic : topics)
        body.append(mqttString(topic));
    return packet(MqttUnsubscribe, 1, body);
}

// The explicit size keeps the zero length byte, at which a plain C string would end.
QByteArray mqttPacketPingReq() { return QByteArray("\xC0\x00", 2); }
QByteArray mqttPacketDisconnect() { return QByteArray("\xE0\x00", 2); }

int mqttReadConnAck(const QByteArray &body, int *ackFlags)
{
    if (ackFlags)
        *ackFlags = body.size() > 0 ? quint8(body.at(0)) : 0;
    // A missing return code reads as 0, the same as an accepted connection; mqttPacketViolation
    // tells the two apart by length.
    return body.size() > 1 ? quint8(body.at(1)) : 0;
}

void mqttReadPacketId(const QByteArray &body, quint16 *packetId)
{
    if (packetId)
        *packetId = readUInt16(body, 0);
}

QByteArray mqttReadPublish(const QByteArray &body, QString *topic, quint16 *packetId)
{
    return mqttReadPublish(body, topic, packetId, nullptr);
}

QByteArray mqttReadPublish(const QByteArray &body, QString *topic, quint16 *packetId, QMqttTopicCache *cache)
{
    const int topicLength = readUInt16(body, 0);
    // The announced length may exceed what arrived. For the body 00 05 'a' 'b' it is 5 but 2 bytes
    // are available: the topic becomes "ab", and the offset below, 7, lies past the end, so the
    // payload is empty.
    const int topicAvailable = qBound(0, body.size() - 2, topicLength);
    if (topic) {
        const char *bytes = body.constData() + 2;
        if (cache && cache->utf8.size() == topicAvailable
            && std::memcmp(cache->utf8.constData(), bytes, size_t(topicAvailable)) == 0) {
            *topic = cache->topic;
        } else {
            // The topic ends at its first zero byte, while the cache keeps all the raw bytes, as
            // the comparison above is made on those.
            const int cut = int(qstrnlen(bytes, uint(topicAvailable)));
            *topic = QString::fromUtf8(bytes, cut);
            if (cache) {
                cache->utf8 = QByteArray(bytes, topicAvailable);
                cache->topic = *topic;
            }
        }
    }
    int offset = 2 + topicLength;
    // Ask for the identifier only when the packet's QoS is above 0; otherwise the first two
    // payload bytes are consumed as one.
    if (packetId) {
        *packetId = readUInt16(body, offset);
        offset += 2;
    }
    if (offset >= body.size())
        return QByteArray();
    return body.mid(offset);
}

QList<int> mqttReadSubAck(const QByteArray &body, quint16 *packetId)
{
    mqttReadPacketId(body, packetId);
    QList<int> codes;
    // One code for each byte after the identifier. The cast keeps a refusal, 0x80, at 128 where a
    // signed char would give -128.
    for (int i = 2; i < body.size(); ++i)
        codes.append(quint8(body.at(i)));
    return codes;
}

// An empty result means no violation. Each length check comes before the read that depends on it,
// so the zeros readUInt16 puts for absent bytes are not mistaken for data.
QString mqttPacketViolation(const QMqttPacket &packet)
{
    const int length = packet.body.size();
    const char *identified = nullptr; // a packet that starts with its identifier
    switch (packet.type()) {
    case MqttConnAck:
        if (length < 2)
            return QStringLiteral("CONNACK has %1 of 2 bytes").arg(length);
        return QString();
    case MqttPublish: {
        if (length < 2)
            return QStringLiteral("PUBLISH has no topic length");
        // A topic length of 5 ends the topic at byte 7, so the body needs at least 7 bytes, and 9
        // with an identifier.
        const int topicEnd = 2 + readUInt16(packet.body, 0);
        if (topicEnd > length)
            return QStringLiteral("PUBLISH topic ends at byte %1 of %2").arg(topicEnd).arg(length);
        if (packet.qos() == 0)
            return QString();
        if (topicEnd + 2 > length)
            return QStringLiteral("PUBLISH of QoS %1 has no packet identifier").arg(packet.qos());
        if (readUInt16(packet.body, topicEnd) == 0)
            return QStringLiteral("PUBLISH of QoS %1 has packet identifier 0").arg(packet.qos());
        return QString();
    }
    case MqttPubAck: identified = "PUBACK"; break;
    case MqttPubRec: identified = "PUBREC"; break;
    case MqttPubRel: identified = "PUBREL"; break;
    case MqttPubComp: identified = "PUBCOMP"; break;
    case MqttSubAck: identified = "SUBACK"; break;
    case MqttUnsubAck: identified = "UNSUBACK"; break;
    default:
        return QString();
    }
    if (length < 2)
        return QStringLiteral("%1 has no packet identifier").arg(QLatin1String(identified));
    return QString();
}

// For example, 0x3B splits into type 0x30, QoS 1, dup and retain both set. A null pointer skips
// its field.
void mqttDecodeFirstByte(quint8 byte, quint8 *type, int *qos, bool *dup, bool *retain)
{
    if (type)
        *type = byte & 0xF0;
    if (qos)
        *qos = (byte >> 1) & 3;
    if (dup)
        *dup = byte & 0x08;
    if (retain)
        *retain = byte & 0x01;
}

QMqttPacketReader::QMqttPacketReader(quint32 maxRemainingLength)
    : m_maxRemainingLength(qMin(maxRemainingLength, mqttMaxRemainingLength))
{
}

void QMqttPacketReader::setMaxRemainingLength(quint32 length)
{
    m_maxRemainingLength = qMin(length, mqttMaxRemainingLength);
}

// Finds the packet's limits without consuming anything. The two results are written only on
// Complete; on Incomplete m_done and m_count tell how much has come and how much is expected.
QMqttPacketReader::Status QMqttPacketReader::inspectHeader(const char *header, qint64 available, int *headerLength,
                                                           qint64 *bodyLength)
{
    m_done = 0;
    m_count = 0;
    if (available <= 0)
        return Incomplete;
    const qint64 peeked = qMin<qint64>(available, 5);
    // Remaining length: at most four bytes; the fourth ends the field whatever
    // its top bit says, so the value never exceeds 268435455.
    quint64 remaining = 0;
    int length = 0;
    for (int i = 1; i < peeked; ++i) {
        const quint8 byte = quint8(header[i]);
        // The reverse of the loop in mqttFixedHeader: AC 02 gives 44 + (2 << 7) = 300.
        remaining |= quint64(byte & 0x7F) << (7 * (i - 1));
        if (!(byte & 0x80) || i == 4) {
            length = i + 1;
            break;
        }
    }
    // The length field has not ended yet, so one more byte than there is gets expected: 2 of 3
    // after 30 80.
    if (length == 0) {
        m_done = peeked;
        m_count = peeked + 1;
        return Incomplete;
    }
    // Tested before the wait for the body, so an oversized packet fails as soon as its header is
    // in.
    if (remaining > m_maxRemainingLength) {
        m_error = QStringLiteral("invalid length");
        return Failed;
    }
    // With a 2-byte header, a body of 300 and 102 bytes at hand, the progress is 100 of 300.
    if (available < length + qint64(remaining)) {
        m_done = available - length;
        m_count = qint64(remaining);
        return Incomplete;
    }
    *headerLength = length;
    *bodyLength = qint64(remaining);
    return Complete;
}

QMqttPacketReader::Status QMqttPacketReader::inspect(const char *bytes, qint64 size, int *headerLength,
                                                     qint64 *bodyLength)
{
    return inspectHeader(bytes, size, headerLength, bodyLength);
}

QMqttPacketReader::Status QMqttPacketReader::take(QIODevice *device, QMqttPacket *packet)
{
    m_done = 0;
    m_count = 0;
    // A failure rather than Incomplete, since a closed device will bring no further bytes.
    if (!device || !device->isOpen()) {
        m_error = QStringLiteral("unexpected close on while, readed %1 of %2").arg(0).arg(1);
        return Failed;
    }
    const qint64 available = device->bytesAvailable();
    if (available <= 0)
        return Incomplete;
    char header[5];
    // Peeking leaves the bytes in the device, so after Incomplete the next call begins at the same
    // packet start.
    const qint64 peeked = device->peek(header, qMin<qint64>(available, 5));
    if (peeked <= 0)
        return Incomplete;
    int headerLength = 0;
    qint64 remaining = 0;
    // A short peek (fewer bytes than there are) counts as all there is.
    const qint64 known = peeked < qMin<qint64>(available, 5) ? peeked : available;
    // known can be larger than the header buffer; inspectHeader looks at no more than its first
    // five bytes and uses the rest of the count as a number only.
    const Status status = inspectHeader(header, known, &headerLength, &remaining);
    if (status != Complete || !packet)
        return status; // with packet null: only asked how far the pending packet is
    // One read of the whole packet into the packet's own buffer, which a
    // reader that takes packet after packet keeps using; the header is then
    // moved out of the way in place.
    const qint64 total = headerLength + remaining;
    packet->body.resize(int(total));
    const qint64 read = device->read(packet->body.data(), total);
    // The bytes read are gone from the device and the packet's start is lost, so this can't be
    // retried as Incomplete.
    if (read != total) {
        m_error = QStringLiteral("at end, readed %1 of %2").arg(qMax<qint64>(0, read - headerLength)).arg(remaining);
        packet->body.clear();
        return Failed;
    }
    packet->firstByte = quint8(header[0]);
    packet->body.remove(0, headerLength);
    return Complete;
}
