#include "mqtt/qmqttreader_p.h"

#include <QPointer>

void QMqttReaderPrivate::readPackets(QObject *owner, const std::function<Next(const QMqttPacket &)> &handle)
{
    QPointer<QSslSocket> guard(socket);
    QMqttPacket packet;
    for (;;) {
        if (!guard || guard->state() == QAbstractSocket::UnconnectedState)
            return;
        QString failure;
        switch (reader.take(guard, &packet)) {
        case QMqttPacketReader::Complete: {
            const QString violation = mqttPacketViolation(packet);
            if (violation.isEmpty()) {
                if (handle(packet) == Stop)
                    return;
                continue;
            }
            // Nothing of it is delivered or acknowledged: a broker that sends
            // this cannot be trusted with the rest of the stream either.
            failure = QStringLiteral("MQTT: protocol violation (%1), closing the connection").arg(violation);
            break;
        }
        case QMqttPacketReader::Failed:
            failure = reader.errorString();
            break;
        case QMqttPacketReader::Incomplete:
            break;
        }
        if (!failure.isEmpty()) {
            stallTimer.stop();
            qCritical().noquote() << failure;
            readFailed();
            if (guard)
                guard->close();
            return;
        }
        break;
    }
    const qint64 pending = guard->bytesAvailable();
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
    reader.take(socket, nullptr); // refreshes the counts, consumes nothing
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
