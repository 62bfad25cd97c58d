/*
 * Builds a counted repeat from a single-shot QTimer that timeout() re-arms until no shots remain.
 */
#include "app/repeatertimer.h"

namespace Quor::Ferlo {

RepeaterTimer::RepeaterTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RepeaterTimer::timeout);
}

void RepeaterTimer::start(int intervalMs, int count)
{
    m_endless = count <= 0;
    // The start below accounts for one shot: a count of 3 leaves 2 re-arms.
    m_remaining = m_endless ? 0 : count - 1;
    m_interval = intervalMs;
    // Short intervals keep their spacing, as single-shot timers do.
    m_timer.setTimerType(intervalMs < 2000 ? Qt::PreciseTimer : Qt::CoarseTimer);
    m_timer.start(m_interval);
}

void RepeaterTimer::timeout()
{
    if (m_endless || m_remaining > 0) {
        // Re-armed before shot() is emitted, so a slot that calls start() has the last word on
        // interval and count.
        m_timer.start(m_interval);
        if (!m_endless)
            --m_remaining;
    }
    emit shot();
}

} // namespace Quor::Ferlo
