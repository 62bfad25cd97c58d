#include "synchronizer/clienthandler.h"

#include "synchronizer/clientbase.h"

#include <QDebug>
#include <QMetaEnum>
#include <QTimer>

#include <limits>

namespace Quor::Ferlo::Synchronizer {

namespace {

template<typename E>
const char *keyOf(E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(int(value));
    return key ? key : "";
}

} // namespace

ClientHandler::ClientHandler(ClientBase *client)
    : QObject(client)
    , m_device(client ? client->device() : nullptr)
{
}

ClientBase *ClientHandler::client() const
{
    return qobject_cast<ClientBase *>(parent());
}

void ClientHandler::countConnecting()
{
    if (ClientBase *c = client())
        ++c->m_connectingCount;
}

void ClientHandler::countConnected()
{
    if (ClientBase *c = client())
        ++c->m_connectedCount;
}

void ClientHandler::scheduleReconnect()
{
    ClientBase *c = client();
    if (!c || c->m_state != ClientBase::Started || c->m_reconnectInterval <= 0)
        return;
    if (c->m_connectedCount == 0 && c->m_connectingCount != 0) {
        emit c->maxConnectionAttempts();
        return;
    }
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
    if (m_device) {
        connect(m_device, SIGNAL(error(QAbstractSocket::SocketError)), this, SLOT(socketError(QAbstractSocket::SocketError)));
        connect(m_device, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
                SLOT(stateChanged(QAbstractSocket::SocketState)));
    }
}

AbstractCSocketHandler::~AbstractCSocketHandler()
{
    if (m_device) {
        disconnect(m_device, SIGNAL(error(QAbstractSocket::SocketError)), this, SLOT(socketError(QAbstractSocket::SocketError)));
        disconnect(m_device, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
                   SLOT(stateChanged(QAbstractSocket::SocketState)));
    }
}

void AbstractCSocketHandler::socketError(QAbstractSocket::SocketError error)
{
    logLine(keyOf(error));
}

void AbstractCSocketHandler::stateChanged(QAbstractSocket::SocketState state)
{
    // Logged first: a receiver of maxConnectionAttempts may delete the client.
    logLine(keyOf(state));
    switch (state) {
    case QAbstractSocket::ConnectingState:
        countConnecting();
        break;
    case QAbstractSocket::ConnectedState:
        countConnected();
        break;
    case QAbstractSocket::UnconnectedState:
        scheduleReconnect();
        break;
    default:
        break;
    }
}

AbstractCServiceHandler::AbstractCServiceHandler(ClientBase *client)
    : ClientHandler(client)
{
    qRegisterMetaType<QAbstractService::ServiceState>();
    qRegisterMetaType<QAbstractService::ServiceError>();
    if (m_device) {
        connect(m_device, SIGNAL(error(QAbstractService::ServiceError)), this, SLOT(serviceError(QAbstractService::ServiceError)));
        connect(m_device, SIGNAL(stateChanged(QAbstractService::ServiceState)), this,
                SLOT(stateChanged(QAbstractService::ServiceState)));
    }
}

AbstractCServiceHandler::~AbstractCServiceHandler()
{
    if (m_device) {
        disconnect(m_device, SIGNAL(error(QAbstractService::ServiceError)), this,
                   SLOT(serviceError(QAbstractService::ServiceError)));
        disconnect(m_device, SIGNAL(stateChanged(QAbstractService::ServiceState)), this,
                   SLOT(stateChanged(QAbstractService::ServiceState)));
    }
}

void AbstractCServiceHandler::serviceError(QAbstractService::ServiceError error)
{
    logLine(keyOf(error));
}

void AbstractCServiceHandler::stateChanged(QAbstractService::ServiceState state)
{
    // Logged first: a receiver of maxConnectionAttempts may delete the client.
    logLine(keyOf(state));
    switch (state) {
    case QAbstractService::StartPendingState:
        countConnecting();
        break;
    case QAbstractService::RunningState:
        countConnected();
        break;
    case QAbstractService::StoppedState:
        scheduleReconnect();
        break;
    default:
        break;
    }
}

} // namespace Quor::Ferlo::Synchronizer
