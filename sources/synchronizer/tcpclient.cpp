/*
 * Drives the client base from a QTcpSocket: the socket's connected, readyRead and disconnected
 * signals run the base's hooks. connectTo() packs its arguments into a start record, and
 * generalConnect() reads address, port and proxy choice back from m_startupPrms.
 */
#include "synchronizer/tcpclient.h"

#include <QNetworkProxy>

namespace Quor::Ferlo::Synchronizer {

TcpClient::TcpClient(QObject *parent, qint64 reconnectInterval)
    : Client(parent, reconnectInterval)
{
    connect(m_socket, &QTcpSocket::connected, this, &ClientBase::deviceInit);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClientBase::readyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ClientBase::deviceDone);
}

TcpClient::~TcpClient()
{
    stopTransfer();
    // Cut before the transport is released, so that no later socket signal reaches a client that
    // is being destroyed.
    disconnect(m_socket, &QTcpSocket::connected, this, &ClientBase::deviceInit);
    disconnect(m_socket, &QTcpSocket::readyRead, this, &ClientBase::readyRead);
    disconnect(m_socket, &QTcpSocket::disconnected, this, &ClientBase::deviceDone);
    releaseTransport();
}

void TcpClient::connectTo(const QHostAddress &address, quint16 port, bool useProxy)
{
    start(TcpStartupPrms(address, port, useProxy));
}

QString TcpClient::description(bool local) const
{
    if (local)
        return QStringLiteral("QTcpSocket local: %1:%2").arg(m_socket->localAddress().toString()).arg(m_socket->localPort());
    return QStringLiteral("QTcpSocket peer: %1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
}

LoadFailure TcpClient::failure() const
{
    // Names the requested endpoint, since a socket that never connected has no peer to report.
    return LoadFailure(LoadFailure::NoAnswer,
                       QStringLiteral("%1:%2").arg(m_startupPrms.address.toString()).arg(m_startupPrms.port));
}

void TcpClient::generalConnect()
{
    // Overrides an application-wide proxy; otherwise the socket's proxy setting stays untouched.
    if (!m_startupPrms.useProxy)
        m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->connectToHost(m_startupPrms.address.toString(), m_startupPrms.port,
                            QIODevice::ReadWrite | QIODevice::Truncate, QAbstractSocket::AnyIPProtocol);
}

void TcpClient::abortConnection()
{
    // Zeroed first, because abort() can emit disconnected at once and so run deviceDone() inside
    // this call.
    m_reconnectInterval = 0;
    m_socket->abort();
}

} // namespace Quor::Ferlo::Synchronizer
