#pragma once

#include <QElapsedTimer>
#include <QPointF>
#include <QQuickItem>

#include <functional>

namespace Quor::Ferlo::Engine {

// The swipe hints: up to four arrows around the point where a finger went
// down, telling which swipes would do something. A control that understands
// swipes shows the helper where the gesture starts (showAt), shows the arrows
// that apply, locks directions that must stay hidden, reports moves
// (trackMove) and fades the hints out when the gesture decides or ends
// (startTracking). The QML item gives it four arrow children named
// "upArrow", "downArrow", "leftArrow" and "rightArrow".
//
// Locks last until the next stop; a fade runs 500 ms (10 ms steps) and cannot
// be restarted while it runs.
class SwipeHelper : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "SwipeHelper")

public:
    static constexpr int FadeStepMs = 10;
    static constexpr int FadeMs = 500;

    explicit SwipeHelper(QQuickItem *parent = nullptr);
    ~SwipeHelper() override;

    // The process-wide helper (the last one created); null when none exists.
    static SwipeHelper *instance();

    // Shows the helper at a scene point (its parent covers the window) when
    // the help setting is on; stops any fade first.
    void showAt(const QPointF &point);
    // Starts the fade when the point is more than two cells from the helper.
    void trackMove(const QPointF &point);
    // Fades the hints out over 500 ms; outward also moves the arrows away.
    void startTracking(bool fadeOutward);
    // Ends a fade at once: locks cleared, arrows and helper hidden.
    void stopTracking();
    void layoutArrows();
    bool isFading() const { return m_trackTimerId != 0; }

    // Milliseconds of a monotonic clock; tests drive the fade with their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock);

public slots:
    void showUp(bool show);
    void showDown(bool show);
    void showLeft(bool show);
    void showRight(bool show);
    void lockUp();
    void lockDown();
    void lockLeft();
    void lockRight();

protected:
    void timerEvent(QTimerEvent *event) override;
    void componentComplete() override;

private:
    static void showArrow(QQuickItem *arrow, bool locked, bool show);

    QQuickItem *m_upArrow = nullptr;
    QQuickItem *m_downArrow = nullptr;
    QQuickItem *m_leftArrow = nullptr;
    QQuickItem *m_rightArrow = nullptr;
    bool m_lockUp = false;
    bool m_lockDown = false;
    bool m_lockLeft = false;
    bool m_lockRight = false;
    bool m_fadeOutward = false;
    int m_trackTimerId = 0;
    qint64 m_trackStart = 0;
    Clock m_clock;
};

} // namespace Quor::Ferlo::Engine
