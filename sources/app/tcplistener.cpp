#include "app/tcplistener.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Quor::Ferlo {

namespace {

// Connections the system may queue while the listener is held or starved.
constexpr int backlog = 64;

bool isResourceError(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

} // namespace

TcpListener::TcpListener(QObject *parent)
    : QObject(parent)
    , m_retry(new QTimer(this))
{
    m_retry->setSingleShot(true);
    m_retry->setInterval(retryIntervalMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        m_starved = false;
        // Nothing waiting: the pause ends with the shortage, as it does when
        // accepting catches up with the queue. Checked again while short, or
        // the next shortage would pass for this one and go unlogged.
        if (m_paused && !connectionWaiting()) {
            if (freeDescriptors() > descriptorReserve())
                m_paused = false;
            else
                m_retry->start();
        }
        updateNotifier();
    });
}

TcpListener::~TcpListener()
{
    close();
}

bool TcpListener::listen(const QHostAddress &address, quint16 port)
{
    close();

    const bool dualStack = address == QHostAddress(QHostAddress::Any);
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    isV4 = isV4 && address.protocol() == QAbstractSocket::IPv4Protocol;

    int fd = -1;
    sockaddr_storage storage = {};
    socklen_t length = 0;
    const auto bindV4 = [&](quint32 host) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(host);
        length = sizeof(sockaddr_in);
    };
    if (isV4) {
        bindV4(v4);
    } else {
        fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0 && dualStack) {
            bindV4(INADDR_ANY); // a system without IPv6
        } else if (fd >= 0) {
            const int v6Only = dualStack ? 0 : 1;
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6Only, sizeof(v6Only));
            auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
            in6->sin6_family = AF_INET6;
            in6->sin6_port = htons(port);
            if (!dualStack) {
                const Q_IPV6ADDR bytes = address.toIPv6Address();
                std::memcpy(&in6->sin6_addr, &bytes, sizeof(in6->sin6_addr));
                in6->sin6_scope_id = address.scopeId().toUInt();
            }
            length = sizeof(sockaddr_in6);
        }
    }
    if (fd < 0)
        return false;

    const int reuse = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    if (::bind(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        return false;
    }
    sockaddr_storage bound = {};
    socklen_t boundLength = sizeof(bound);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &boundLength);
    if (bound.ss_family == AF_INET6)
        m_port = ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port);
    else
        m_port = ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    m_address = dualStack ? QHostAddress(QHostAddress::Any) : QHostAddress(reinterpret_cast<sockaddr *>(&bound));
    m_fd = fd;

    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TcpListener::acceptPending);
    updateNotifier();
    return true;
}

void TcpListener::close()
{
    m_retry->stop();
    m_starved = false;
    m_paused = false;
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_port = 0;
    m_address.clear();
}

void TcpListener::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    updateNotifier();
}

void TcpListener::updateNotifier()
{
    // The notifier is level-triggered: enabling it again reports a waiting
    // connection at once.
    if (m_notifier)
        m_notifier->setEnabled(!m_held && !m_starved);
}

long TcpListener::freeDescriptors()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<long>::max();
    const int dir = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return 0;
    long open = -1; // the folder's own descriptor
    alignas(dirent64) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            const auto *entry = reinterpret_cast<const dirent64 *>(buffer + at);
            if (entry->d_name[0] != '.')
                ++open;
            at += entry->d_reclen;
        }
    }
    ::close(dir);
    return qMax(0L, long(limit.rlim_cur) - open);
}

bool TcpListener::connectionWaiting() const
{
    if (m_fd < 0)
        return false;
    pollfd entry{m_fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN);
}

long TcpListener::descriptorReserve()
{
    rlimit limit = {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return maxDescriptorReserve;
    return qMin(long(maxDescriptorReserve), long(limit.rlim_cur / 4));
}

void TcpListener::starve(bool resources)
{
    m_starved = true;
    updateNotifier();
    m_retry->start();
    if (resources && !m_paused) {
        m_paused = true;
        emit starved();
    }
}

void TcpListener::acceptPending()
{
    // Counted once a wake-up; each accept takes one more.
    long spare = freeDescriptors();
    const long reserve = descriptorReserve();
    while (m_fd >= 0 && !m_held && !m_starved) {
        if (spare <= reserve) {
            starve(true);
            return;
        }
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            --spare;
            emit accepted(client);
            continue;
        }
        const int error = errno;
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            // Caught up with the queue: a later shortage is a new pause. The
            // dead connections of a flood that has ended may take several
            // rounds of accepting and pausing to clear; that is still one pause.
            m_paused = false;
            return;
        }
        // Out of descriptors or memory, or an error that would only repeat:
        // stop asking for a while rather than being woken again at once.
        starve(isResourceError(error));
        return;
    }
}

} // namespace Quor::Ferlo
