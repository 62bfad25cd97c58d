#pragma once

#include <QElapsedTimer>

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

private:
    int m_failures = 0;
    qint64 m_delayMs = 0;
    QElapsedTimer m_since;
};

} // namespace Quor::Ferlo::Logic
