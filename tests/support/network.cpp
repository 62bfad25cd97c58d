/*
 * Finds free ports, waits for servers to come up and probes what unshare may do here, by trying
 * each thing out.
 */
#include "support/network.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace TestSupport {

quint16 freePort(const QHostAddress &address)
{
    QTcpServer server;
    if (!server.listen(address, 0))
        return 0;
    return server.serverPort();
}

bool waitForPort(quint16 port, int timeoutMs, const QHostAddress &address)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Each attempt gets a fresh socket, so a refused connection leaves no state behind.
        QTcpSocket socket;
        socket.connectToHost(address, port);
        if (socket.waitForConnected(200)) {
            socket.disconnectFromHost();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QStringList unshareNetArguments()
{
    for (const QStringList &candidate : {QStringList{"--net"}, QStringList{"--net", "--map-root-user"}}) {
        // A missing unshare program gives a negative result and so counts as not allowed.
        if (QProcess::execute(QStringLiteral("unshare"), candidate + QStringList{QStringLiteral("true")}) == 0)
            return candidate;
    }
    return {};
}

} // namespace TestSupport
