#pragma once

#include "mqtt/qmqttaccessmanager.h"
#include "mqtt/qmqttreader_p.h"
#include "mqtt/qmqttreply.h"

#include <QBasicTimer>
#include <QPointer>
#include <QtCore/private/qiodevice_p.h>

class QMqttReplyPrivate : public QIODevicePrivate, public QMqttReaderPrivate
{
    Q_DECLARE_PUBLIC(QMqttReply)

public:
    ~QMqttReplyPrivate() override;

    void setup(const QMqttRequest &request);
    void readFailed() override;
    void inputArrived() override;
    void finish();
    void endExchange();
    void fail(QMqttReply::MqttError code, const QString &text);
    void setError(QMqttReply::MqttError code, const QString &text);
    void expectAnswer();
    quint16 takeIdentifier();
    // Queues the UNSUBSCRIBE that ends the exchange once the payload is in.
    void scheduleUnsubscribe();
    Next handlePacket(const QMqttPacket &packet);

    void _q_socketError(QAbstractSocket::SocketError socketError);
    void _q_stateChanged(QAbstractSocket::SocketState socketState);
    void _q_startOperation();
    void _q_connectedOperation();
    void _q_encryptedOperation();
    void _q_disconnectedOperation();
    void _q_readyReadOperation();
    void _q_subscribeOperation(const QStringList &topics, ushort id);
    void _q_unsubscribeOperation(const QStringList &topics, ushort id);

    QBasicTimer collectionTimer;
    bool started = false;
    bool disconnected = false;
    QMqttRequest request;
    QMqttReply::MqttError error = QMqttReply::NoError;
    quint16 lastId = 0;
    QByteArray payload;
    qint64 readOffset = 0;
    QPointer<QMqttAccessManager> manager;

    bool borrowed = false;     // the socket belongs to a QMqttSocket
    bool encrypting = false;
    bool ending = false;       // DISCONNECT sent and the connection closing
    bool finishedOnce = false;
    bool subscribeSent = false;     // the broker may hold a subscription of ours
    bool unsubscribeQueued = false; // and an UNSUBSCRIBE for it is on its way
    QBasicTimer answerTimer;
    QList<QMetaObject::Connection> socketConnections;
};
