#pragma once

#include "mqtt/qmqttcodec.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QObject>
#include <QSslSocket>

#include <functional>

// What was read off a transport and not yet taken as packets: a tape whose
// front (before head) is already taken. It hangs on the transport, so a
// one-shot request that leaves its session open hands the bytes behind its
// last packet over to the QMqttSocket that adopts the session.
class QMqttInputTape : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The tape of socket, made on first use.
    static QMqttInputTape *of(QSslSocket *socket);

    qint64 pending() const { return bytes.size() - head; }
    const char *front() const { return bytes.constData() + head; }
    // Drops the taken front, and the memory of a large packet once empty.
    void compact();
    void clear();

    QByteArray bytes;
    int head = 0;
};

// Shared base of the private classes of QMqttSocket and QMqttReply: the
// socket and the reading of whole packets off it, without blocking. A packet
// that stops arriving half-way is given up after the stall timeout.
class QMqttReaderPrivate
{
public:
    // What the packet handler wants after a packet.
    enum Next { Continue, Stop };

    virtual ~QMqttReaderPrivate() = default;
    // Called before the socket is closed for a packet that cannot be read.
    virtual void readFailed() {}
    // Called when a read brought new bytes, before any packet of them is handled.
    virtual void inputArrived() {}

    void setSocket(QSslSocket *s)
    {
        socket = s;
        input = QMqttInputTape::of(s);
    }

    // Reads what the socket holds, a large block per read call, onto the
    // input tape and hands each whole packet on it to handle, until handle
    // says Stop, the socket closes or the socket has nothing more. A read
    // failure is logged at critical level and closes the socket. A partial
    // packet (re)arms stallTimer on owner while bytes keep coming.
    void readPackets(QObject *owner, const std::function<Next(const QMqttPacket &)> &handle);
    // The stall timer fired: logs the stall and closes the socket.
    void readStalled();
    // Forget the partial-packet tracking (the input tape stays).
    void resetReader();
    // A new connection: forget the input of the last one as well.
    void clearInput();
    // Bytes on the input tape that are not a whole packet yet.
    qint64 pendingInput() const { return input ? input->pending() : 0; }
    // Writes one whole packet; false when the socket took less.
    bool writePacket(const QByteArray &bytes) { return socket->write(bytes) == bytes.size(); }

    QSslSocket *socket = nullptr;
    QMqttInputTape *input = nullptr; // owned by socket
    QMqttPacketReader reader;
    QBasicTimer stallTimer;
    int stallTimeout = 5000;
    qint64 lastPending = -1;
};
