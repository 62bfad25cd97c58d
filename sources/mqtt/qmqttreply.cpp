/*
 * Carries out a single MQTT request over a TLS-capable socket and serves the collected payload as
 * a read-only device. Control moves through socket signals, queued calls and timers: the start
 * connects, the connection or the handshake leads to CONNECT, and each received packet passes from
 * the reader to one handler that decides the next step. Outcomes meet in finish(), reached
 * directly when the exchange completes, or through the socket's unconnected state after a failure.
 * The flags for started, ending and finished keep queued calls from acting on a reply that has
 * moved on. Whether the socket is borrowed decides how the exchange ends and who disposes of the
 * socket.
 */
#include "mqtt/qmqttreply.h"

#include "mqtt/qmqttreply_p.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <QTimerEvent>

#include <cstring>

// A socket of the reply's own has no parent, so it must be released here; a borrowed one stays
// with its owner.
QMqttReplyPrivate::~QMqttReplyPrivate()
{
    if (socket && !borrowed)
        socket->deleteLater();
}

// The start is queued, so a caller can still connect to finished() after this returns, even if the
// start fails at once. With the reply as context, the call is dropped if the reply is deleted
// first.
void QMqttReplyPrivate::setup(const QMqttRequest &newRequest)
{
    Q_Q(QMqttReply);
    request = newRequest;
    QMetaObject::invokeMethod(q, [this]() { _q_startOperation(); }, Qt::QueuedConnection);
}

// The reader calls this just before it closes the socket, so the error is in place before the
// state change leads to finish().
void QMqttReplyPrivate::readFailed()
{
    if (error == QMqttReply::NoError)
        setError(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
}

// Overwrites whatever was set before; callers that must keep the first cause test for NoError
// themselves.
void QMqttReplyPrivate::setError(QMqttReply::MqttError code, const QString &text)
{
    Q_Q(QMqttReply);
    error = code;
    q->setErrorString(text);
}

void QMqttReplyPrivate::fail(QMqttReply::MqttError code, const QString &text)
{
    if (error == QMqttReply::NoError)
        setError(code, text);
    if (socket)
        socket->abort(); // leads through UnconnectedState to finished()
}

// Starting a running timer replaces its interval, so each step that calls this gets the full
// answer timeout again.
void QMqttReplyPrivate::expectAnswer()
{
    Q_Q(QMqttReply);
    answerTimer.start(request.answerTimeout(), q);
}

// Identifiers count upwards and skip 0: after 65535 comes 1.
quint16 QMqttReplyPrivate::takeIdentifier()
{
    lastId = mqttNextPacketId(lastId);
    return lastId;
}

void QMqttReplyPrivate::scheduleUnsubscribe()
{
    // Set when queued, not when sent. When the UNSUBACK brings endExchange() round again, the flag
    // tells it to finish instead of asking for another UNSUBSCRIBE.
    unsubscribeQueued = true;
    const quint16 id = takeIdentifier();
    const QStringList topics = request.topics();
    expectAnswer();
    QMetaObject::invokeMethod(q_func(), [this, topics, id]() { _q_unsubscribeOperation(topics, id); },
                              Qt::QueuedConnection);
}

void QMqttReplyPrivate::_q_startOperation()
{
    Q_Q(QMqttReply);
    if (started || finishedOnce)
        return;
    started = true;
    resetReader();
    reader.setMaxRemainingLength(request.maximumPacketSize());
    stallTimeout = request.stallTimeout();
    // The connections are collected so that finish() and the destructor can cut them: a borrowed
    // socket lives on and must not drive this reply any more.
    const auto connectSocket = [&](auto signal, auto handler) { socketConnections << QObject::connect(socket, signal, q, handler); };
    connectSocket(&QAbstractSocket::errorOccurred,
                  [this](QAbstractSocket::SocketError e) { _q_socketError(e); });
    connectSocket(&QAbstractSocket::stateChanged, [this](QAbstractSocket::SocketState s) { _q_stateChanged(s); });
    connectSocket(&QAbstractSocket::connected, [this]() { _q_connectedOperation(); });
    connectSocket(&QAbstractSocket::disconnected, [this]() { _q_disconnectedOperation(); });
    connectSocket(&QIODevice::readyRead, [this]() { _q_readyReadOperation(); });
    connectSocket(&QSslSocket::encrypted, [this]() { _q_encryptedOperation(); });

    if (socket->state() != QAbstractSocket::UnconnectedState) {
        // The reply makes the connection itself; a busy socket is not lent.
        setError(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
        finish();
        return;
    }
    // Bytes left on the tape by an earlier connection would otherwise be read as the start of this
    // one.
    clearInput();
    const QUrl url = request.url();
    const QString host = url.host(QUrl::FullyDecoded);
    encrypting = request.isEncryptionWanted();
    // One interval covers the TCP connection, the TLS handshake and the wait for CONNACK, since
    // the timer is not restarted before CONNACK arrives.
    expectAnswer();
    if (encrypting) {
        socket->setSslConfiguration(request.sslConfiguration());
        request.tlsPolicy().apply(socket, host);
        // The port in the URL wins; without one, TLS uses 8883 and a plain connection 1883.
        socket->connectToHostEncrypted(host, quint16(url.port(8883)), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    } else {
        socket->connectToHost(host, quint16(url.port(1883)), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
}

// With TLS this is entered twice: from connected(), where it returns without writing, and from
// _q_encryptedOperation() once the peer has been accepted. The user name and password therefore go
// out only after that check.
void QMqttReplyPrivate::_q_connectedOperation()
{
    if (encrypting && !socket->isEncrypted())
        return; // CONNECT follows the handshake, bounded by the answer timer
    const QUrl url = request.url();
    try {
        writePacket(mqttPacketConnect(request.clientId(), url.userName(QUrl::FullyDecoded),
                                      url.password(QUrl::FullyDecoded), 4, 60));
    } catch (const QMqttTooBig &) {
        fail(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
    }
}

void QMqttReplyPrivate::_q_encryptedOperation()
{
    if (!encrypting)
        return;
    if (!request.tlsPolicy().acceptPeer(request.url().host(QUrl::FullyDecoded), socket->peerCertificate())) {
        fail(QMqttReply::SslHandshakeFailedError, QCoreApplication::translate("QMqtt", "Ssl handshake failed"));
        return;
    }
    _q_connectedOperation();
}

void QMqttReplyPrivate::inputArrived()
{
    // An answer is on its way: a large retained message may take longer than
    // the collection timeout to arrive, and the stall limit bounds it now.
    collectionTimer.stop();
}

void QMqttReplyPrivate::_q_readyReadOperation()
{
    Q_Q(QMqttReply);
    if (!started)
        return;
    // Tested again for each packet, because handling one may finish the reply while more are
    // waiting on the tape.
    readPackets(q, [this](const QMqttPacket &packet) { return started ? handlePacket(packet) : Stop; });
}

QMqttReaderPrivate::Next QMqttReplyPrivate::handlePacket(const QMqttPacket &packet)
{
    const int length = packet.body.size();
    // For a packet of the wrong length or an unexpected type. The error is set before close(),
    // because closing is what leads to finish().
    const auto protocolError = [this]() {
        if (error == QMqttReply::NoError)
            setError(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
        socket->close();
        return Stop;
    };
    switch (packet.type()) {
    case MqttConnAck: {
        if (length != 2)
            return protocolError();
        const int code = mqttReadConnAck(packet.body, nullptr);
        if (code != 0) {
            // A refused login is a failure, not an empty answer. Codes 4 and
            // 5 refuse the credentials; the others the connection.
            if (code == 4 || code == 5)
                setError(QMqttReply::NotAuthorizedError, QCoreApplication::translate("QMqtt", "Not authorized"));
            else
                setError(QMqttReply::ConnectionRefusedError, QCoreApplication::translate("QMqtt", "Connection refused"));
            socket->close();
            return Stop;
        }
        const quint16 id = takeIdentifier();
        const QStringList topics = request.topics();
        // From here the timer bounds the wait for SUBACK. SUBSCRIBE itself is written in a later
        // turn of the event loop, with the identifier taken now.
        expectAnswer();
        QMetaObject::invokeMethod(q_func(), [this, topics, id]() { _q_subscribeOperation(topics, id); },
                                  Qt::QueuedConnection);
        return Continue;
    }
    case MqttPublish: {
        if (length < 2)
            return protocolError();
        const int qos = packet.qos();
        QString topic;
        quint16 id = 0;
        // A QoS 0 PUBLISH has no identifier field. Asking for one would take the first two payload
        // bytes as the identifier, hence the null pointer.
        const QByteArray data = mqttReadPublish(packet.body, &topic, qos > 0 ? &id : nullptr);
        if (qos > 0)
            qDebug() << "Publish message Id:" << id;
        // Not covered by inputArrived(): when SUBACK and PUBLISH come in the same read, that call
        // runs before SUBACK starts this timer.
        collectionTimer.stop();
        // The first payload that is not empty is kept, and later ones are acknowledged but
        // dropped. An empty message followed by "21" gives "21".
        if (payload.isEmpty())
            payload.append(data);
        if (qos == 1) {
            writePacket(mqttPacketPubAck(id));
        } else if (qos == 2) {
            writePacket(mqttPacketPubRec(id));
            expectAnswer(); // PUBREL
        }
        // QoS 0 and 1 are complete at this point. For QoS 2 the unsubscribe waits until PUBREL has
        // been answered with PUBCOMP.
        if (qos != 2)
            scheduleUnsubscribe();
        return Continue;
    }
    case MqttPubRel: {
        // The fixed header of PUBREL must carry the flag bits 0010, so its first byte is 0x60 |
        // 0x02 = 0x62.
        if (packet.firstByte != 0x62 || length != 2)
            return protocolError();
        quint16 id = 0;
        mqttReadPacketId(packet.body, &id);
        writePacket(mqttPacketPubComp(id)); // completes the QoS 2 exchange
        scheduleUnsubscribe();
        return Continue;
    }
    case MqttSubAck: {
        if (length < 2)
            return protocolError();
        quint16 id = 0;
        const QList<int> codes = mqttReadSubAck(packet.body, &id);
        qDebug() << "SubAck message Id:" << id;
        // No answer is owed from here on; waiting for a message is the collection timer's
        // business.
        answerTimer.stop();
        // One accepted topic is enough: codes 2 and 0x80 together count as granted. Codes 0 and 1
        // also count, with a warning, because QoS 2 was asked for. An empty list of codes counts
        // as refused.
        bool granted = false;
        for (int code : codes) {
            if (code == 2) {
                granted = true;
            } else if (code == 0x80) {
                qWarning("QoS Failure");
            } else {
                qWarning("Unexpected QoS");
                granted = true;
            }
        }
        if (!granted) {
            subscribeSent = false; // the broker holds nothing to unsubscribe
            // Refused: no answer can come, which is not the same as "nothing retained".
            setError(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
            endExchange();
            return started ? Continue : Stop;
        }
        // With a timeout of 0 or less no collection timer runs, and the wait for a message has no
        // limit of its own.
        if (request.timeout() > 0)
            collectionTimer.start(request.timeout(), Qt::CoarseTimer, q_func());
        return Continue;
    }
    case MqttUnsubAck: {
        if (length != 2)
            return protocolError();
        quint16 id = 0;
        mqttReadPacketId(packet.body, &id);
        qDebug() << "UnsubAck message Id:" << id;
        endExchange();
        return Stop;
    }
    default:
        return protocolError();
    }
}

void QMqttReplyPrivate::_q_subscribeOperation(const QStringList &topics, ushort id)
{
    // The reply may have finished or begun to end between queuing this call and running it.
    if (!started || ending)
        return;
    try {
        // Asks for QoS 2 on each topic, so three topics go with the list 2, 2, 2. The result of
        // the write is remembered: endExchange() and the destructor withdraw a subscription only
        // if it was sent.
        subscribeSent = writePacket(mqttPacketSubscribe(topics, QVector<int>(topics.size(), 2).toList(), id));
    } catch (const QMqttTooBig &) {
        qWarning("MQTT: subscribe refused, a topic is too long");
        fail(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
    }
}

void QMqttReplyPrivate::_q_unsubscribeOperation(const QStringList &topics, ushort id)
{
    if (!started || ending)
        return;
    try {
        writePacket(mqttPacketUnsubscribe(topics, id));
    } catch (const QMqttTooBig &) {
        fail(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
    }
}

// On a borrowed socket this can take two passes: the collection timeout queues an UNSUBSCRIBE and
// returns, then the UNSUBACK calls again and the reply finishes. On its own socket one pass is
// enough, as the connection is closed anyway.
void QMqttReplyPrivate::endExchange()
{
    Q_Q(QMqttReply);
    collectionTimer.stop();
    if (borrowed) {
        // The MQTT session stays open for the QMqttSocket to adopt, without
        // the reply's subscription: its owner must not receive those topics.
        if (subscribeSent && !unsubscribeQueued && socket->state() == QAbstractSocket::ConnectedState) {
            scheduleUnsubscribe(); // UNSUBACK ends the exchange
            return;
        }
        answerTimer.stop();
        finish();
        return;
    }
    if (ending)
        return;
    ending = true;
    // Everything expected is here: the reply ends now and closes its own
    // connection after DISCONNECT, rather than waiting for the broker to
    // close it (a broker may keep it open until its own time-out).
    if (socket->state() == QAbstractSocket::ConnectedState) {
        writePacket(mqttPacketDisconnect());
        socket->flush();
        socket->disconnectFromHost();
    }
    // Called directly, without waiting for the socket to disconnect. It cuts the socket's signals,
    // so the later state change cannot bring a second end.
    finish();
}

// The one place that emits finished(), at most once, however many paths lead here.
void QMqttReplyPrivate::finish()
{
    Q_Q(QMqttReply);
    if (finishedOnce)
        return;
    finishedOnce = true;
    collectionTimer.stop();
    answerTimer.stop();
    resetReader();
    for (const QMetaObject::Connection &connection : qAsConst(socketConnections))
        QObject::disconnect(connection);
    socketConnections.clear();
    started = false;
    // Emitted last, when the timers are stopped and the socket is cut loose, so a slot sees the
    // final state and can hand a borrowed socket on.
    emit q->finished();
}

// Turns the loss of the connection, whether caused by fail(), a protocol error or the broker, into
// finish().
void QMqttReplyPrivate::_q_stateChanged(QAbstractSocket::SocketState socketState)
{
    if (socketState != QAbstractSocket::UnconnectedState)
        return;
    // Some failures (a failed host lookup) report the state before the error:
    // finish once the error had its turn.
    QMetaObject::invokeMethod(q_func(), [this]() { finish(); }, Qt::QueuedConnection);
}

void QMqttReplyPrivate::_q_disconnectedOperation()
{
    disconnected = true;
}

void QMqttReplyPrivate::_q_socketError(QAbstractSocket::SocketError socketError)
{
    if (error != QMqttReply::NoError)
        return; // the first cause is the one worth telling
    switch (socketError) {
    case QAbstractSocket::ConnectionRefusedError:
        setError(QMqttReply::ConnectionRefusedError, QCoreApplication::translate("QMqtt", "Connection refused"));
        break;
    case QAbstractSocket::RemoteHostClosedError:
        setError(QMqttReply::RemoteHostClosedError, QCoreApplication::translate("QMqtt", "Connection closed"));
        break;
    case QAbstractSocket::HostNotFoundError:
        // The text takes the host from the request when the socket has no peer name to offer.
        setError(QMqttReply::HostNotFoundError,
                 QCoreApplication::translate("QMqtt", "Host %1 not found")
                     .arg(socket->peerName().isEmpty() ? request.url().host() : socket->peerName()));
        break;
    case QAbstractSocket::SocketTimeoutError:
        break;
    case QAbstractSocket::NetworkError:
        setError(QMqttReply::UnknownNetworkError, QString());
        break;
    case QAbstractSocket::SslHandshakeFailedError:
        setError(QMqttReply::SslHandshakeFailedError, QCoreApplication::translate("QMqtt", "Ssl handshake failed"));
        break;
    default:
        setError(QMqttReply::UnknownNetworkError, QStringLiteral("unknown network error"));
        break;
    }
}

QMqttReply::QMqttReply(QSslSocket *socket, QObject *parent)
    : QIODevice(*new QMqttReplyPrivate, parent)
{
    Q_D(QMqttReply);
    d->borrowed = socket != nullptr;
    d->setSocket(socket ? socket : new QSslSocket);
    d->request = QMqttRequest(QUrl());
    // Unbuffered, so QIODevice keeps no copy of its own and reads go straight to readData(). The
    // device is open from construction, even while the payload is still empty.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

QMqttReply::~QMqttReply()
{
    Q_D(QMqttReply);
    // Cut first, because abort() below changes the socket state and must not call into a reply
    // that is being destroyed.
    for (const QMetaObject::Connection &connection : qAsConst(d->socketConnections))
        disconnect(connection);
    d->socketConnections.clear();
    // Deleted before its end: a borrowed session keeps no subscription of ours.
    if (d->borrowed && d->socket && d->started && d->subscribeSent && !d->unsubscribeQueued
        && d->socket->state() == QAbstractSocket::ConnectedState) {
        // Written directly, since a queued call would vanish with the reply. The exception is
        // swallowed because it must not leave a destructor.
        try {
            d->writePacket(mqttPacketUnsubscribe(d->request.topics(), d->takeIdentifier()));
        } catch (const QMqttTooBig &) {
        }
    }
    d->started = false;
    if (!d->borrowed && d->socket)
        d->socket->abort();
}

QMqttReply::MqttError QMqttReply::error() const
{
    return d_func()->error;
}

QMqttRequest QMqttReply::request() const
{
    return d_func()->request;
}

QMqttAccessManager *QMqttReply::manager() const
{
    return d_func()->manager.data();
}

// Can turn true shortly before finished() is emitted: disconnected() sets its flag at once, while
// the unconnected state only queues finish().
bool QMqttReply::isFinished() const
{
    Q_D(const QMqttReply);
    return d->disconnected || d->finishedOnce;
}

bool QMqttReply::isSequential() const
{
    return true;
}

// A payload of 10 bytes with 4 already read leaves 6, plus whatever the base class holds.
qint64 QMqttReply::bytesAvailable() const
{
    Q_D(const QMqttReply);
    return d->payload.size() - d->readOffset + QIODevice::bytesAvailable();
}

// Copies what is left, up to maxSize, and moves the offset on. With 10 bytes, an offset of 8 and a
// maxSize of 5, it returns 2; the next call returns 0.
qint64 QMqttReply::readData(char *data, qint64 maxSize)
{
    Q_D(QMqttReply);
    const qint64 count = qMin(maxSize, qint64(d->payload.size()) - d->readOffset);
    if (count <= 0)
        return 0;
    std::memcpy(data, d->payload.constData() + d->readOffset, size_t(count));
    d->readOffset += count;
    return count;
}

qint64 QMqttReply::writeData(const char *, qint64)
{
    return 0;
}

void QMqttReply::timerEvent(QTimerEvent *event)
{
    Q_D(QMqttReply);
    const int id = event->timerId();
    if (id == d->collectionTimer.timerId()) {
        // Running out of collection time is no error: the reply ends normally with an empty
        // payload.
        d->endExchange();
    } else if (id == d->answerTimer.timerId()) {
        // A QBasicTimer keeps firing until it is stopped.
        d->answerTimer.stop();
        d->fail(TimeoutError, QCoreApplication::translate("QMqtt", "Broker did not answer in time"));
    } else if (id == d->stallTimer.timerId()) {
        d->readStalled();
    } else {
        QIODevice::timerEvent(event);
    }
}
