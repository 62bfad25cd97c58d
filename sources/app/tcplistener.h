#pragma once

#include <QHostAddress>
#include <QObject>

class QSocketNotifier;
class QTimer;

namespace Quor::Ferlo {

// A listening TCP socket that hands out the descriptors it accepts.
//
// QTcpServer retries a failed accept at once on the next wake-up, so a process
// without a free descriptor spins on the connection still waiting. This one
// stops asking when accepting fails for lack of descriptors or memory and
// tries again after retryIntervalMs. It also pauses, from the first accept
// on, while fewer than descriptorReserve() descriptors would be left: the
// rest of the process (a new thread's event loop, a file, a pipe) needs some,
// and a flood of connections must not take the last of them. While held, it
// accepts nothing and the connections wait in the system's queue.
class TcpListener : public QObject
{
    Q_OBJECT

public:
    static constexpr int retryIntervalMs = 500;
    static constexpr int maxDescriptorReserve = 32;

    // Descriptors the process may still open (its limit less those open);
    // 0 when that cannot be told for want of one.
    static long freeDescriptors();
    // A quarter of the descriptor limit, at most maxDescriptorReserve: under
    // a low limit a fixed reserve would take all that the process has spare
    // at rest, and nothing could be served even once a flood is over.
    static long descriptorReserve();

    explicit TcpListener(QObject *parent = nullptr);
    ~TcpListener() override;

    // Binds and listens. QHostAddress::Any listens on IPv6 and IPv4 at once.
    // False (and nothing left open) when the address cannot be bound.
    bool listen(const QHostAddress &address, quint16 port);
    void close();
    bool isListening() const { return m_fd >= 0; }
    QHostAddress serverAddress() const { return m_address; }
    quint16 serverPort() const { return m_port; }

    void setHeld(bool held);
    bool isHeld() const { return m_held; }
    // Accepting failed for lack of resources and waits for the retry.
    bool isStarved() const { return m_starved; }
    // Accepting paused for lack of resources and has not caught up since
    // with the connections waiting. Retries within a pause stay silent.
    bool isPaused() const { return m_paused; }

signals:
    // A connection was accepted: a non-blocking, close-on-exec descriptor the
    // receiver now owns. The receiver may hold the listener from here.
    void accepted(qintptr descriptor);
    // Accepting failed for lack of descriptors or memory, or would leave
    // fewer than the reserve; it pauses. Once a pause (see isPaused()).
    void starved();

private:
    void acceptPending();
    void updateNotifier();
    void starve(bool resources);
    bool connectionWaiting() const;

    int m_fd = -1;
    QHostAddress m_address;
    quint16 m_port = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_retry = nullptr;
    bool m_held = false;
    bool m_starved = false;
    bool m_paused = false;
};

} // namespace Quor::Ferlo
