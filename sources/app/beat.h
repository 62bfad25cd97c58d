#pragma once

#include <QtGlobal>

namespace Quor::Ferlo {

// Periodic work at rest (the broker's keep-alive, the Exchange poll, the
// image cache's purge) falls on whole multiples of its period on the
// monotonic clock, the clock Qt's timers run on. Jobs whose periods divide
// one another then share one wake-up of the event loop: on a busy machine a
// wake-up after a long sleep costs far more than the little work it does.

// The wait from nowMs to the multiple of periodMs nearest to
// nowMs + periodMs, the later one when two are as near: more than half a
// period and at most one and a half (for nowMs of 0 or more, as the
// monotonic clock reads). A period of 0 or less gives 0: a timer started
// with it fires at the event loop's next pass.
qint64 msToBeat(qint64 nowMs, qint64 periodMs);
// The monotonic clock's reading in milliseconds, as Qt's timers and the
// beats take it.
qint64 beatClockMs();
// The same from now on the monotonic clock (0 for a period of 0 or less),
// for a timer of type Qt::VeryCoarseTimer (whole seconds, so beats of
// periods in whole seconds fall in the same pass). The wait must fit an
// int: periods up to 1431655765 ms (about 16 days).
int msToBeat(int periodMs);

} // namespace Quor::Ferlo
