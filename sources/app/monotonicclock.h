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
    // Holds now() at time (an invalid time releases it), for tests that
    // need a fixed present.
    void pin(const QDateTime &time);

    // The application clock's now, the local time without one.
    static QDateTime current();

    // The running application's clock; null before the application sets it.
    static MonotonicClock *instance();
    static void setInstance(MonotonicClock *clock);

private:
    mutable QReadWriteLock m_lock;
    QDateTime m_start;
    QElapsedTimer m_timer;
    QDateTime m_pinned;
};

} // namespace Quor::Ferlo
