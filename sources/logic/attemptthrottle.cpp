#include "logic/attemptthrottle.h"

#include <QtGlobal>

namespace Quor::Ferlo::Logic {

qint64 AttemptThrottle::remainingMs() const
{
    if (m_delayMs <= 0 || !m_since.isValid())
        return 0;
    return qMax<qint64>(0, m_delayMs - m_since.elapsed());
}

void AttemptThrottle::failed()
{
    ++m_failures;
    if (m_failures < freeAttempts)
        return;
    m_delayMs = m_failures == freeAttempts ? firstDelayMs : qMin(maxDelayMs, m_delayMs * 2);
    m_since.start();
}

void AttemptThrottle::succeeded()
{
    m_failures = 0;
    m_delayMs = 0;
    m_since.invalidate();
}

} // namespace Quor::Ferlo::Logic
