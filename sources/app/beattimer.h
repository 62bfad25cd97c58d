#pragma once

#include <Qt>

namespace Quor::Ferlo {

// The type of a timer whose wait ends on a beat of periodMs (app/beat.h).
// Qt's very coarse timers fire on whole seconds of the monotonic clock,
// where the beats of a period in whole seconds fall, all in one pass of the
// event loop; the beats of a finer period (the tests run faster ones) need a
// precise timer to be met.
constexpr Qt::TimerType beatTimerType(int periodMs)
{
    return periodMs >= 1000 && periodMs % 1000 == 0 ? Qt::VeryCoarseTimer : Qt::PreciseTimer;
}

} // namespace Quor::Ferlo
