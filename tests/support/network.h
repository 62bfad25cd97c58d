#pragma once

#include <QHostAddress>

namespace TestSupport {

// A TCP port on the loopback address that was free a moment ago.
quint16 freePort(const QHostAddress &address = QHostAddress::LocalHost);

// Waits (spinning the event loop) until a TCP connection to the port succeeds.
bool waitForPort(quint16 port, int timeoutMs, const QHostAddress &address = QHostAddress::LocalHost);

} // namespace TestSupport
