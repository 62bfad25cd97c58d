#pragma once

#include <QElapsedTimer>

#include <functional>

namespace Quor::Ferlo::Logic {

// Slows down guessing of a secret typed by hand (project user passwords, the
// configuration pin). After freeAttempts failures in a row, each further try
// must wait: 1 s after the first, doubling after every further failure, at
// most 30 s. A try made while waiting is refused without being checked; a
// success starts over. Nothing blocks: callers ask before they check.
class AttemptThrottle
{
public:
    static constexpr int freeAttempts = 3;
    static constexpr qint64 firstDelayMs = 1000;
    static constexpr qint64 maxDelayMs = 30000;

    // Whether a try may be checked now.
    bool allowed() const { return remainingMs() == 0; }
    // How long the next try must still wait, in milliseconds.
    qint64 remainingMs() const;
    void failed();
    void succeeded();

    int failures() const { return m_failures; }

    // Milliseconds on a monotonic clock. The waits run on the one given (a
    // test's own; a wait under way starts anew on it); an empty one puts
    // back the system's.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

private:
    qint64 now() const;

    int m_failures = 0;
    qint64 m_delayMs = 0;
    qint64 m_since = -1; // when the wait began; -1 before one
    Clock m_clock;
    QElapsedTimer m_timer;
};

} // namespace Quor::Ferlo::Logic
