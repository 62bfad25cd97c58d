/*
 * Drives a QWebSocket through the shared Client base: the socket's connected and disconnected
 * signals run deviceInit() and deviceDone(), connectTo() hands the URL to start(), and
 * generalConnect() opens it.
 */
#include "synchronizer/webclient.h"

#include <QNetworkProxy>

namespace Quor::Ferlo::Synchronizer {

QWebSocket *WebClient::newWebSocket(QObject *parent)
{
    return new QWebSocket(QString(), QWebSocketProtocol::Version13, parent);
}

WebClient::WebClient(QObject *parent, qint64 reconnectInterval)
    : Client(parent, reconnectInterval, &WebClient::newWebSocket)
{
    connect(m_socket, &QWebSocket::connected, this, &ClientBase::deviceInit);
    connect(m_socket, &QWebSocket::disconnected, this, &ClientBase::deviceDone);
}

WebClient::~WebClient()
{
    // Done here and not in a base destructor, where the overrides of this class would no longer be
    // called.
    stopTransfer();
    disconnect(m_socket, &QWebSocket::connected, this, &ClientBase::deviceInit);
    disconnect(m_socket, &QWebSocket::disconnected, this, &ClientBase::deviceDone);
    releaseTransport();
}

LoadFailure WebClient::failure() const
{
    return LoadFailure(LoadFailure::NoAnswer, m_startupPrms.url.toString(QUrl::RemoveUserInfo));
}

void WebClient::connectTo(const QUrl &url)
{
    start(WebStartupPrms(url));
}

QString WebClient::description(bool local) const
{
    if (local)
        return QStringLiteral("QWebSocket: any source");
    return QStringLiteral("QWebSocket requestUrl: %1").arg(m_socket->requestUrl().toString(QUrl::RemoveUserInfo));
}

void WebClient::closeDevice(bool keepData)
{
    Q_UNUSED(keepData);
    m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}

void WebClient::generalConnect()
{
    // Has to come before open(); with useProxy on, the socket's own proxy setting is left alone.
    if (!m_startupPrms.useProxy)
        m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->open(m_startupPrms.url);
}

void WebClient::abortConnection()
{
    // Zeroed before abort(), which can emit disconnected and so run deviceDone() during this call.
    m_reconnectInterval = 0;
    m_socket->abort();
}

} // namespace Quor::Ferlo::Synchronizer
