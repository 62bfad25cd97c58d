#pragma once

#include "mqtt/qabstractservice.h"

#include <QAbstractSocket>
#include <QObject>

namespace Quor::Ferlo::Synchronizer {

class ClientBase;

// Watches the transport of its parent client: logs every state change and
// error at debug level ("QASS", the state's key, the remote description),
// counts connection attempts and successes on the client, and when the
// transport is lost either schedules generalConnect() after the client's
// reconnection delay or, when the first connection never came up, emits the
// client's maxConnectionAttempts(). Decisions rest on state changes alone.
class ClientHandler : public QObject
{
    Q_OBJECT

public:
    // client becomes the parent; its device() must already exist.
    explicit ClientHandler(ClientBase *client);

    // The parent as a client; null when it is none.
    ClientBase *client() const;

protected:
    // What a transport state means for the connection.
    enum class Transition { Connecting, Connected, Lost, Other };
    // Logs key, then counts the attempt or success on the client, or reacts
    // to the lost transport.
    void transportChanged(const char *key, Transition transition);
    // "QASS" <key> <remote description>, at debug level.
    void logLine(const char *key) const;

private:
    void scheduleReconnect(ClientBase *c);
};

// For a QTcpSocket or QWebSocket transport.
class AbstractCSocketHandler : public ClientHandler
{
    Q_OBJECT

public:
    explicit AbstractCSocketHandler(ClientBase *client);

public slots:
    void socketError(QAbstractSocket::SocketError error);
    void stateChanged(QAbstractSocket::SocketState state);
};

// For the gateway service: its states span the archive fetch and the load.
class AbstractCServiceHandler : public ClientHandler
{
    Q_OBJECT

public:
    explicit AbstractCServiceHandler(ClientBase *client);

public slots:
    void serviceError(QAbstractService::ServiceError error);
    void stateChanged(QAbstractService::ServiceState state);
};

} // namespace Quor::Ferlo::Synchronizer
