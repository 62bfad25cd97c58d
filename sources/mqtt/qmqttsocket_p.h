#pragma once

#include "mqtt/qmqttreader_p.h"
#include "mqtt/qmqttsocket.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QSet>
#include <QtCore/private/qobject_p.h>

class QMqttSocketPrivate : public QObjectPrivate, public QMqttReaderPrivate
{
    Q_DECLARE_PUBLIC(QMqttSocket)

public:
    static constexpr int firstRetryDelay = 1000;
    static constexpr int lastRetryDelay = 30000;
    static constexpr int longestHold = 1000;
    // Half the keep-alive the CONNECT announces.
    static constexpr int longestPingInterval = 30000;

    QMqttSocketPrivate();

    void connectSignals();
    void disconnectSignals();
    void openConnection(bool adopt);
    void setState(QAbstractSocket::SocketState newState);
    void sendConnect();
    void armPing();
    void sendPing();
    void pingAnswered();
    QMqttReaderPrivate::Next handlePacket(const QMqttPacket &packet);
    void scheduleReconnect();

    void _q_socketError(QAbstractSocket::SocketError error);
    void _q_stateChanged(QAbstractSocket::SocketState socketState);
    void _q_connectOperation();
    void _q_connectedOperation();
    void _q_encryptedOperation();
    void _q_disconnectedOperation();
    void _q_readyReadOperation();
    void readInput();
    void holdInput();
    void releaseInput();
    void stopHolding();

    QUrl url;
    QString clientId;
    bool signalsConnected = false;
    bool openRequested = false;
    QAbstractSocket::SocketState state = QAbstractSocket::UnconnectedState;
    QBasicTimer pingTimer; // on the beats of pingInterval
    int pingInterval = 30000;
    quint16 nextId = 1;

    bool tlsEnabled = false;
    bool encrypting = false; // the current connection was asked for TLS
    Quor::Ferlo::Synchronizer::TlsPolicy tlsPolicy;
    bool pingOutstanding = false;
    QBasicTimer pingAnswerTimer; // pingInterval after a PINGREQ, until the broker says anything
    QBasicTimer answerTimer;
    int answerTimeout = 15000;
    QBasicTimer retryTimer;
    int retryDelay = firstRetryDelay;
    QSet<quint16> receivedQos2; // QoS 2 identifiers delivered, PUBREL not yet seen
    QList<QMetaObject::Connection> socketConnections;
    int readDepth = 0; // nesting of the readyRead handler
    QMqttTopicCache topicCache;

    // Read coalescing (see QMqttSocket::setReadHoldInterval).
    QBasicTimer holdTimer;
    int holdInterval = 1;
    QElapsedTimer lastRead; // when input was last taken
    bool readAtOnce = false; // what gathered during a hold is not held again
    quint64 heldReads = 0;
};
