/*
 * Works out the wait that ends a timer on a whole multiple of its period, with the monotonic clock
 * as the common origin.
 */
#include "app/beat.h"

#include <QElapsedTimer>

namespace Quor::Ferlo {

qint64 msToBeat(qint64 nowMs, qint64 periodMs)
{
    if (periodMs <= 0)
        return 0;
    // Half a period is added so that the division rounds to the nearest multiple: 1300 with a
    // period of 1000 gives 2800 / 1000 * 1000 = 2000, a wait of 700.
    const qint64 beat = (nowMs + periodMs + periodMs / 2) / periodMs * periodMs;
    return beat - nowMs;
}

qint64 beatClockMs()
{
    QElapsedTimer clock;
    clock.start();
    return clock.msecsSinceReference();
}

int msToBeat(int periodMs)
{
    return int(msToBeat(beatClockMs(), qint64(periodMs)));
}

} // namespace Quor::Ferlo
