/*
 * Drives a service transport through the shared Client base: the running, readyRead and stopped
 * signals of m_socket are passed on to it, connectTo() hands the source parameters to start(), and
 * generalConnect() gives the stored ones to startSource().
 */
#include "synchronizer/zlxclient.h"

#include "bam/requests/blockingrequests.h"

namespace Quor::Ferlo::Synchronizer {

ZlxClient::ZlxClient(QObject *parent, qint64 reconnectInterval)
    : Client(parent, reconnectInterval)
{
    connect(m_socket, &QAbstractService::running, this, &ClientBase::deviceInit);
    connect(m_socket, &QIODevice::readyRead, this, &ClientBase::readyRead);
    connect(m_socket, &QAbstractService::stopped, this, &ClientBase::deviceDone);
}

ZlxClient::~ZlxClient()
{
    // The links are cut only after stopTransfer(), so signals it raises still reach the base
    // class.
    stopTransfer();
    disconnect(m_socket, &QAbstractService::running, this, &ClientBase::deviceInit);
    disconnect(m_socket, &QIODevice::readyRead, this, &ClientBase::readyRead);
    disconnect(m_socket, &QAbstractService::stopped, this, &ClientBase::deviceDone);
    releaseTransport();
}

void ZlxClient::connectTo(ZlxSrcType::Enum type, const QString &location, const QString &password, int attempts,
                          bool useProxy)
{
    // The flag goes before the count here, the reverse of this method's own order; int and bool
    // convert to each other silently, so a mix-up could go unnoticed.
    start(ZlxStartupPrms(type, location, password, useProxy, attempts));
}

QString ZlxClient::description(bool local) const
{
    // The location of a broker source may carry its login; descriptions are logged.
    return QStringLiteral("QZlxService: %1; %2")
        .arg(Bam::withoutUserInfo(local ? m_socket->sourceDescription() : m_socket->location()),
             ZlxSrcType::key(m_socket->sourceType()));
}

void ZlxClient::closeDevice(bool keepData)
{
    if (!keepData)
        m_socket->clearArchive();
    m_socket->close();
}

void ZlxClient::generalConnect()
{
    m_socket->startSource(m_startupPrms.type, m_startupPrms.location, m_startupPrms.password, m_startupPrms.useProxy,
                          m_startupPrms.attempts);
}

void ZlxClient::abortConnection()
{
    // The interval is zeroed in either case, while the signal is sent only when abortLoading()
    // returns true.
    m_reconnectInterval = 0;
    if (m_socket->abortLoading())
        emit asyncLoadingCanceling();
}

} // namespace Quor::Ferlo::Synchronizer
