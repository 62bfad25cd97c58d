#pragma once

#include "mqtt/qtapebuffer.h"

#include <QtCore/private/qiodevice_p.h>

class QTapeBufferPrivate : public QIODevicePrivate
{
    Q_DECLARE_PUBLIC(QTapeBuffer)

public:
    // Copies from the front without removing.
    qint64 peek(char *data, qint64 maxSize) override;
    QByteArray peek(qint64 maxSize) override;

    void _q_emit();
    // Drops the bytes already read from the front of the buffer.
    void compact();
    // Bytes not yet read.
    qint64 pending() const { return buf->size() - head; }

    QByteArray *buf = nullptr;
    // Where reading goes on in buf: a read moves it instead of moving the
    // rest of the buffer, so reading a large buffer in small pieces stays
    // linear. The read bytes go once they are at least half of the buffer.
    int head = 0;
    QByteArray internal;
    bool emissionPending = false;
    qint64 writtenSinceLastEmit = 0;
    int signalConnections = 0;
};
