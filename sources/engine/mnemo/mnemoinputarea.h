#pragma once

#include "logic/entities/arrangement.h"

#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVector3D>
#include <QVector>

#include <map>
#include <vector>

class QTouchEvent;

namespace Quor::Ferlo::Engine {

class Mnemo;
class MnemoControl;

// The invisible item over the scene (a child of the Mnemo item) that
// turns the pointer and fingers into actions: a tap (released within
// 300 ms) on a control or a navigation mark, a hold (300 ms) and a long
// press (2000 ms) on a control, drags the pressed control follows, a swipe
// toward a neighbouring location's mark, a pan of the camera that springs
// back on release, and two-finger gestures (pinch in: back; spread: open
// the location between the fingers).
//
// Picking tests the pointer's ray against the touch parts of the shown
// controls and the drawn navigation marks of the visible models; the
// nearer wins, a mark on a tie. Only the left button counts.
// Threads: GUI thread.
class MnemoInputArea : public QQuickItem
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "MnemoInputArea")

public:
    static constexpr int holdMs = 300;
    static constexpr int longPressMs = 2000;
    // Of the cell size: a move beyond it cancels hold and long press.
    static constexpr float dragCells = 0.5f;
    // Of the item's width or height: a move beyond it swipes or pans.
    static constexpr int panDivisor = 20;
    // Two fingers closer than this share of their start distance go back;
    // further than its inverse, they open what lies between them.
    static constexpr float pinchRatio = 0.6f;
    // Where along the pointer's ray a pan grabs the scene.
    static constexpr float panRayShare = 0.01f;

    // Touch gesture states.
    enum GestureState : int { OneFinger = 0, Dragging = 1, TwoFingers = 2, Ignoring = 3 };

    // What lies under a point: a control and the key of its touch part, or
    // a navigation mark's location (-1: none).
    struct Pick
    {
        MnemoControl *control = nullptr;
        int part = 0;
        int mark = -1;
    };

    explicit MnemoInputArea(QQuickItem *parent = nullptr);
    ~MnemoInputArea() override;

    // The nearest Mnemo up the item tree.
    Mnemo *scene() const;
    Pick pick(const QPoint &point) const;
    // The navigation marks projected into item pixels, three points per
    // triangle, by target location.
    const std::map<int, QVector<QPointF>> &navSurfaces() const { return m_navSurfaces; }
    int gestureState() const { return m_gestureState; }

    // The near and far points of the pointer's ray at point under matrix
    // (projection × view × model): window depths -1 and +1, y from the
    // item's bottom.
    void pointerRay(const QPoint &point, const QMatrix4x4 &matrix, QVector3D *nearPoint, QVector3D *farPoint) const;
    // The camera of an arrangement: from its position to its centre, +z up.
    static QMatrix4x4 viewOf(const Logic::Entities::Arrangement &arrangement);
    // The nearest crossing of the ray from origin along direction (parameter
    // >= 0) with an edge of the triangles; -1 when none is crossed.
    static int swipeTarget(const QPointF &origin, const QPointF &direction,
                           const std::map<int, QVector<QPointF>> &triangles);

public slots:
    // Lets go of the pressed control or mark; with neither, a pan springs
    // back to the current arrangement (animated).
    void released();
    void UpdateNavSurfaces();

protected:
    void componentComplete() override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void touchEvent(QTouchEvent *event) override;
    // The window took the pointer away (the item was disabled or hidden
    // mid-gesture): the press ends without a tap.
    void mouseUngrabEvent() override;
    void touchUngrabEvent() override;
    void timerEvent(QTimerEvent *event) override;
    void geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry) override;

    // Event positions in whole pixels, halves away from zero.
    static QPoint rounded(const QPointF &point);

    void press(const QPoint &point);
    void move(const QPoint &point);
    void release();
    // The pressed control is told it is no longer pressed; nothing stays picked.
    void unpress();
    void killTimers();
    // Lets go of a pressed control or mark (no spring-back); pans may start again.
    void releasePressed();

    Logic::Entities::Arrangement m_pressArrangement;
    QPoint m_pressPoint;
    bool m_pressed = false;

private:
    // A finger of the touch gesture: where it went down and where it is.
    struct Finger
    {
        int id = 0;
        QPointF start;
        QPointF pos;
        bool lifted = false;
    };

    void touchUpdate();
    void twoFingers(const Finger &a, const Finger &b);
    void setCurrentLocation(int id);
    void pan(const QPoint &point);

    int m_gestureState = Ignoring;
    int m_touchId = 0;
    int m_holdTimer = -1;
    int m_longPressTimer = -1;
    std::map<int, QVector<QPointF>> m_navSurfaces;
    bool m_panAllowed = true;
    QPointer<MnemoControl> m_pressedControl;
    int m_pressedPart = 0;
    int m_pressedMark = -1;
    // The fingers down, in the order they went down.
    std::vector<Finger> m_fingers;
};

} // namespace Quor::Ferlo::Engine
