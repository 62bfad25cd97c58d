#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QReadWriteLock>

namespace Quor::Ferlo {

// The application clock: wall-clock time at start (or at the last re-base)
// plus monotonic elapsed time, so application time is not shifted when the
// system clock changes. Written on the main thread, read from any thread.
class MonotonicClock
{
public:
    MonotonicClock();

    QDateTime startTime() const;
    QDateTime now() const;

    // Takes the current local time as the new start and restarts the timer.
    void rebase();

    // The running application's clock; null before the application sets it.
    static MonotonicClock *instance();
    static void setInstance(MonotonicClock *clock);

private:
    mutable QReadWriteLock m_lock;
    QDateTime m_start;
    QElapsedTimer m_timer;
};

} // namespace Quor::Ferlo
