#pragma once

#include <QtGlobal>

namespace Quor::Ferlo {

// Periodic work at rest (the broker's keep-alive, the Exchange poll, the
// image cache's purge) falls on whole multiples of its period on the
// monotonic clock, the clock Qt's timers run on. Jobs whose periods divide
// one another then share one wake-up of the event loop: on a busy machine a
// wake-up after a long sleep costs far more than the little work it does.

// The wait from nowMs to the multiple of periodMs nearest to
// nowMs + periodMs: from half a period to one and a half.
qint64 msToBeat(qint64 nowMs, qint64 periodMs);
// The same from now, for a timer of type Qt::VeryCoarseTimer (whole seconds,
// so beats of periods in whole seconds fall in the same pass).
int msToBeat(int periodMs);

} // namespace Quor::Ferlo
