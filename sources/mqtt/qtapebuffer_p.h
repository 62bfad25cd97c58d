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

    QByteArray *buf = nullptr;
    QByteArray internal;
    bool emissionPending = false;
    qint64 writtenSinceLastEmit = 0;
    int signalConnections = 0;
};
