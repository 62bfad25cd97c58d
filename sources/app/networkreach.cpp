/*
 * Keeps a cached answer to whether a network interface is usable and signals when it flips. The
 * constructor takes the first reading, then sets up either a netlink socket with a notifier or,
 * failing that, a periodic timer. Both routes end in refresh(), which scans the interfaces again
 * and compares the result with m_reachable.
 */
#include "app/networkreach.h"

#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace Quor::Ferlo {

namespace {
constexpr int reachFallbackMs = 10000;
}

NetworkReach::NetworkReach(QObject *parent) : QObject(parent), m_reachable(interfacesReachable())
{
#ifdef Q_OS_LINUX
    m_socket = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (m_socket >= 0) {
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_socket);
            // Back to -1, so that the code below takes the timer route and the destructor does not
            // close the descriptor twice.
            m_socket = -1;
        }
    }
    if (m_socket >= 0) {
        m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &NetworkReach::drain);
        return;
    }
#endif
    auto *fallback = new QTimer(this);
    fallback->setTimerType(Qt::VeryCoarseTimer);
    connect(fallback, &QTimer::timeout, this, &NetworkReach::refresh);
    fallback->start(reachFallbackMs);
}

NetworkReach::~NetworkReach()
{
#ifdef Q_OS_LINUX
    // Deleted by hand before the socket is closed; as a child object it would otherwise outlive
    // this body and watch a closed descriptor.
    delete m_notifier;
    if (m_socket >= 0)
        ::close(m_socket);
#endif
}

bool NetworkReach::interfacesReachable()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &entry : interfaces) {
        const auto flags = entry.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning)
            && !flags.testFlag(QNetworkInterface::IsLoopBack) && !entry.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void NetworkReach::drain()
{
#ifdef Q_OS_LINUX
    // The messages themselves are not read: one burst of changes, one look
    // at the interfaces.
    char buffer[8192];
    // The socket is non-blocking, so recv() returns -1 once the queue is empty and the loop ends
    // instead of stalling the event loop.
    while (::recv(m_socket, buffer, sizeof buffer, 0) > 0) {
    }
#endif
    refresh();
}

void NetworkReach::refresh()
{
    const bool reachable = interfacesReachable();
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    emit reachableChanged(reachable);
}

} // namespace Quor::Ferlo
