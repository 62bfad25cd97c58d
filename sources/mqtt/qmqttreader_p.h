#pragma once

#include "mqtt/qmqttcodec.h"

#include <QBasicTimer>
#include <QSslSocket>

#include <functional>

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

    void setSocket(QSslSocket *s) { socket = s; }

    // Reads every whole packet the socket holds and hands each to handle,
    // until handle says Stop, the socket closes or no whole packet is left.
    // A read failure is logged at critical level and closes the socket. A
    // partial packet (re)arms stallTimer on owner while bytes keep coming.
    void readPackets(QObject *owner, const std::function<Next(const QMqttPacket &)> &handle);
    // The stall timer fired: logs the stall and closes the socket.
    void readStalled();
    // Forget the partial-packet tracking (new connection).
    void resetReader();
    // Writes one whole packet; false when the socket took less.
    bool writePacket(const QByteArray &bytes) { return socket->write(bytes) == bytes.size(); }

    QSslSocket *socket = nullptr;
    QMqttPacketReader reader;
    QBasicTimer stallTimer;
    int stallTimeout = 5000;
    qint64 lastPending = -1;
};
