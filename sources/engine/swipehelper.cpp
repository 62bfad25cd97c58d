/*
 * Shows arrows around a touch point as a swipe hint and fades them out. showAt places the helper,
 * the show calls choose the arrows and the lock calls freeze them; trackMove or startTracking then
 * starts a timed fade, which ends in stopTracking, where everything is reset for the next gesture.
 * The timer id doubles as the "fade running" flag.
 */
#include "engine/swipehelper.h"

#include "engine/ferloui.h"
#include "system/coreoptions.h"

#include <QTimerEvent>

#include <cmath>

namespace Quor::Ferlo::Engine {

namespace {

SwipeHelper *s_instance = nullptr;

float cell()
{
    const FerloUI *ui = FerloUI::instance();
    return ui ? ui->c() : 0.0f;
}

SwipeHelper::Clock monotonicClock()
{
    // The timer is shared, so copies of this clock count from the same start, which is the first
    // reading.
    return [timer = std::make_shared<QElapsedTimer>()] {
        if (!timer->isValid())
            timer->start();
        return timer->elapsed();
    };
}

} // namespace

SwipeHelper::SwipeHelper(QQuickItem *parent)
    : QQuickItem(parent)
    , m_clock(monotonicClock())
{
    setObjectName(QStringLiteral("swipeHelper"));
    setSize(QSizeF(1, 1));
    s_instance = this;
}

SwipeHelper::~SwipeHelper()
{
    // A newer helper may have taken the place of this one and must stay registered.
    if (s_instance == this)
        s_instance = nullptr;
}

SwipeHelper *SwipeHelper::instance()
{
    return s_instance;
}

// An empty clock restores the default. A running fade measures from a reading of the old clock, so
// change it only between fades.
void SwipeHelper::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : monotonicClock();
}

void SwipeHelper::componentComplete()
{
    QQuickItem::componentComplete();
    const struct {
        const char *name;
        QQuickItem **arrow;
    } arrows[] = {
        {"upArrow", &m_upArrow},
        {"downArrow", &m_downArrow},
        {"leftArrow", &m_leftArrow},
        {"rightArrow", &m_rightArrow},
    };
    // Arrows are matched by object name; one that is absent stays null, which the code using them
    // checks for.
    for (QQuickItem *child : childItems()) {
        for (const auto &arrow : arrows) {
            if (child->objectName() == QLatin1String(arrow.name))
                *arrow.arrow = child;
        }
        child->setVisible(false);
    }
}

// A locked arrow keeps its present state, shown or hidden, until stopTracking releases the locks.
void SwipeHelper::showArrow(QQuickItem *arrow, bool locked, bool show)
{
    if (!locked && arrow)
        arrow->setVisible(show);
}

void SwipeHelper::showUp(bool show)
{
    showArrow(m_upArrow, m_lockUp, show);
}

void SwipeHelper::showDown(bool show)
{
    showArrow(m_downArrow, m_lockDown, show);
}

void SwipeHelper::showLeft(bool show)
{
    showArrow(m_leftArrow, m_lockLeft, show);
}

void SwipeHelper::showRight(bool show)
{
    showArrow(m_rightArrow, m_lockRight, show);
}

void SwipeHelper::lockUp()
{
    m_lockUp = true;
}

void SwipeHelper::lockDown()
{
    m_lockDown = true;
}

void SwipeHelper::lockLeft()
{
    m_lockLeft = true;
}

void SwipeHelper::lockRight()
{
    m_lockRight = true;
}

void SwipeHelper::showAt(const QPointF &point)
{
    stopTracking();
    setPosition(point);
    const System::CoreOptions *options = System::CoreOptions::instance();
    setVisible(options ? options->useHelp() : true);
}

void SwipeHelper::trackMove(const QPointF &point)
{
    // Each axis is measured alone: with a cell of 20, a move of 41 along x starts the fade, while
    // 40 along both does not.
    const float limit = 2.0f * cell();
    if (std::fabs(point.x() - x()) > limit || std::fabs(point.y() - y()) > limit)
        startTracking(false);
}

void SwipeHelper::startTracking(bool fadeOutward)
{
    // A running fade is not restarted, so the direction given by the first call holds.
    if (m_trackTimerId != 0 || !isVisible())
        return;
    m_fadeOutward = fadeOutward;
    m_trackTimerId = startTimer(FadeStepMs, Qt::CoarseTimer);
    m_trackStart = m_clock();
}

void SwipeHelper::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_trackTimerId || m_trackTimerId == 0) {
        QQuickItem::timerEvent(event);
        return;
    }
    // Opacity follows elapsed time rather than a count of ticks, so late ticks do not lengthen the
    // fade.
    const qint64 t = m_clock() - m_trackStart;
    if (t <= FadeMs) {
        setOpacity(1.0 - double(t) / FadeMs);
        layoutArrows();
    } else {
        stopTracking();
    }
}

void SwipeHelper::stopTracking()
{
    if (m_trackTimerId != 0)
        killTimer(m_trackTimerId);
    m_trackTimerId = 0;
    // The timer ends in any case, but locks, arrows and opacity are reset only on a visible
    // helper.
    if (!isVisible())
        return;
    m_lockUp = m_lockDown = m_lockLeft = m_lockRight = false;
    for (QQuickItem *arrow : {m_upArrow, m_downArrow, m_leftArrow, m_rightArrow}) {
        if (arrow)
            arrow->setVisible(false);
    }
    // Opacity goes back first, since layoutArrows derives the distance from it.
    setOpacity(1.0);
    layoutArrows();
    setVisible(false);
}

void SwipeHelper::layoutArrows()
{
    const qreal c = cell();
    // Outward, the distance grows from one cell to two as opacity falls from 1 to 0. With a cell
    // of 20 and an up arrow 30 high, y is -50 at opacity 1 and -60 at 0.5.
    const qreal k = m_fadeOutward ? 2.0 - opacity() : 1.0;
    if (m_upArrow)
        m_upArrow->setPosition(QPointF(-m_upArrow->width() / 2, -k * c - m_upArrow->height()));
    if (m_downArrow)
        m_downArrow->setPosition(QPointF(-m_downArrow->width() / 2, k * c));
    if (m_leftArrow)
        m_leftArrow->setPosition(QPointF(-k * c - m_leftArrow->width(), -m_leftArrow->height() / 2));
    if (m_rightArrow)
        m_rightArrow->setPosition(QPointF(k * c, -m_rightArrow->height() / 2));
}

} // namespace Quor::Ferlo::Engine
