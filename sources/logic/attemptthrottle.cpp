/*
 * Counts failures in a row and turns them into a wait measured from the latest failure.
 */
#include "logic/attemptthrottle.h"

#include <QtGlobal>

namespace Quor::Ferlo::Logic {

void AttemptThrottle::setClock(Clock clock)
{
    m_clock = std::move(clock);
    // A start time read from the old clock means nothing on the new one.
    m_since = -1;
    if (m_delayMs > 0)
        m_since = now();
}

qint64 AttemptThrottle::now() const
{
    if (m_clock)
        return m_clock();
    return m_timer.isValid() ? m_timer.elapsed() : 0;
}

qint64 AttemptThrottle::remainingMs() const
{
    if (m_delayMs <= 0 || m_since < 0)
        return 0;
    return qMax<qint64>(0, m_delayMs - (now() - m_since));
}

void AttemptThrottle::failed()
{
    ++m_failures;
    if (m_failures < freeAttempts)
        return;
    // The third failure sets 1000 ms, later ones 2000, 4000, 8000, 16000 and then 30000, where
    // 32000 is capped.
    m_delayMs = m_failures == freeAttempts ? firstDelayMs : qMin(maxDelayMs, m_delayMs * 2);
    if (!m_clock && !m_timer.isValid())
        m_timer.start();
    m_since = now();
}

void AttemptThrottle::succeeded()
{
    m_failures = 0;
    m_delayMs = 0;
    m_since = -1;
}

} // namespace Quor::Ferlo::Logic
