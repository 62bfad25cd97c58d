#include "app/beat.h"

#include <QElapsedTimer>

namespace Quor::Ferlo {

qint64 msToBeat(qint64 nowMs, qint64 periodMs)
{
    if (periodMs <= 0)
        return 0;
    const qint64 beat = (nowMs + periodMs + periodMs / 2) / periodMs * periodMs;
    return beat - nowMs;
}

int msToBeat(int periodMs)
{
    QElapsedTimer clock;
    clock.start();
    // The monotonic clock's reading, as Qt's timers take it.
    return int(msToBeat(clock.msecsSinceReference(), qint64(periodMs)));
}

} // namespace Quor::Ferlo
