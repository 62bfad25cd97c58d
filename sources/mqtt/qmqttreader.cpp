#include "mqtt/qmqttreader_p.h"

#include <QDebug>
#include <QPointer>

#include <cstring>
#include <limits>

namespace {

// The least a read asks the socket for: what a loaded link brings between two
// turns of the event loop fits in one call.
constexpr int mqttReadBlock = 64 * 1024;
// The most one read asks for beyond the block, for the rest of a large packet.
constexpr qint64 mqttLargestRead = 4 * 1024 * 1024;
// A tape that held a packet larger than this gives its memory back once empty.
constexpr int mqttKeptTapeCapacity = 1024 * 1024;

} // namespace

QMqttInputTape *QMqttInputTape::of(QSslSocket *socket)
{
    if (!socket)
        return nullptr;
    if (auto *tape = socket->findChild<QMqttInputTape *>(QString(), Qt::FindDirectChildrenOnly))
        return tape;
    return new QMqttInputTape(socket);
}

void QMqttInputTape::compact()
{
    if (head == 0)
        return;
    if (head == bytes.size()) {
        if (bytes.capacity() > mqttKeptTapeCapacity)
            bytes = QByteArray();
        else
            bytes.resize(0); // keeps the reserved block for the next read
    } else {
        bytes.remove(0, head);
    }
    head = 0;
}

void QMqttInputTape::clear()
{
    head = bytes.size();
    compact();
}

void QMqttReaderPrivate::readPackets(QObject *owner, const std::function<Next(const QMqttPacket &)> &handle)
{
    QPointer<QSslSocket> guard(socket);
    // The tape is the socket's child and goes with it; a handler may delete
    // both, or read from them again in a nested event loop: nothing here
    // keeps a position or pointer into the tape across a handler.
    QPointer<QMqttInputTape> tape(input);
    QMqttPacket packet;
    QString failure;
    bool more = true;
    while (more && failure.isEmpty()) {
        if (!guard || !tape || guard->state() == QAbstractSocket::UnconnectedState || !guard->isReadable())
            return;
        tape->compact();
        // One read call takes what the socket holds, up to the block, or the
        // rest of a large packet whose header is already in.
        qint64 wanted = mqttReadBlock;
        int headerLength = 0;
        qint64 bodyLength = 0;
        if (reader.inspect(tape->front(), tape->pending(), &headerLength, &bodyLength) == QMqttPacketReader::Incomplete
            && reader.pendingCount() > reader.pendingDone())
            wanted = qBound(wanted, reader.pendingCount() - reader.pendingDone(), mqttLargestRead);
        const int had = tape->bytes.size();
        wanted = qMin<qint64>(wanted, std::numeric_limits<int>::max() - had - 1);
        // Reserved, the block outlives the tape running empty between reads.
        if (tape->bytes.capacity() < had + int(wanted))
            tape->bytes.reserve(int(qMin<qint64>(std::numeric_limits<int>::max() - 1,
                                                 qMax<qint64>(had + wanted, 2 * qint64(tape->bytes.capacity())))));
        tape->bytes.resize(had + int(wanted));
        const qint64 got = guard->read(tape->bytes.data() + had, wanted);
        tape->bytes.resize(had + int(qMax<qint64>(0, got)));
        more = got == wanted;
        if (got > 0)
            inputArrived();

        // Every whole packet on the tape, before the event loop has its turn.
        while (guard && tape) {
            if (guard->state() == QAbstractSocket::UnconnectedState)
                return;
            const QMqttPacketReader::Status status
                = reader.inspect(tape->front(), tape->pending(), &headerLength, &bodyLength);
            if (status == QMqttPacketReader::Incomplete)
                break;
            if (status == QMqttPacketReader::Failed) {
                failure = reader.errorString();
                break;
            }
            packet.firstByte = quint8(*tape->front());
            packet.body.resize(int(bodyLength));
            std::memcpy(packet.body.data(), tape->front() + headerLength, size_t(bodyLength));
            tape->head += headerLength + int(bodyLength);
            const QString violation = mqttPacketViolation(packet);
            if (!violation.isEmpty()) {
                // Nothing of it is delivered or acknowledged: a broker that sends
                // this cannot be trusted with the rest of the stream either.
                failure = QStringLiteral("MQTT: protocol violation (%1), closing the connection").arg(violation);
                break;
            }
            if (handle(packet) == Stop) {
                if (tape)
                    tape->compact();
                return;
            }
        }
    }
    if (!guard || !tape)
        return;
    if (!failure.isEmpty()) {
        stallTimer.stop();
        lastPending = -1;
        qCritical().noquote() << failure;
        readFailed();
        if (guard)
            guard->close();
        return;
    }
    tape->compact();
    const qint64 pending = tape->pending();
    if (pending <= 0) {
        stallTimer.stop();
        lastPending = -1;
    } else if (pending != lastPending) {
        // Progress: give the rest of the packet a fresh stall interval.
        lastPending = pending;
        stallTimer.start(stallTimeout, Qt::CoarseTimer, owner);
    }
}

void QMqttReaderPrivate::readStalled()
{
    stallTimer.stop();
    lastPending = -1;
    if (!socket)
        return;
    int headerLength = 0;
    qint64 bodyLength = 0;
    if (input)
        reader.inspect(input->front(), input->pending(), &headerLength, &bodyLength); // refreshes the counts
    qCritical().noquote() << QStringLiteral("close or at end on wait, readed %1 of %2")
                                 .arg(reader.pendingDone())
                                 .arg(reader.pendingCount());
    readFailed();
    socket->close();
}

void QMqttReaderPrivate::resetReader()
{
    stallTimer.stop();
    lastPending = -1;
}

void QMqttReaderPrivate::clearInput()
{
    resetReader();
    if (input)
        input->clear();
}
