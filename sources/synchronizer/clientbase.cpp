/*
 * Holds the reconnection delay of a client; a new value applies from the next time the delay is
 * read.
 */
#include "synchronizer/clientbase.h"

namespace Quor::Ferlo::Synchronizer {

ClientBase::ClientBase(QObject *parent, qint64 reconnectInterval)
    : QObject(parent)
    , m_reconnectInterval(reconnectInterval)
{
}

void ClientBase::setReconnectInterval(qint64 milliseconds)
{
    if (m_reconnectInterval != milliseconds)
        m_reconnectInterval = milliseconds;
}

} // namespace Quor::Ferlo::Synchronizer
