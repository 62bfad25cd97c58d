#pragma once

#include "synchronizer/clientbase.h"

namespace Quor::Ferlo::Synchronizer {

// The common body of the transport clients: a start-up record held by value,
// the transport (a child of the client, created by the constructor) and the
// handler that watches it (constructed after the transport, since it
// connects to it).
template<class Socket, class Prms, class Handler>
class Client : public ClientBase
{
public:
    using Factory = Socket *(*)(QObject *parent);

    Socket *device() const override { return m_socket; }
    void closeDevice(bool keepData) override
    {
        Q_UNUSED(keepData);
        m_socket->close();
    }
    const Prms &startupPrms() const { return m_startupPrms; }

    // Also the first step of every client's destructor, which must call it
    // itself (closeDevice is the client's own).
    void stopTransfer() override
    {
        if (m_state != Started)
            return;
        m_state = Stopping;
        closeDevice(false);
        m_state = Stopped;
        m_startupPrms.clear();
    }
    void suspendTransfer() override
    {
        if (m_state != Started)
            return;
        m_state = Stopping;
        closeDevice(true);
        m_state = Stopped;
    }
    void resumeTransfer() override
    {
        if (m_state != Stopped || !m_startupPrms.isValid())
            return;
        m_state = Started;
        generalConnect();
    }

protected:
    Client(QObject *parent, qint64 reconnectInterval, Factory create = &newTransport)
        : ClientBase(parent, reconnectInterval)
        , m_socket(create(this))
        , m_handler(this)
    {
    }

    static Socket *newTransport(QObject *parent) { return new Socket(parent); }

    // The connectTo step: a stopped client takes a valid record and
    // connects; anything else is ignored.
    void start(const Prms &prms)
    {
        if (m_state != Stopped || !prms.isValid())
            return;
        m_startupPrms = prms;
        m_state = Started;
        generalConnect();
    }

    // The last step: the transport goes (the handler goes with the client).
    void releaseTransport() { m_socket->deleteLater(); }

    Prms m_startupPrms;
    Socket *m_socket;
    Handler m_handler;
};

} // namespace Quor::Ferlo::Synchronizer
