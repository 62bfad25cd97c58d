#pragma once

#include <QHostAddress>
#include <QStringList>

namespace TestSupport {

// A TCP port on the loopback address that was free a moment ago.
quint16 freePort(const QHostAddress &address = QHostAddress::LocalHost);

// Waits (spinning the event loop) until a TCP connection to the port succeeds.
bool waitForPort(quint16 port, int timeoutMs, const QHostAddress &address = QHostAddress::LocalHost);

// The arguments of unshare that give a process a network namespace of its
// own here (as root, or mapped to root in a user namespace); empty where
// neither is allowed.
QStringList unshareNetArguments();

} // namespace TestSupport
