#pragma once

// QTRY_* waits that end on the clock. Qt 5 counts 50 ms steps instead of
// time, and before reporting a failure it waits twice as long again: on a
// loaded machine, where each step (the events it processes, a frame, the
// checked expression) takes far longer than 50 ms, a failing 30 s check then
// ran for many minutes and showed only as the whole test's time-out. Here a
// wait lasts its timeout in real time and a failure is reported when it ends;
// a check that holds still ends the wait at once.

#include <QDeadlineTimer>
#include <QTest>

#undef QTRY_LOOP_IMPL
#define QTRY_LOOP_IMPL(expr, timeoutValue, step)                                                                \
    if (!(expr)) {                                                                                              \
        QTest::qWait(0);                                                                                        \
    }                                                                                                           \
    for (QDeadlineTimer qt_test_deadline(timeoutValue); !(expr) && !qt_test_deadline.hasExpired();) {           \
        QTest::qWait(step);                                                                                     \
    }

#undef QTRY_TIMEOUT_DEBUG_IMPL
#define QTRY_TIMEOUT_DEBUG_IMPL(expr, timeoutValue, step)
