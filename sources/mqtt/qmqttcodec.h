#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class QIODevice;

// Wire layer of the MQTT 3.1.1 client: writers that build whole control
// packets (written to the socket with one write) and readers that decode the
// body of a received packet once its fixed header has been read.
//
// The writers refuse a remaining length above mqttMaxRemainingLength and a
// string whose UTF-8 form exceeds 65535 bytes by throwing QMqttTooBig ("to
// big"); every caller in this library catches it and reports a failed call.

// Refusal of a writer: what() is "to big".
class QMqttTooBig : public std::length_error
{
public:
    QMqttTooBig();
};

// The largest remaining length the variable-length integer can carry.
constexpr quint32 mqttMaxRemainingLength = 268435455u;
// Largest packet body a connection or request accepts unless told otherwise.
constexpr quint32 mqttDefaultMaximumPacketSize = 64u * 1024u * 1024u;

enum QMqttPacketType : quint8 {
    MqttConnect = 0x10,
    MqttConnAck = 0x20,
    MqttPublish = 0x30,
    MqttPubAck = 0x40,
    MqttPubRec = 0x50,
    MqttPubRel = 0x60,
    MqttPubComp = 0x70,
    MqttSubscribe = 0x80,
    MqttSubAck = 0x90,
    MqttUnsubscribe = 0xA0,
    MqttUnsubAck = 0xB0,
    MqttPingReq = 0xC0,
    MqttPingResp = 0xD0,
    MqttDisconnect = 0xE0,
};

// Writers.
QByteArray mqttFixedHeader(quint8 type, quint64 remainingLength, int qos = 0, bool dup = false, bool retain = false);
QByteArray mqttString(const QString &text);
QByteArray mqttConnectHeader(const QString &protocolName, quint8 protocolLevel, quint8 connectFlags, quint16 keepAlive);
QByteArray mqttTopicHeader(const QString &topic, std::optional<quint16> packetId);
QByteArray mqttPacketConnect(const QString &clientId, const QString &userName, const QString &password,
                             quint8 protocolLevel = 4, quint16 keepAlive = 60);
QByteArray mqttPacketPublish(const QString &topic, std::optional<quint16> packetId, int qos, bool dup, bool retain,
                             const QByteArray &payload);
QByteArray mqttPacketPubAck(quint16 packetId);
QByteArray mqttPacketPubRec(quint16 packetId);
QByteArray mqttPacketPubRel(quint16 packetId);
QByteArray mqttPacketPubComp(quint16 packetId);
QByteArray mqttPacketSubscribe(const QStringList &topics, const QList<int> &qos, quint16 packetId);
QByteArray mqttPacketUnsubscribe(const QStringList &topics, quint16 packetId);
QByteArray mqttPacketPingReq();
QByteArray mqttPacketDisconnect();

// Body readers. They make no length checks beyond staying inside the body:
// missing bytes read as zero. Callers check the remaining length first.
int mqttReadConnAck(const QByteArray &body, int *ackFlags);
void mqttReadPacketId(const QByteArray &body, quint16 *packetId);
// packetId null: the PUBLISH carries no identifier (QoS 0).
QByteArray mqttReadPublish(const QByteArray &body, QString *topic, quint16 *packetId);
QList<int> mqttReadSubAck(const QByteArray &body, quint16 *packetId);

// The last topic a reader decoded: a stream that stays on one topic has it
// decoded once and shares the string.
struct QMqttTopicCache
{
    QByteArray utf8;
    QString topic;
};
QByteArray mqttReadPublish(const QByteArray &body, QString *topic, quint16 *packetId, QMqttTopicCache *cache);

// The next packet identifier after current: never 0, so 65535 wraps to 1.
inline quint16 mqttNextPacketId(quint16 current)
{
    return current >= 0xFFFF ? quint16(1) : quint16(current + 1);
}

// One received control packet, taken whole off a device.
struct QMqttPacket
{
    quint8 firstByte = 0;
    QByteArray body;

    quint8 type() const { return firstByte & 0xF0; }
    int qos() const { return (firstByte >> 1) & 3; }
    bool dup() const { return firstByte & 0x08; }
    bool retain() const { return firstByte & 0x01; }
};

// Why a received packet breaks the protocol: its fields do not fit its
// remaining length (a topic past the body, a missing packet identifier), or a
// QoS 1 or 2 PUBLISH carries the packet identifier 0. Empty for a packet that
// can be read; extra bytes after the fields are tolerated.
QString mqttPacketViolation(const QMqttPacket &packet);

// Decodes a fixed-header first byte.
void mqttDecodeFirstByte(quint8 byte, quint8 *type, int *qos, bool *dup, bool *retain);

// Takes the next whole packet off a readable device without blocking. The
// device keeps the bytes of an incomplete packet, so nothing is buffered twice
// and the stream stays in step.
class QMqttPacketReader
{
public:
    enum Status {
        Complete,   // *packet holds the next packet, taken off the device
        Incomplete, // not enough bytes yet; nothing consumed
        Failed,     // the stream cannot be read further; errorString() says why
    };

    // Packets whose remaining length exceeds maxRemainingLength are refused
    // (at most mqttMaxRemainingLength).
    explicit QMqttPacketReader(quint32 maxRemainingLength = mqttMaxRemainingLength);

    quint32 maxRemainingLength() const { return m_maxRemainingLength; }
    void setMaxRemainingLength(quint32 length);

    // With packet null nothing is consumed; the status and counts still tell.
    Status take(QIODevice *device, QMqttPacket *packet);
    // Looks at the packet at the front of bytes (size of them there) without
    // consuming anything: Complete with the lengths of its fixed header and
    // body once it is all there. The counts and errorString() as for take().
    Status inspect(const char *bytes, qint64 size, int *headerLength, qint64 *bodyLength);

    QString errorString() const { return m_error; }
    // While Incomplete: bytes of the pending packet that are there, and how
    // many the whole body needs (while the header itself is incomplete: the
    // header bytes there and one more).
    qint64 pendingDone() const { return m_done; }
    qint64 pendingCount() const { return m_count; }

private:
    // header holds the first min(available, 5) bytes of the available ones.
    Status inspectHeader(const char *header, qint64 available, int *headerLength, qint64 *bodyLength);

    quint32 m_maxRemainingLength;
    QString m_error;
    qint64 m_done = 0;
    qint64 m_count = 0;
};
