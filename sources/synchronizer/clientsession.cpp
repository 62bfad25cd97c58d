/*
 * Ties the session's running flag to its signal connections. Attaching connects before it raises
 * the flag and detaching lowers the flag before it disconnects, so the slots are connected at both
 * changes.
 */
#include "synchronizer/clientsession.h"

#include "synchronizer/clientbase.h"

namespace Quor::Ferlo::Synchronizer {

ClientSession::ClientSession(QObject *parent)
    : PendingSession(parent)
{
}

void ClientSession::attach(ClientBase *client)
{
    connectClient(client);
    setRunning(true);
}

void ClientSession::detach(ClientBase *client)
{
    setRunning(false);
    disconnectClient(client);
}

void ClientSession::connectClient(ClientBase *client)
{
    if (!client)
        return;
    // Not unique connections: attaching the same client twice without a detach runs each slot
    // twice per signal.
    connect(client, SIGNAL(deviceInit()), this, SLOT(onDeviceInit()));
    connect(client, SIGNAL(deviceDone()), this, SLOT(onDeviceDone()));
}

void ClientSession::disconnectClient(ClientBase *client)
{
    if (!client)
        return;
    disconnect(client, SIGNAL(deviceDone()), this, SLOT(onDeviceDone()));
    disconnect(client, SIGNAL(deviceInit()), this, SLOT(onDeviceInit()));
}

} // namespace Quor::Ferlo::Synchronizer
