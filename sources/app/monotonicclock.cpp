/*
 * Computes application time as m_start plus the milliseconds counted by m_timer, or returns
 * m_pinned while that is valid. m_lock guards all three, so readers can run side by side while
 * rebase() and pin() shut them out. The registered instance is a separate atomic pointer.
 */
#include "app/monotonicclock.h"

#include <atomic>

namespace Quor::Ferlo {

namespace {
std::atomic<MonotonicClock *> clockInstance{nullptr};
}

MonotonicClock::MonotonicClock()
    : m_start(QDateTime::currentDateTime())
{
    m_timer.start();
}

QDateTime MonotonicClock::startTime() const
{
    QReadLocker lock(&m_lock);
    return m_start;
}

QDateTime MonotonicClock::now() const
{
    QReadLocker lock(&m_lock);
    if (m_pinned.isValid())
        return m_pinned;
    return m_start.addMSecs(m_timer.elapsed());
}

void MonotonicClock::pin(const QDateTime &time)
{
    QWriteLocker lock(&m_lock);
    m_pinned = time;
}

QDateTime MonotonicClock::current()
{
    const MonotonicClock *clock = instance();
    return clock ? clock->now() : QDateTime::currentDateTime();
}

void MonotonicClock::rebase()
{
    // Start and timer change under one write lock; a reader in between would add the old elapsed
    // time to the new start.
    QWriteLocker lock(&m_lock);
    m_start = QDateTime::currentDateTime();
    m_timer.restart();
}

MonotonicClock *MonotonicClock::instance()
{
    return clockInstance.load();
}

void MonotonicClock::setInstance(MonotonicClock *clock)
{
    clockInstance.store(clock);
}

} // namespace Quor::Ferlo
