// Drives the long-lived MQTT connection against a broker scripted by the
// input, on the other end of a socket pair. Each step of the script is one
// broker packet (CONNACK variants, PUBLISH at every QoS with repeated or
// chosen identifiers, PUBREL, SUBACK codes, the other acknowledgements,
// oversize remaining lengths, raw bytes, a packet split in two), a client
// call (subscribe, publish, unsubscribe, close, reconnect) or one of the
// connection's timers firing. After every step what the client wrote is read
// back and held against what the broker sent:
// - the client writes only whole packets of the kinds a client sends;
// - messages are delivered only on an accepted session, with the topic and
//   payload that were sent; a QoS 1 message is acknowledged with its
//   identifier, a QoS 2 message is delivered once until its PUBREL and every
//   copy of it gets its PUBREC; a PUBREL gets its PUBCOMP;
// - a packet that breaks the protocol, a stalled packet, a PINGREQ left
//   unanswered or a CONNACK that does not come all close the transport;
// - the session state follows the transport;
// - every packet the broker sends, taken off the same bytes by a reader of
//   its own, decodes within its body when the client would accept it, and
//   encodes back within the writers' limits (what a separate reader target
//   checked on unstructured bytes, which rarely got past a fixed header).
// Raw bytes can put the stream out of step, so after them only the first
// rule is checked until the next connection.
//
// Layout: byte 0 sets the largest packet body accepted (16 + 64 per unit);
// then steps, each a byte (mod 16) and its fields: 0 to 5 and 15 a broker
// packet, 6 one split in two (a byte: where; bit 7 fires the stall timer in
// between), 7 subscribe, 8 publish, 9 unsubscribe, 10 a timer (ping, answer
// or stall), 11 a new connection, 12 the broker goes away, 13 the client
// closes, 14 the next delivery's receiver deletes the connection. A broker
// packet is a byte (mod 8: CONNACK, PUBLISH twice, PUBREL, SUBACK, another
// acknowledgement or PINGRESP, an oversize length, raw bytes) and its fields.
// PAVIK_FUZZ_TRACE=1 prints every step and what came of it.
#include "mqtt/qmqttcodec.h"
#include "mqtt/qmqttsocket.h"

#include "fuzzsupport.h"

#include <QAbstractEventDispatcher>
#include <QBuffer>
#include <QPointer>
#include <QSet>
#include <QSslSocket>
#include <QTimerEvent>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// PAVIK_FUZZ_TRACE=1 prints each step and what came of it, for reading a reproducer.
bool tracing()
{
    static const bool on = qEnvironmentVariableIsSet("PAVIK_FUZZ_TRACE");
    return on;
}

// Never resolved: the transport is handed over already connected.
const QUrl brokerUrl(QStringLiteral("mqtt://broker.invalid"));

// Topics a broker sends; the last entry stands for one taken from the input.
const char *const brokerTopics[] = {
    "Project/77/Hash",
    "Tolvex/State/77/Equipment/DimmingLight/12/On",
    "Zenkot/Reply/77/{6f1c2e7a-0d4b-4c55-9a39-2b1f0c4e8d11}",
    "Project/77/Local/Preset/ButtonPreset/1",
    "a/b",
    "",
    "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", // UTF-8 text
    "bad\xC3\x28utf8",
    "cut\0after",
};
constexpr int brokerTopicCount = int(sizeof brokerTopics / sizeof *brokerTopics);

// Timers told apart by interval: the PINGREQ interval is fixed by the
// connection, the other two are set here to values no reconnect back-off
// (whole seconds) can take; the read hold (1 ms) is shorter than them all.
constexpr int pingInterval = 30000;
constexpr int answerTimeout = 15001;
constexpr int stallTimeout = 5001;

QByteArray identified(quint8 firstByte, quint16 id, int length)
{
    QByteArray body;
    body.append(char(id >> 8));
    body.append(char(id & 0xFF));
    body = body.left(length);
    while (body.size() < length)
        body.append('\0');
    QByteArray out = mqttFixedHeader(firstByte & 0xF0, quint64(body.size()));
    out[0] = char(firstByte);
    return out + body;
}

// The broker's bytes read as packets the way the client reads them, and
// each decoded by its kind. Stops at the first stream it cannot read.
class BrokerStream
{
public:
    void feed(const QByteArray &bytes)
    {
        if (m_failed)
            return;
        m_bytes.append(bytes);
        QBuffer device(&m_bytes);
        device.open(QIODevice::ReadOnly);
        QMqttPacket packet;
        for (;;) {
            const QMqttPacketReader::Status status = m_reader.take(&device, &packet);
            if (status == QMqttPacketReader::Failed) {
                m_failed = true;
                break;
            }
            if (status == QMqttPacketReader::Incomplete)
                break;
            check(packet);
        }
        m_bytes.remove(0, int(device.pos()));
    }

private:
    static void check(const QMqttPacket &packet)
    {
        QString topic;
        quint16 id = 0;
        int flags = 0;
        // A packet the client accepts must decode within its body.
        const bool accepted = mqttPacketViolation(packet).isEmpty();
        switch (packet.type()) {
        case MqttConnAck:
            mqttReadConnAck(packet.body, &flags);
            break;
        case MqttPublish: {
            const QByteArray payload = mqttReadPublish(packet.body, &topic, packet.qos() > 0 ? &id : nullptr);
            const int fields = 2 + topic.toUtf8().size() + (packet.qos() > 0 ? 2 : 0);
            require(!(accepted && packet.qos() > 0 && id == 0));
            require(!(accepted && !topic.contains(QChar(0xFFFD)) && fields + payload.size() > packet.body.size()));
            break;
        }
        case MqttSubAck:
            mqttReadSubAck(packet.body, &id);
            break;
        default:
            mqttReadPacketId(packet.body, &id);
            break;
        }
        // What was read must encode back within the writers' limits.
        try {
            mqttFixedHeader(packet.firstByte, quint64(packet.body.size()), packet.qos(), packet.dup(), packet.retain());
        } catch (const QMqttTooBig &) {
            __builtin_trap();
        }
    }

    QByteArray m_bytes;
    QMqttPacketReader m_reader;
    bool m_failed = false;
};

// The broker's end: what it sends goes straight into the pair (and through
// a reader of its own), what the client wrote is read back as packets.
class Peer
{
public:
    explicit Peer(int fd) : m_fd(fd) {}
    ~Peer() { ::close(m_fd); }
    Peer(const Peer &) = delete;
    Peer &operator=(const Peer &) = delete;

    void send(const QByteArray &bytes)
    {
        m_sent.feed(bytes);
        ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    void shutdown() { ::shutdown(m_fd, SHUT_RDWR); }

    // Reads what came; true when anything did.
    bool drain()
    {
        bool any = false;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got <= 0)
                return any;
            m_bytes.append(buffer, int(got));
            any = true;
        }
    }

    // The whole packets the client wrote since the last call.
    QList<QMqttPacket> packets()
    {
        drain();
        QList<QMqttPacket> out;
        QBuffer device(&m_bytes);
        device.open(QIODevice::ReadOnly);
        QMqttPacket packet;
        for (;;) {
            const QMqttPacketReader::Status status = m_reader.take(&device, &packet);
            require(status != QMqttPacketReader::Failed);
            if (status == QMqttPacketReader::Incomplete)
                break;
            out << packet;
        }
        m_bytes.remove(0, int(device.pos()));
        return out;
    }

private:
    int m_fd;
    QByteArray m_bytes;
    QMqttPacketReader m_reader;
    BrokerStream m_sent;
};

// What the step asked of the client, and so which packets it may write.
enum class Ask { Nothing, Connect, Publish, Subscribe, Unsubscribe, Ping, Close };

// The broker packet a step completes, as far as the checks need it.
struct Sent
{
    enum Kind { None, ConnAck, Publish, PubRel, Plain, Violation, Raw } kind = None;
    int code = 0;        // CONNACK return code
    int length = 0;      // body length where it matters
    int qos = 0;
    quint16 id = 0;
    QString topic;       // as the client must decode it
    QByteArray payload;
};

class Harness
{
public:
    explicit Harness(FuzzSupport::Input &input) : in(input) {}
    ~Harness()
    {
        delete socket;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void run()
    {
        maximumPacket = 16 + 64 * quint32(in.byte());
        connect();
        for (int steps = 0; steps < 96 && !in.atEnd(); ++steps)
            step();
    }

private:
    // A new socket pair, and a new QMqttSocket when there is none, opened on it.
    void connect()
    {
        int fds[2];
        require(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
        if (socket) {
            socket->close(true);
            finishStep(Ask::Close, Sent());
            // What a dropped connection left unread goes, as a connect to the
            // host would drop it; the pair stands in for that connect.
            socket->sslSocket()->abort();
        }
        peer.reset(new Peer(fds[1]));
        if (!socket)
            createSocket();
        require(socket->sslSocket()->setSocketDescriptor(fds[0]));
        pending.clear();
        inStep = true;
        socket->open(brokerUrl);
        pump();
        inStep = false;
        trusted = true;
        pingOutstanding = false;
        sessionUp = false;
        transportWasOpen = transportOpen();
        const QList<QMqttPacket> packets = peer->packets();
        require(packets.size() == 1 && packets.first().type() == MqttConnect);
        clearSignals();
    }

    void createSocket()
    {
        socket = new QMqttSocket;
        socket->setMaximumPacketSize(maximumPacket);
        socket->setAnswerTimeout(answerTimeout);
        socket->setStallTimeout(stallTimeout);
        QObject::connect(socket, &QMqttSocket::recvMessage, [this](const QString &topic, const QByteArray &payload) {
            require(inStep);
            deliveries.append({topic, payload});
            if (deleteOnMessage) {
                deleteOnMessage = false;
                deleted = true;
                delete socket; // a receiver may drop the connection from inside the delivery
            }
        });
        QObject::connect(socket, &QMqttSocket::connected, [this]() { ++connectedSignals; });
        QObject::connect(socket, &QMqttSocket::disconnected, [this]() { ++disconnectedSignals; });
        QObject::connect(socket, &QObject::destroyed, [this]() { socket = nullptr; });
    }

    void clearSignals()
    {
        deliveries.clear();
        connectedSignals = disconnectedSignals = 0;
        deleted = false;
    }

    void pump()
    {
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        for (int i = 0; i < 32; ++i) {
            const bool events = dispatcher->processEvents(QEventLoop::AllEvents);
            const bool bytes = peer->drain();
            // A held read ends within its interval; here at once, so that a
            // step sees what it sent handled.
            const bool held = socket && socket->readHoldInterval() > 0 && fireTimer(socket->readHoldInterval());
            if (!events && !bytes && !held)
                break;
        }
    }

    bool transportOpen() const
    {
        return socket && socket->sslSocket()->state() == QAbstractSocket::ConnectedState;
    }

    bool fireTimer(int interval)
    {
        if (!socket)
            return false;
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(socket);
        for (const auto &timer : timers) {
            if (timer.interval == interval) {
                QTimerEvent event(timer.timerId);
                QCoreApplication::sendEvent(socket, &event);
                return true;
            }
        }
        return false;
    }

    QString topicText(QByteArray *wire)
    {
        const quint8 pick = in.byte();
        const int index = pick % (brokerTopicCount + 1);
        if (index == brokerTopicCount) {
            *wire = in.shortBytes();
        } else {
            const char *topic = brokerTopics[index];
            // The entry with a NUL keeps its tail.
            *wire = QByteArray(topic, index == brokerTopicCount - 1 ? 9 : int(std::strlen(topic)));
        }
        return QString::fromUtf8(wire->constData(), int(qstrnlen(wire->constData(), uint(wire->size()))));
    }

    quint16 packetId()
    {
        // Mostly a few identifiers, so that repeats and out-of-order flows are common.
        const quint8 pick = in.byte();
        return pick < 0xF0 ? quint16(1 + pick % 4) : in.word();
    }

    // The next broker packet the script asks for; one whose body is past
    // the connection's limit is a violation, whatever it holds.
    QByteArray brokerPacket(Sent &sent)
    {
        const QByteArray bytes = buildPacket(sent);
        if (sent.kind != Sent::Raw && bodyLength(bytes) > maximumPacket)
            sent.kind = Sent::Violation;
        return bytes;
    }

    // The remaining length of a packet the harness built.
    static quint32 bodyLength(const QByteArray &packet)
    {
        quint32 length = 0;
        for (int i = 1; i < packet.size() && i < 5; ++i) {
            length |= quint32(quint8(packet.at(i)) & 0x7F) << (7 * (i - 1));
            if (!(quint8(packet.at(i)) & 0x80))
                break;
        }
        return length;
    }

    QByteArray buildPacket(Sent &sent)
    {
        const quint8 op = in.byte();
        switch (op % 8) {
        case 0: { // CONNACK: accepted, refused, or the wrong length
            const quint8 flags = in.byte();
            const quint8 variant = in.byte();
            sent.code = variant % 8 < 5 ? 0 : variant % 8 - 4;
            sent.length = (variant >> 3) % 4 == 3 ? (variant >> 5) % 4 : 2;
            QByteArray body;
            body.append(char(flags));
            body.append(char(sent.code));
            body = body.left(sent.length);
            while (body.size() < sent.length)
                body.append('\0');
            sent.kind = sent.length < 2 ? Sent::Violation : Sent::ConnAck;
            return mqttFixedHeader(MqttConnAck, quint64(body.size())) + body;
        }
        case 1:
        case 2: { // PUBLISH
            const quint8 flags = in.byte();
            sent.qos = flags & 3;
            QByteArray topic;
            sent.topic = topicText(&topic);
            sent.id = sent.qos > 0 ? packetId() : 0;
            sent.payload = in.shortBytes();
            QByteArray body;
            body.append(char(topic.size() >> 8));
            body.append(char(topic.size() & 0xFF));
            body.append(topic);
            if (sent.qos > 0) {
                body.append(char(sent.id >> 8));
                body.append(char(sent.id & 0xFF));
            }
            body.append(sent.payload);
            const bool pastBody = flags & 0x40;
            if (pastBody) {
                // A topic length that runs past the end of the body.
                const int length = body.size() - 1 + in.byte();
                body[0] = char(length >> 8);
                body[1] = char(length & 0xFF);
            }
            const bool broken = pastBody || (sent.qos > 0 && sent.id == 0);
            sent.kind = broken ? Sent::Violation : Sent::Publish;
            return mqttFixedHeader(MqttPublish, quint64(body.size()), sent.qos, flags & 4, flags & 8) + body;
        }
        case 3: { // PUBREL, with its flags or without, of two bytes or not
            sent.id = packetId();
            const quint8 variant = in.byte();
            sent.length = variant % 8 < 6 ? 2 : variant % 8 - 5;
            sent.kind = sent.length < 2 ? Sent::Violation : Sent::PubRel;
            return identified(variant & 0x80 ? 0x60 : 0x62, sent.id, sent.length);
        }
        case 4: { // SUBACK with a few return codes
            const quint16 id = packetId();
            const quint8 count = in.byte() % 6;
            QByteArray body;
            body.append(char(id >> 8));
            body.append(char(id & 0xFF));
            static const char codes[] = {0, 1, 2, char(0x80)};
            for (int i = 0; i < count; ++i) {
                const quint8 code = in.byte();
                body.append(code < 0xF0 ? codes[code % 4] : char(code));
            }
            sent.kind = Sent::Plain;
            return mqttFixedHeader(MqttSubAck, quint64(body.size())) + body;
        }
        case 5: { // the other acknowledgements and PINGRESP, of any length
            static const quint8 types[] = {MqttPubAck, MqttPubRec, MqttPubComp, MqttUnsubAck, MqttPingResp};
            const quint8 type = types[in.byte() % 5];
            const int length = in.byte() % 5;
            sent.kind = length < 2 && type != MqttPingResp ? Sent::Violation : Sent::Plain;
            return identified(type, packetId(), length);
        }
        case 6: { // a remaining length past the connection's limit
            const quint32 over = maximumPacket + 1 + (quint32(in.word()) << in.byte() % 13);
            sent.kind = Sent::Violation;
            return mqttFixedHeader(MqttPublish, qMin(over, mqttMaxRemainingLength)) + in.bytes(in.byte() % 8);
        }
        default: // raw bytes
            sent.kind = Sent::Raw;
            return in.shortBytes();
        }
    }

    void step()
    {
        const quint8 what = in.byte();
        if (!socket && what % 16 != 11)
            return; // deleted by a receiver: only a reconnect brings one back
        Sent sent;
        Ask ask = Ask::Nothing;
        inStep = true;
        switch (what % 16) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5: { // a broker packet, whole
            peer->send(brokerPacket(sent));
            pump();
            break;
        }
        case 6: { // a broker packet split in two, perhaps stalled in between
            const quint8 split = in.byte();
            const bool stall = split & 0x80;
            const QByteArray bytes = brokerPacket(sent);
            const int at = bytes.isEmpty() ? 0 : (split & 0x7F) % bytes.size();
            peer->send(bytes.left(at));
            pump();
            if (stall && at > 0 && socket) {
                const bool wasOpen = transportOpen();
                const bool fired = fireTimer(stallTimeout);
                pump();
                if (trusted && wasOpen)
                    require(!fired || !transportOpen()); // a packet that stops half-way closes the connection
                if (fired)
                    sent.kind = Sent::Raw; // what follows goes nowhere or out of step
            }
            peer->send(bytes.mid(at));
            pump();
            break;
        }
        case 7: { // the client subscribes
            ask = Ask::Subscribe;
            QStringList topics;
            for (int n = 1 + in.byte() % 3; n > 0; --n) {
                QByteArray wire;
                topics << topicText(&wire);
            }
            socket->subscribe(topics);
            pump();
            break;
        }
        case 8: { // the client publishes
            ask = Ask::Publish;
            QByteArray wire;
            const QString topic = topicText(&wire);
            socket->publish(topic, in.shortBytes());
            pump();
            break;
        }
        case 9: { // the client unsubscribes
            ask = Ask::Unsubscribe;
            QByteArray wire;
            socket->unsubscribe({topicText(&wire)});
            pump();
            break;
        }
        case 10: { // a timer fires
            const quint8 which = in.byte() % 3;
            if (which == 0) {
                // The PINGREQ timer, which shares its interval with the
                // longest back-off, runs only on an accepted session.
                if (!socket->isConnected())
                    break;
                ask = Ask::Ping;
                const bool outstanding = pingOutstanding;
                const bool fired = fireTimer(pingInterval);
                pump();
                if (fired && trusted && outstanding)
                    require(!transportOpen()); // no answer to the last PINGREQ
            } else {
                const bool connecting = !socket->isConnected() && transportOpen();
                const bool fired = fireTimer(which == 1 ? answerTimeout : stallTimeout);
                pump();
                if (fired && trusted && (which == 2 || connecting))
                    require(!transportOpen());
            }
            break;
        }
        case 11: // a new connection
            inStep = false;
            connect();
            return;
        case 12: // the broker goes away
            peer->shutdown();
            pump();
            break;
        case 13: // the client closes
            ask = Ask::Close;
            socket->close(in.flag());
            pump();
            break;
        case 14: // the next delivery's receiver deletes the connection
            deleteOnMessage = true;
            break;
        default: // the broker sends a packet while nothing else happens
            peer->send(brokerPacket(sent));
            pump();
            break;
        }
        inStep = false;
        finishStep(ask, sent);
    }

    // Holds what the client did in the step against what it was sent.
    void finishStep(Ask ask, const Sent &sent)
    {
        const QList<QMqttPacket> packets = peer->packets();
        if (sent.kind == Sent::Raw)
            trusted = false;
        bool deliveredNow = false;
        QList<quint16> pubAcks, pubRecs, pubComps;
        for (const QMqttPacket &packet : packets) {
            quint16 id = 0;
            mqttReadPacketId(packet.body, &id);
            switch (packet.type()) {
            case MqttPublish:
                require(ask == Ask::Publish && packet.qos() == 0);
                break;
            case MqttSubscribe:
                require(ask == Ask::Subscribe && id != 0 && packet.qos() == 1);
                break;
            case MqttUnsubscribe:
                require(ask == Ask::Unsubscribe && id != 0 && packet.qos() == 1);
                break;
            case MqttPingReq:
                require(ask == Ask::Ping);
                pingOutstanding = true;
                break;
            case MqttDisconnect:
                require(ask == Ask::Close);
                break;
            case MqttPubAck:
                pubAcks << id;
                break;
            case MqttPubRec:
                pubRecs << id;
                break;
            case MqttPubComp:
                pubComps << id;
                break;
            default:
                __builtin_trap(); // not a packet a client sends (CONNECT only opens)
            }
        }
        if (tracing()) {
            QByteArray types;
            for (const QMqttPacket &packet : packets)
                types += QByteArray::number(packet.type() >> 4) + ' ';
            std::fprintf(stderr, "step ask=%d sent=%d code=%d length=%d qos=%d id=%u | delivered=%d connected=%d "
                                 "disconnected=%d client=[%s] open=%d->%d session=%d\n",
                         int(ask), int(sent.kind), sent.code, sent.length, sent.qos, sent.id, int(deliveries.size()),
                         connectedSignals, disconnectedSignals, types.constData(), transportWasOpen, transportOpen(),
                         socket ? int(socket->isConnected()) : -1);
        }
        if (!trusted) {
            clearSignals();
            return;
        }
        // A step completes at most one broker packet, so everything the
        // client did in it answers that packet.
        const bool sessionBefore = sessionUp;
        if (sent.kind != Sent::None && sent.kind != Sent::Raw)
            pingOutstanding = false;
        switch (sent.kind) {
        case Sent::ConnAck:
            // Accepted only when the broker said yes.
            require(connectedSignals == 0 || sent.code == 0);
            if (sent.code == 0 && sent.length == 2 && transportWasOpen)
                require(connectedSignals == 1);
            break;
        case Sent::Publish: {
            const bool handled = sessionBefore && transportWasOpen;
            const int expected = !handled || sent.qos == 3 ? 0 : sent.qos < 2 ? 1 : !pending.contains(sent.id);
            require(deliveries.size() == expected);
            for (const auto &delivery : qAsConst(deliveries))
                require(delivery.first == sent.topic && delivery.second == sent.payload);
            deliveredNow = !deliveries.isEmpty();
            if (deleted) {
                // The connection went with its answers, written or not.
                pubAcks.clear();
                pubRecs.clear();
                break;
            }
            require(pubAcks == (handled && sent.qos == 1 ? QList<quint16>{sent.id} : QList<quint16>{}));
            require(pubRecs == (handled && sent.qos == 2 ? QList<quint16>{sent.id} : QList<quint16>{}));
            if (handled && sent.qos == 2)
                pending.insert(sent.id);
            pubAcks.clear();
            pubRecs.clear();
            break;
        }
        case Sent::PubRel:
            // A PUBREL is answered whenever it can be read.
            if (transportWasOpen && sent.length == 2)
                require(pubComps == QList<quint16>{sent.id});
            require(pubComps.isEmpty() || pubComps == QList<quint16>{sent.id});
            if (!pubComps.isEmpty())
                pending.remove(sent.id);
            pubComps.clear();
            break;
        case Sent::Violation:
            // Nothing of it is delivered; the connection is dropped.
            require(deliveries.isEmpty());
            require(!transportOpen());
            break;
        default:
            break;
        }
        require(pubAcks.isEmpty() && pubRecs.isEmpty() && pubComps.isEmpty());
        if (!deliveredNow)
            require(deliveries.isEmpty());
        require(connectedSignals == 0 || sent.kind == Sent::ConnAck);
        if (connectedSignals > 0)
            sessionUp = true;
        if (disconnectedSignals > 0) {
            require(sessionBefore || connectedSignals > 0);
            sessionUp = false;
        }
        if (socket) {
            // The session state follows the transport.
            if (!transportOpen()) {
                require(socket->state() == QAbstractSocket::UnconnectedState);
                sessionUp = false;
            }
            require(socket->isConnected() == sessionUp);
        } else {
            sessionUp = false;
        }
        transportWasOpen = transportOpen();
        clearSignals();
    }

public:
    FuzzSupport::Input &in;
    QPointer<QMqttSocket> socket;
    std::unique_ptr<Peer> peer;
    quint32 maximumPacket = 0;
    QList<QPair<QString, QByteArray>> deliveries;
    int connectedSignals = 0;
    int disconnectedSignals = 0;
    bool inStep = false;
    bool deleteOnMessage = false;
    bool deleted = false;
    bool trusted = true;         // no raw bytes since the connection began
    bool sessionUp = false;      // an accepted CONNACK, not yet lost
    bool transportWasOpen = true;
    bool pingOutstanding = false;
    QSet<quint16> pending;       // QoS 2 identifiers delivered, PUBREL not yet answered
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::Input input(data, size);
    Harness harness(input);
    harness.run();
    return 0;
}
