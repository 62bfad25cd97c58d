/*
 * Translates the state changes of a socket or service into four transitions, and from these keeps
 * the client's counters and decides on reconnection. The two concrete handlers differ in the enums
 * they map; the rest runs through transportChanged(). A lost transport leads to nothing, to
 * maxConnectionAttempts() or to a delayed generalConnect(), whose state changes come back here and
 * close the loop. Since the decision reads the counters, the transport's states have to arrive in
 * order.
 */
#include "synchronizer/clienthandler.h"

#include "synchronizer/clientbase.h"

#include <QDebug>
#include <QMetaEnum>
#include <QTimer>

#include <limits>

namespace Quor::Ferlo::Synchronizer {

namespace {

// E must be known to the meta-object system (Q_ENUM). A value without a key gives an empty string,
// so callers need no null check.
template<typename E>
const char *keyOf(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? key : "";
}

} // namespace

ClientHandler::ClientHandler(ClientBase *client)
    : QObject(client)
{
}

ClientBase *ClientHandler::client() const
{
    return qobject_cast<ClientBase *>(parent());
}

void ClientHandler::transportChanged(const char *key, Transition transition)
{
    // Logged first: a receiver of maxConnectionAttempts may delete the client.
    logLine(key);
    ClientBase *c = client();
    if (!c)
        return;
    switch (transition) {
    case Transition::Connecting:
        ++c->m_connectingCount;
        break;
    case Transition::Connected:
        ++c->m_connectedCount;
        break;
    case Transition::Lost:
        scheduleReconnect(c);
        break;
    case Transition::Other:
        break;
    }
}

void ClientHandler::scheduleReconnect(ClientBase *c)
{
    // The client's own closing ends here: stopTransfer() and suspendTransfer() leave Started
    // before they close the device, so the resulting loss starts no retry.
    if (c->m_state != ClientBase::Started || c->m_reconnectInterval <= 0)
        return;
    // With 1 attempt and 0 successes the client gives up; with 2 attempts and 1 success it tries
    // again. As the counters are not reset, one success rules this branch out for good.
    if (c->m_connectedCount == 0 && c->m_connectingCount != 0) {
        emit c->maxConnectionAttempts();
        return;
    }
    // The timer takes an int, so a delay of 3000000000 ms is cut to 2147483647. A wait already
    // begun keeps its length if the interval changes.
    const qint64 delay = qMin<qint64>(c->m_reconnectInterval, std::numeric_limits<int>::max());
    // The retry checks again when it fires: an abortConnection in between
    // (delay 0) or the start of the client's shutdown ends it.
    QTimer::singleShot(int(delay), delay >= 2000 ? Qt::CoarseTimer : Qt::PreciseTimer, c, [c] {
        if (c->m_state == ClientBase::Started && c->hasReconnectInterval())
            c->generalConnect();
    });
}

void ClientHandler::logLine(const char *key) const
{
    const ClientBase *c = client();
    qDebug() << "QASS" << QString::fromLatin1(key) << (c ? c->description(false) : QString()).toUtf8();
}

AbstractCSocketHandler::AbstractCSocketHandler(ClientBase *client)
    : ClientHandler(client)
{
    qRegisterMetaType<QAbstractSocket::SocketState>();
    qRegisterMetaType<QAbstractSocket::SocketError>();
    // This runs while the client is still being constructed, so device() must already work at that
    // point; Client ensures it by creating m_socket before m_handler.
    if (QObject *device = client ? client->device() : nullptr) {
        // Connecting by signature lets one handler serve socket classes that share just QObject as
        // a base. A signature that does not match shows up as a warning at run time, not as a
        // compile error.
        connect(device, SIGNAL(error(QAbstractSocket::SocketError)), this, SLOT(socketError(QAbstractSocket::SocketError)));
        connect(device, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
                SLOT(stateChanged(QAbstractSocket::SocketState)));
    }
}

void AbstractCSocketHandler::socketError(QAbstractSocket::SocketError error)
{
    // Errors are logged and nothing more; reacting here as well could schedule two retries for one
    // loss.
    logLine(keyOf(error));
}

void AbstractCSocketHandler::stateChanged(QAbstractSocket::SocketState state)
{
    // Host lookup and closing count as Other, so a connection passing through lookup, connecting
    // and connected adds one attempt and one success.
    transportChanged(keyOf(state), state == QAbstractSocket::ConnectingState  ? Transition::Connecting
                                   : state == QAbstractSocket::ConnectedState ? Transition::Connected
                                   : state == QAbstractSocket::UnconnectedState ? Transition::Lost
                                                                                : Transition::Other);
}

AbstractCServiceHandler::AbstractCServiceHandler(ClientBase *client)
    : ClientHandler(client)
{
    qRegisterMetaType<QAbstractService::ServiceState>();
    qRegisterMetaType<QAbstractService::ServiceError>();
    if (QObject *device = client ? client->device() : nullptr) {
        connect(device, SIGNAL(error(QAbstractService::ServiceError)), this, SLOT(serviceError(QAbstractService::ServiceError)));
        connect(device, SIGNAL(stateChanged(QAbstractService::ServiceState)), this,
                SLOT(stateChanged(QAbstractService::ServiceState)));
    }
}

void AbstractCServiceHandler::serviceError(QAbstractService::ServiceError error)
{
    logLine(keyOf(error));
}

void AbstractCServiceHandler::stateChanged(QAbstractService::ServiceState state)
{
    // StartPendingState counts as the attempt and RunningState as the success, so a service that
    // stops before running is treated as a first connection that failed.
    transportChanged(keyOf(state), state == QAbstractService::StartPendingState ? Transition::Connecting
                                   : state == QAbstractService::RunningState  ? Transition::Connected
                                   : state == QAbstractService::StoppedState  ? Transition::Lost
                                                                              : Transition::Other);
}

} // namespace Quor::Ferlo::Synchronizer
