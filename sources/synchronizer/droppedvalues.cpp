/*
 * Limits log lines by subject and in total. A report takes the time, rolls the window when it is
 * over, then passes the subject check and the total check before its line is written; one mutex
 * guards the shared state throughout.
 */
#include "synchronizer/droppedvalues.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <mutex>

namespace Quor::Ferlo::Synchronizer::DroppedValues {

namespace {

constexpr qint64 windowMs = 60 * 1000;

struct Throttle
{
    std::mutex mutex;
    std::function<qint64()> clock;
    QElapsedTimer timer;
    // When each subject was last told.
    QHash<QString, qint64> told;
    // The window starts at the first report after the previous one ran out, not on fixed minute
    // marks.
    qint64 windowStart = 0;
    int linesInWindow = 0;
    bool heldBackTold = false;

    qint64 now()
    {
        // Runs under the mutex, so a clock that calls report or setClock would deadlock.
        if (clock)
            return clock();
        if (!timer.isValid())
            timer.start();
        return timer.elapsed();
    }

    // Forgets subjects told more than a minute ago, so that the table holds
    // at most a minute's subjects.
    void prune(qint64 time)
    {
        for (auto it = told.begin(); it != told.end();) {
            if (time - it.value() >= windowMs)
                it = told.erase(it);
            else
                ++it;
        }
    }
};

Throttle &throttle()
{
    static Throttle instance;
    return instance;
}

void emitLine(QtMsgType level, const QString &line)
{
    if (level == QtDebugMsg)
        qDebug().noquote() << line;
    else
        qWarning().noquote() << line;
}

} // namespace

void report(QtMsgType level, const QString &subject, const QString &reason)
{
    Throttle &t = throttle();
    QString line;
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        const qint64 time = t.now();
        if (time - t.windowStart >= windowMs) {
            t.windowStart = time;
            t.linesInWindow = 0;
            t.heldBackTold = false;
            t.prune(time);
        }
        // A subject's minute outlives the window: told at 50000 ms, it is still silent at 70000
        // although the window rolled at 60000.
        const auto last = t.told.constFind(subject);
        if (last != t.told.constEnd() && time - last.value() < windowMs)
            return;
        if (t.linesInWindow >= maxLinesPerMinute) {
            if (t.heldBackTold)
                return;
            // This notice is not counted, and the subject that caused it is not recorded, so that
            // subject can be told once the next window opens.
            t.heldBackTold = true;
            line = QStringLiteral("Dropped values: more held back for up to a minute");
        } else {
            ++t.linesInWindow;
            t.told.insert(subject, time);
            line = QStringLiteral("Dropped value %1: %2").arg(subject, reason);
        }
    }
    // Written after the lock is released, so a message handler that itself reports a dropped value
    // does not deadlock.
    emitLine(level, line);
}

void setClock(std::function<qint64()> clock)
{
    Throttle &t = throttle();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.clock = std::move(clock);
    t.timer.invalidate();
    t.told.clear();
    // Read after the clock is replaced, so the window is measured on the new time scale.
    t.windowStart = t.now();
    t.linesInWindow = 0;
    t.heldBackTold = false;
}

} // namespace Quor::Ferlo::Synchronizer::DroppedValues
