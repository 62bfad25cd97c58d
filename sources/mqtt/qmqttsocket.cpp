/*
 * Keeps one MQTT session going over a QSslSocket. Opening sets openRequested; from then on socket
 * signals and timers drive the connection, the optional TLS handshake, CONNECT, the reading of
 * packets and the retries, until close() clears the flag. The member state follows the session,
 * not the transport: it becomes ConnectedState only at an accepted CONNACK or when an existing
 * session is adopted. Timeouts and a refused peer end in socket->abort(), and the resulting change
 * to UnconnectedState does the cleanup and schedules the next attempt.
 */
#include "mqtt/qmqttsocket.h"

#include "mqtt/qmqttsocket_p.h"

#include "app/beat.h"
#include "app/beattimer.h"

#include <QDateTime>
#include <QEventLoop>
#include <QPointer>
#include <QRandomGenerator64>
#include <QScopeGuard>
#include <QTimer>
#include <QTimerEvent>

namespace {

// Sends a SUBSCRIBE or UNSUBSCRIBE built by build with the next packet
// identifier; false, with nothing sent, as QMqttSocket::subscribe says.
template<typename Build>
bool sendIdentified(QMqttSocketPrivate *d, const QStringList &topics, Build build, const char *refusal)
{
    if (!d->socket->isOpen() || d->state != QAbstractSocket::ConnectedState || topics.isEmpty())
        return false;
    try {
        // If build throws, nextId has not moved yet, so a refused packet uses up no identifier.
        const QByteArray bytes = build(d->nextId);
        d->nextId = mqttNextPacketId(d->nextId);
        return d->writePacket(bytes);
    } catch (const QMqttTooBig &) {
        qWarning("%s", refusal);
        return false;
    }
}

} // namespace

QMqttSocketPrivate::QMqttSocketPrivate()
{
    const quint32 random = quint32(QRandomGenerator64::global()->generate());
    // Padded to eight hex digits: 0x2a gives "QFerlo0000002a". Set once here, so every reconnect
    // presents the same identifier.
    clientId = QStringLiteral("QFerlo%1").arg(random, 8, 16, QLatin1Char('0'));
    reader.setMaxRemainingLength(mqttDefaultMaximumPacketSize);
}

void QMqttSocketPrivate::connectSignals()
{
    // Both open() overloads call this each time; a second set of connections would handle every
    // signal twice.
    if (signalsConnected)
        return;
    Q_Q(QMqttSocket);
    signalsConnected = true;
    socketConnections << QObject::connect(socket, &QAbstractSocket::errorOccurred, q,
                                    [this](QAbstractSocket::SocketError e) { _q_socketError(e); })
                << QObject::connect(socket, &QAbstractSocket::stateChanged, q,
                                    [this](QAbstractSocket::SocketState s) { _q_stateChanged(s); })
                << QObject::connect(socket, &QAbstractSocket::connected, q, [this]() { _q_connectedOperation(); })
                << QObject::connect(socket, &QAbstractSocket::disconnected, q,
                                    [this]() { _q_disconnectedOperation(); })
                << QObject::connect(socket, &QIODevice::readyRead, q, [this]() { _q_readyReadOperation(); })
                << QObject::connect(socket, &QSslSocket::encrypted, q, [this]() { _q_encryptedOperation(); });
}

void QMqttSocketPrivate::disconnectSignals()
{
    for (const QMetaObject::Connection &connection : qAsConst(socketConnections))
        QObject::disconnect(connection);
    socketConnections.clear();
    signalsConnected = false;
}

void QMqttSocketPrivate::setState(QAbstractSocket::SocketState newState)
{
    Q_Q(QMqttSocket);
    // Stored before the signal, so a receiver that asks state() already sees the new value.
    state = newState;
    emit q->stateChanged(state);
}

void QMqttSocketPrivate::openConnection(bool adopt)
{
    Q_Q(QMqttSocket);
    // An open already in force wins: its URL, retry delay and connection stay as they are.
    if (openRequested)
        return;
    openRequested = true;
    retryDelay = firstRetryDelay;
    if (socket->state() != QAbstractSocket::ConnectedState) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            _q_connectOperation();
        return; // a transport on its way up sends CONNECT when it is there
    }
    if (adopt) {
        // A one-shot request left its MQTT session open on this transport.
        resetReader();
        stopHolding();
        // sendConnect() makes these two resets when a CONNECT goes out; an adopted session sends
        // none, so they are made here.
        receivedQos2.clear();
        pingAnswered();
        setState(QAbstractSocket::ConnectedState);
        armPing();
        emit q->connected();
        // Bytes that came before the adoption raise no readyRead of their own.
        QMetaObject::invokeMethod(q, [this]() { _q_readyReadOperation(); }, Qt::QueuedConnection);
    } else {
        // The transport is already up and will not emit connected again, so the step that follows
        // that signal is called directly.
        setState(QAbstractSocket::ConnectingState);
        _q_connectedOperation();
    }
}

void QMqttSocketPrivate::_q_connectOperation()
{
    Q_Q(QMqttSocket);
    retryTimer.stop();
    // The retry timer can fire after the transport was brought up by other means; only an idle
    // transport is started.
    if (!openRequested || socket->state() != QAbstractSocket::UnconnectedState)
        return;
    clearInput();
    stopHolding();
    encrypting = q->isEncryptionWanted();
    const QString host = url.host(QUrl::FullyDecoded);
    // One deadline covers the transport, the TLS handshake and the CONNACK, because sendConnect()
    // leaves a running timer alone. With a timeout of 10000, a transport that needs 4 s leaves 6 s
    // for the rest.
    answerTimer.start(answerTimeout, q);
    if (encrypting) {
        tlsPolicy.apply(socket, host);
        // 8883 applies only when the URL names no port, as does 1883 for the plain connection
        // below.
        socket->connectToHostEncrypted(host, quint16(url.port(8883)), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    } else {
        socket->connectToHost(host, quint16(url.port(1883)), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    }
}

void QMqttSocketPrivate::_q_connectedOperation()
{
    if (!openRequested)
        return;
    // The transport reports connected before the handshake. Waiting for _q_encryptedOperation()
    // also keeps the login from being written before acceptPeer() has judged the certificate.
    if (encrypting && !socket->isEncrypted())
        return; // CONNECT goes out once the handshake is done (bounded by the answer timer)
    sendConnect();
}

void QMqttSocketPrivate::_q_encryptedOperation()
{
    if (!openRequested || !encrypting)
        return;
    if (!tlsPolicy.acceptPeer(url.host(QUrl::FullyDecoded), socket->peerCertificate())) {
        // This does not end the open: the abort leads to UnconnectedState and to another attempt
        // after the retry delay.
        socket->abort();
        return;
    }
    sendConnect();
}

// Between half and one and a half intervals, always well inside the 60 s
// keep-alive the CONNECT announces.
void QMqttSocketPrivate::armPing()
{
    Q_Q(QMqttSocket);
    pingTimer.start(Quor::Ferlo::msToBeat(pingInterval), Quor::Ferlo::beatTimerType(pingInterval), q);
}

// The answer is awaited a whole interval from the PINGREQ, whenever the
// PINGREQ went out: a late one (a busy event loop) would otherwise be judged
// at the next beat, anywhere from half an interval to one and a half on.
void QMqttSocketPrivate::sendPing()
{
    Q_Q(QMqttSocket);
    pingOutstanding = true;
    writePacket(mqttPacketPingReq());
    // Any packet from the broker, not just a PINGRESP, stops this timer, since handlePacket()
    // calls pingAnswered() for each one.
    pingAnswerTimer.start(pingInterval, Qt::CoarseTimer, q);
}

void QMqttSocketPrivate::pingAnswered()
{
    pingOutstanding = false;
    pingAnswerTimer.stop();
}

void QMqttSocketPrivate::sendConnect()
{
    Q_Q(QMqttSocket);
    // Identifiers start afresh with a clean session. A leftover one would make a new QoS 2 message
    // look like a redelivery, and it would be acknowledged but not delivered.
    receivedQos2.clear();
    pingAnswered();
    // The timer is idle here when open() found the transport already connected; otherwise it has
    // been running since the connection attempt.
    if (!answerTimer.isActive())
        answerTimer.start(answerTimeout, q);
    try {
        // 4 is the protocol level of MQTT 3.1.1, 60 the keep-alive in seconds.
        socket->write(mqttPacketConnect(clientId, url.userName(QUrl::FullyDecoded), url.password(QUrl::FullyDecoded),
                                        4, 60));
    } catch (const QMqttTooBig &) {
        qWarning("MQTT: the login does not fit into a CONNECT packet");
        socket->abort();
    }
}

void QMqttSocketPrivate::_q_readyReadOperation()
{
    if (!openRequested)
        return; // the transport is lent to a one-shot request
    if (holdTimer.isActive())
        return; // the end of the hold reads it
    // With a hold of 1 ms, input 0.4 ms after the previous read (400000 ns, below 1000000) is
    // held, while input 3 ms after it is read at once. Before the session is established nothing
    // is held, so a CONNACK is never delayed.
    const bool busy = holdInterval > 0 && !readAtOnce && state == QAbstractSocket::ConnectedState
        && lastRead.isValid() && lastRead.nsecsElapsed() < qint64(holdInterval) * 1000000;
    if (busy)
        holdInput();
    else
        readInput();
}

// While a hold is in force the socket keeps what it has read and, its buffer
// being full, leaves the rest in the kernel: no wake-up until the hold ends.
void QMqttSocketPrivate::holdInput()
{
    Q_Q(QMqttSocket);
    ++heldReads;
    // One byte is the smallest limit, since 0 means unlimited.
    socket->setReadBufferSize(1);
    holdTimer.start(holdInterval, Qt::PreciseTimer, q);
}

void QMqttSocketPrivate::releaseInput()
{
    Q_Q(QMqttSocket);
    // A QBasicTimer repeats until stopped, and while it is active _q_readyReadOperation() reads
    // nothing.
    holdTimer.stop();
    socket->setReadBufferSize(0);
    // readInput() clears readAtOnce, so the flag has to be set after it, and by then a receiver of
    // recvMessage may have deleted the object.
    QPointer<QMqttSocket> guard(q);
    readInput(); // what the socket took before the hold
    // What gathered in the kernel comes with the next readyRead; it has waited its share.
    if (guard)
        readAtOnce = true;
}

void QMqttSocketPrivate::stopHolding()
{
    holdTimer.stop();
    readAtOnce = false;
    // With no valid last read, the first input of the next connection counts as following a quiet
    // spell and is read at once.
    lastRead.invalidate();
    // Without this, a hold cut short by a close or a lost connection would leave the transport
    // limited to one byte.
    socket->setReadBufferSize(0);
}

void QMqttSocketPrivate::readInput()
{
    Q_Q(QMqttSocket);
    if (!openRequested)
        return;
    readAtOnce = false;
    lastRead.start();
    QPointer<QMqttSocket> guard(q);
    // A non-zero depth tells the destructor that it runs inside this read, called from a receiver.
    // The scope guard must then leave the counter alone, because it is gone with the object.
    ++readDepth;
    const auto leave = qScopeGuard([this, guard]() {
        if (guard)
            --readDepth;
    });
    readPackets(q, [this, guard](const QMqttPacket &packet) {
        // Checked before and after each packet, as a receiver may delete the object or close the
        // connection. The guard comes first because openRequested may only be read while the
        // object exists.
        if (!guard || !openRequested)
            return Stop;
        const Next next = handlePacket(packet);
        return guard && openRequested ? next : Stop;
    });
}

QMqttReaderPrivate::Next QMqttSocketPrivate::handlePacket(const QMqttPacket &packet)
{
    Q_Q(QMqttSocket);
    const int length = packet.body.size();
    pingAnswered(); // the broker is alive
    switch (packet.type()) {
    case MqttConnAck: {
        if (length != 2)
            break;
        int flags = 0;
        const int code = mqttReadConnAck(packet.body, &flags);
        if (code != 0) {
            // The broker closes the connection; the answer timer bounds it if not.
            qWarning("MQTT: the broker refused the connection, return code %d", code);
            break;
        }
        answerTimer.stop();
        // While an open is in force only an accepted CONNACK resets the delay, so a broker that
        // takes the connection but refuses the login is still asked less and less often.
        retryDelay = firstRetryDelay;
        setState(QAbstractSocket::ConnectedState);
        armPing();
        emit q->connected();
        break;
    }
    case MqttPublish: {
        if (length < 2 || state != QAbstractSocket::ConnectedState)
            break;
        const int qos = packet.qos();
        if (qos == 3) {
            qWarning("MQTT: PUBLISH with QoS 3 ignored");
            break;
        }
        QString topic;
        quint16 id = 0;
        // A QoS 0 PUBLISH carries no packet identifier, so none is requested from the parser;
        // reading one would take two bytes off the payload.
        const QByteArray payload = mqttReadPublish(packet.body, &topic, qos > 0 ? &id : nullptr, &topicCache);
        bool deliver = true;
        if (qos > 0)
            qDebug() << "Publish message Id:" << id;
        // Acknowledgements are written before recvMessage is emitted, because a receiver may
        // delete this object.
        if (qos == 1) {
            writePacket(mqttPacketPubAck(id));
        } else if (qos == 2) {
            // Delivered at the first PUBLISH; a redelivery before PUBREL is only acknowledged again.
            deliver = !receivedQos2.contains(id);
            // Example: PUBLISH 7 is delivered and remembered; a second PUBLISH 7 gets only another
            // PUBREC; PUBREL 7 forgets it, so the next PUBLISH 7 is a new message.
            receivedQos2.insert(id);
            writePacket(mqttPacketPubRec(id));
        }
        if (deliver)
            emit q->recvMessage(topic, payload);
        break;
    }
    case MqttPubRel: {
        if (length != 2)
            break;
        quint16 id = 0;
        mqttReadPacketId(packet.body, &id);
        // An unknown identifier is harmless here and still gets its PUBCOMP: a broker that missed
        // the first one repeats the PUBREL and waits for an answer.
        receivedQos2.remove(id);
        writePacket(mqttPacketPubComp(id));
        break;
    }
    case MqttSubAck: {
        if (length < 2)
            break;
        quint16 id = 0;
        const QList<int> codes = mqttReadSubAck(packet.body, &id);
        qDebug() << "SubAck message Id:" << id;
        for (int code : codes) {
            // subscribe() asks for QoS 2 on each topic, so 2 is the full grant. A refusal (0x80)
            // or a lower grant is logged only; the caller of subscribe() is not told.
            if (code == 2)
                continue;
            if (code == 0x80)
                qWarning("QoS Failure");
            else
                qWarning("Unexpected QoS");
        }
        break;
    }
    case MqttUnsubAck: {
        if (length != 2)
            break;
        quint16 id = 0;
        mqttReadPacketId(packet.body, &id);
        qDebug() << "UnsubAck message Id:" << id;
        break;
    }
    case MqttPingResp:
        if (length != 0)
            break;
        // The ping itself was already settled by pingAnswered() at the top.
        qDebug().noquote() << "PingResp from broker"
                           << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        break;
    default:
        break;
    }
    // Packets with an unusable length or type are skipped, and reading goes on with the next one.
    return Continue;
}

void QMqttSocketPrivate::_q_socketError(QAbstractSocket::SocketError)
{
    // The effect of an error arrives through the state changes.
}

void QMqttSocketPrivate::_q_stateChanged(QAbstractSocket::SocketState socketState)
{
    Q_Q(QMqttSocket);
    // Both conditions matter: after close() the flag is already clear, but the session state is
    // not, so the transport's way down is still reported until UnconnectedState is reached.
    if (!openRequested && state == QAbstractSocket::UnconnectedState)
        return; // a lent transport: not ours to report
    switch (socketState) {
    case QAbstractSocket::ConnectingState:
        setState(QAbstractSocket::ConnectingState);
        break;
    case QAbstractSocket::ClosingState:
        // A closing phase is reported only for an established session; a failed attempt goes from
        // ConnectingState straight to UnconnectedState.
        if (state == QAbstractSocket::ConnectedState)
            setState(QAbstractSocket::ClosingState);
        break;
    case QAbstractSocket::UnconnectedState: {
        pingTimer.stop();
        pingAnswerTimer.stop();
        answerTimer.stop();
        clearInput();
        stopHolding();
        // setState() overwrites state, and the old value decides whether disconnected() is due: a
        // failed attempt changes the state but had no session to lose.
        const QAbstractSocket::SocketState previous = state;
        QPointer<QMqttSocket> guard(q);
        if (previous != QAbstractSocket::UnconnectedState)
            setState(QAbstractSocket::UnconnectedState);
        // An abort skips the closing phase; the session is gone all the same.
        if (guard && (previous == QAbstractSocket::ClosingState || previous == QAbstractSocket::ConnectedState))
            emit q->disconnected();
        if (guard)
            scheduleReconnect();
        break;
    }
    default:
        break;
    }
}

void QMqttSocketPrivate::scheduleReconnect()
{
    Q_Q(QMqttSocket);
    if (!openRequested)
        return;
    // The current delay is used first and doubled for the next time: 1, 2, 4, 8, 16 s, then 30 s,
    // as 32 is cut to the limit.
    retryTimer.start(retryDelay, q);
    retryDelay = qMin(retryDelay * 2, lastRetryDelay);
}

void QMqttSocketPrivate::_q_disconnectedOperation()
{
    pingTimer.stop();
    pingAnswerTimer.stop();
}

QMqttSocket::QMqttSocket(QObject *parent)
    : QObject(*new QMqttSocketPrivate, parent)
{
    Q_D(QMqttSocket);
    d->setSocket(new QSslSocket);
    d->socket->setParent(this);
}

QMqttSocket::~QMqttSocket()
{
    Q_D(QMqttSocket);
    d->openRequested = false;
    // Done before the transport is aborted or destroyed, since either may emit signals whose
    // handlers use this half-destroyed object.
    d->disconnectSignals();
    if (d->readDepth > 0) {
        // Deleted by a receiver of recvMessage: the transport is still inside
        // its readyRead emission and must outlive it.
        d->socket->setParent(nullptr);
        // No longer a child, the transport is not destroyed with this object; deleteLater() frees
        // it once control is back in the event loop.
        d->socket->abort();
        d->socket->deleteLater();
    }
}

QUrl QMqttSocket::url() const
{
    return d_func()->url;
}

void QMqttSocket::setUrl(const QUrl &url)
{
    Q_D(QMqttSocket);
    if (!d->openRequested)
        d->url = url;
}

bool QMqttSocket::tlsEnabled() const
{
    return d_func()->tlsEnabled;
}

void QMqttSocket::setTlsEnabled(bool enabled)
{
    d_func()->tlsEnabled = enabled;
}

Quor::Ferlo::Synchronizer::TlsPolicy QMqttSocket::tlsPolicy() const
{
    return d_func()->tlsPolicy;
}

void QMqttSocket::setTlsPolicy(const Quor::Ferlo::Synchronizer::TlsPolicy &policy)
{
    d_func()->tlsPolicy = policy;
}

bool QMqttSocket::isEncryptionWanted() const
{
    Q_D(const QMqttSocket);
    return d->tlsEnabled || d->url.scheme() == QLatin1String("mqtts");
}

int QMqttSocket::answerTimeout() const
{
    return d_func()->answerTimeout;
}

void QMqttSocket::setAnswerTimeout(int milliseconds)
{
    d_func()->answerTimeout = qMax(1, milliseconds);
}

int QMqttSocket::pingInterval() const
{
    return d_func()->pingInterval;
}

void QMqttSocket::setPingInterval(int milliseconds)
{
    // Values outside the range are moved to its nearer end. Running timers keep their interval;
    // the new one counts from the next time each is started.
    d_func()->pingInterval = qBound(1, milliseconds, QMqttSocketPrivate::longestPingInterval);
}

int QMqttSocket::stallTimeout() const
{
    return d_func()->stallTimeout;
}

void QMqttSocket::setStallTimeout(int milliseconds)
{
    d_func()->stallTimeout = qMax(1, milliseconds);
}

quint32 QMqttSocket::maximumPacketSize() const
{
    return d_func()->reader.maxRemainingLength();
}

void QMqttSocket::setMaximumPacketSize(quint32 bytes)
{
    d_func()->reader.setMaxRemainingLength(bytes);
}

int QMqttSocket::readHoldInterval() const
{
    return d_func()->holdInterval;
}

void QMqttSocket::setReadHoldInterval(int milliseconds)
{
    // Bounded well inside the keep-alive: a held PINGRESP must not look like a lost one.
    d_func()->holdInterval = qBound(0, milliseconds, QMqttSocketPrivate::longestHold);
}

quint64 QMqttSocket::heldReads() const
{
    return d_func()->heldReads;
}

QString QMqttSocket::clientId() const
{
    return d_func()->clientId;
}

QSslSocket *QMqttSocket::sslSocket() const
{
    return d_func()->socket;
}

QAbstractSocket::SocketState QMqttSocket::state() const
{
    return d_func()->state;
}

bool QMqttSocket::isConnected() const
{
    return d_func()->state == QAbstractSocket::ConnectedState;
}

bool QMqttSocket::publish(const QString &topic, const QByteArray &payload)
{
    Q_D(QMqttSocket);
    // An open transport is not enough: before the CONNACK, state is not yet ConnectedState and the
    // call is refused.
    if (!d->socket->isOpen() || d->state != QAbstractSocket::ConnectedState)
        return false;
    try {
        // QoS 0 has no packet identifier and no acknowledgement, so true says the packet was
        // handed on, not that the broker received it.
        return d->writePacket(mqttPacketPublish(topic, std::nullopt, 0, false, false, payload));
    } catch (const QMqttTooBig &) {
        qWarning("MQTT: publish refused, the message is too big");
        return false;
    }
}

bool QMqttSocket::subscribe(const QStringList &topics)
{
    // The packet takes one QoS entry per topic: three topics give the list 2, 2, 2.
    return sendIdentified(
        d_func(), topics,
        [&topics](quint16 id) { return mqttPacketSubscribe(topics, QVector<int>(topics.size(), 2).toList(), id); },
        "MQTT: subscribe refused, a topic is too long");
}

bool QMqttSocket::unsubscribe(const QStringList &topics)
{
    return sendIdentified(
        d_func(), topics, [&topics](quint16 id) { return mqttPacketUnsubscribe(topics, id); },
        "MQTT: unsubscribe refused, a topic is too long");
}

void QMqttSocket::open()
{
    Q_D(QMqttSocket);
    d->connectSignals();
    // On a connected transport, true takes over the MQTT session already there, while open(url)
    // passes false and sends a CONNECT of its own. On an idle transport both connect in the same
    // way.
    d->openConnection(true);
}

void QMqttSocket::open(const QUrl &url)
{
    Q_D(QMqttSocket);
    if (!d->openRequested)
        d->url = url;
    d->connectSignals();
    d->openConnection(false);
}

void QMqttSocket::close(bool abort)
{
    Q_D(QMqttSocket);
    if (!d->openRequested)
        return;
    // Cleared first, so the UnconnectedState that follows schedules no reconnect and input still
    // arriving is not read.
    d->openRequested = false;
    d->retryTimer.stop();
    d->answerTimer.stop();
    d->stopHolding();
    QSslSocket *socket = d->socket;
    // This is the case between two attempts: the transport is already down and will send no state
    // change, so the session state is set here.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        if (d->state != QAbstractSocket::UnconnectedState)
            d->setState(QAbstractSocket::UnconnectedState);
        return;
    }
    // DISCONNECT belongs to an accepted session, so both the session and the transport must be up.
    const bool established = d->state == QAbstractSocket::ConnectedState && socket->state() == QAbstractSocket::ConnectedState;
    if (abort) {
        if (established) {
            emit aboutToClose();
            d->writePacket(mqttPacketDisconnect());
            socket->flush(); // an abort drops what is still buffered
        }
        socket->abort();
        return;
    }
    // The local loop makes close(false) wait for the transport while other events, timers and
    // receivers included, keep running.
    QEventLoop loop;
    const auto quit = connect(socket, &QAbstractSocket::disconnected, &loop, &QEventLoop::quit);
    // An attempt that never got connected ends without disconnected, so the state change has to
    // end the wait as well.
    const auto quitOnState = connect(socket, &QAbstractSocket::stateChanged, &loop, [&loop](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState)
            loop.quit();
    });
    if (established) {
        emit aboutToClose();
        d->writePacket(mqttPacketDisconnect());
        socket->disconnectFromHost(); // the client closes after DISCONNECT
    } else {
        socket->close();
    }
    // The transport may have closed within the calls above; its signals are then over, and the
    // loop would only end by timeout.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        QTimer::singleShot(d->answerTimeout, &loop, &QEventLoop::quit);
        loop.exec();
    }
    disconnect(quit);
    disconnect(quitOnState);
    // The broker or network did not finish the closing in time, so the transport is dropped.
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
}

void QMqttSocket::timerEvent(QTimerEvent *event)
{
    Q_D(QMqttSocket);
    const int id = event->timerId();
    if (id == d->pingTimer.timerId()) {
        if (d->socket->state() != QAbstractSocket::ConnectedState || d->state != QAbstractSocket::ConnectedState)
            return;
        // A PINGREQ still unanswered is judged by its own timer.
        if (!d->pingOutstanding)
            d->sendPing();
        // The delay just spent was only the distance to this beat; starting again works out the
        // distance to the next one instead of repeating the old value.
        d->armPing();
    } else if (id == d->pingAnswerTimer.timerId()) {
        // Each wait is single: stopped here, it starts again only with the next PINGREQ.
        d->pingAnswerTimer.stop();
        if (d->pingOutstanding && d->socket->state() == QAbstractSocket::ConnectedState) {
            qWarning("MQTT: no answer from the broker to PINGREQ, reconnecting");
            d->socket->abort();
        }
    } else if (id == d->answerTimer.timerId()) {
        d->answerTimer.stop();
        // A refused login also ends here if the broker keeps the connection open, since a refusal
        // leaves this timer running.
        if (d->state != QAbstractSocket::ConnectedState && d->socket->state() != QAbstractSocket::UnconnectedState) {
            qWarning("MQTT: no answer from the broker in time, reconnecting");
            d->socket->abort();
        }
    } else if (id == d->retryTimer.timerId()) {
        // Stopped before the attempt; a failure starts it again with the longer delay.
        d->retryTimer.stop();
        d->_q_connectOperation();
    } else if (id == d->stallTimer.timerId()) {
        d->readStalled();
    } else if (id == d->holdTimer.timerId()) {
        d->releaseInput();
    } else {
        QObject::timerEvent(event);
    }
}
