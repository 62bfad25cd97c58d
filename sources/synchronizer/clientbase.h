#pragma once

#include "synchronizer/loadfailure.h"

#include <QObject>

namespace Quor::Ferlo::Synchronizer {

// One transport connection of a session (to a controller or to the gateway
// service), used for one transfer: Stopped until connectTo with a valid
// start-up record, Started until destruction. Its handler reconnects after
// reconnectInterval when a transport that was up goes down, and reports
// maxConnectionAttempts() when the first connection never came up.
//
// Lives on the session's thread; all its connections are direct.
class ClientBase : public QObject
{
    Q_OBJECT

public:
    enum State { Started = 0, Stopping = 1, Stopped = 2 };

    // reconnectInterval in ms; 0 or less: no reconnection.
    ClientBase(QObject *parent, qint64 reconnectInterval);

    State state() const { return m_state; }
    // Counted by the handler, never reset.
    int connectedCount() const { return m_connectedCount; }
    int connectingCount() const { return m_connectingCount; }

    qint64 reconnectInterval() const { return m_reconnectInterval; }
    bool hasReconnectInterval() const { return m_reconnectInterval > 0; }
    void setReconnectInterval(qint64 milliseconds);

    // The transport: a QTcpSocket, QWebSocket or the gateway service.
    virtual QObject *device() const = 0;
    // Where the transport is connected from (local) or to.
    virtual QString description(bool local) const = 0;
    // Closes the transport; keepData false also drops a fetched archive.
    virtual void closeDevice(bool keepData) = 0;
    // Why the first connection never came up, as the user is told.
    virtual LoadFailure failure() const = 0;

    // Transfer control of the owning session. stopTransfer ends a started
    // transfer and drops its start-up record; suspendTransfer closes it but
    // keeps the record and any fetched archive; resumeTransfer reconnects a
    // suspended one. Each does nothing in any other state.
    virtual void stopTransfer() = 0;
    virtual void suspendTransfer() = 0;
    virtual void resumeTransfer() = 0;

signals:
    void deviceInit();            // the transport is up
    void readyRead();             // the transport has bytes to read
    void deviceDone();            // the transport went down
    void maxConnectionAttempts(); // the first connection never came up
    void asyncLoadingCanceling(); // an archive fetch was cancelled by abortConnection

public slots:
    virtual void generalConnect() = 0;
    // Ends the transport and every further reconnection.
    virtual void abortConnection() = 0;

protected:
    friend class ClientHandler;

    State m_state = Stopped;
    int m_connectedCount = 0;
    int m_connectingCount = 0;
    qint64 m_reconnectInterval;
};

} // namespace Quor::Ferlo::Synchronizer
