/*
 * Drives one value, the decay, from a repeating timer and a clock. Each tick computes the value
 * from the time since the start, not from the previous value, so late or lost ticks do not stretch
 * a fade. A press seen by the child filter restarts the same mechanism in reverse.
 */
#include "engine/fadingcontrol.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimerEvent>

#include <algorithm>
#include <memory>

namespace Quor::Ferlo::Engine {

namespace {

// A monotonic clock: a wall-clock time of day would stall a fade started
// before midnight or across a clock change.
FadingControl::Clock monotonicClock()
{
    // Copies of the function share one timer through the pointer, so they agree on the time.
    return [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
}

} // namespace

FadingControl::FadingControl(QQuickItem *parent)
    : QQuickItem(parent)
    , m_clock(monotonicClock())
{
    setFlag(ItemHasContents);
    // Without this Qt never calls childMouseEventFilter() for presses on children.
    setFiltersChildMouseEvents(true);
    connect(this, &QQuickItem::visibleChanged, this, &QQuickItem::update);
}

FadingControl::~FadingControl() = default;

void FadingControl::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : monotonicClock();
}

void FadingControl::setShowLP(bool show)
{
    if (show == m_showLP)
        return;
    m_showLP = show;
    emit showLPChanged();
}

void FadingControl::setDecay(float value)
{
    if (value == m_decay)
        return;
    m_decay = value;
    emit decayChanged();
}

void FadingControl::startFading(bool bRevert)
{
    m_reverse = bRevert;
    m_fadeStart = m_clock();
    if (m_fadeTimer != 0)
        killTimer(m_fadeTimer);
    m_fadeTimer = startTimer(TickMs, Qt::CoarseTimer);
    setDecay(0.0f);
}

void FadingControl::stopFading()
{
    m_reverse = false;
    if (m_fadeTimer != 0)
        killTimer(m_fadeTimer);
    m_fadeTimer = 0;
    setDecay(0.0f);
}

void FadingControl::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_fadeTimer || m_fadeTimer == 0) {
        QQuickItem::timerEvent(event);
        return;
    }
    const qint64 elapsed = m_clock() - m_fadeStart;
    // 500 + 499 gives 999, so 1000 ms is the first elapsed time that stops the timer. The decay
    // keeps its last value.
    if (elapsed > Duration + 499) {
        killTimer(m_fadeTimer);
        m_fadeTimer = 0;
        return;
    }
    qint64 t = std::min<qint64>(std::max<qint64>(elapsed, 0), Duration);
    if (m_reverse)
        t = Duration - t;
    // At 100 ms a forward fade gives (1 - 0.2) * 0.5 = 0.4; in reverse t becomes 400 and the
    // result is 0.1.
    setDecay(float((1.0 - double(t) / Duration) * 0.5));
}

bool FadingControl::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        if (contains(mapFromItem(item, press->localPos()))) {
            stopFading();
            if (m_showLP)
                startFading(true);
        }
    }
    return QQuickItem::childMouseEventFilter(item, event);
}

} // namespace Quor::Ferlo::Engine
