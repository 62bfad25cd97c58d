/*
 * Turns mouse and touch events into one press, move, release sequence and derives taps, holds,
 * control drags, location changes and camera pans from it. A press casts the pointer's ray, stores
 * what it hit and starts two timers; the later steps of a one-pointer gesture act on that stored
 * pick. The hold timer doubles as the tap test: a release counts as a tap only while that timer is
 * pending. Touch lays a gesture state and a list of fingers over the same sequence. Swipes look up
 * a screen-space copy of the navigation marks, which is rebuilt when the view, the location or the
 * item's size changes.
 */
#include "engine/mnemo/mnemoinputarea.h"

#include "engine/ferloui.h"
#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/project.h"

#include <QMouseEvent>
#include <QTimerEvent>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quor::Ferlo::Engine {

namespace {

// Stands for no hit yet: a finite parameter is less than infinity, so the first hit replaces it.
constexpr float none = std::numeric_limits<float>::infinity();

// False when the root control, its project or the current location is absent; pick then finds
// nothing.
bool hasCurrentLocation()
{
    const RootUIControl *root = RootUIControl::instance();
    const Logic::Entities::Project *project = root ? root->project() : nullptr;
    return project && project->location(root->currentLocId());
}

// The nearest point (segment parameter) where the segment meets a fill
// triangle of the mesh; keeps *t when none is nearer.
bool nearerHit(const MnemoSurface &mesh, const QVector3D &nearPoint, const QVector3D &farPoint, float *t)
{
    bool found = false;
    // Three indices make a triangle, so an incomplete tail is left out: 8 indices give a count of
    // 6, and i + 2 stays in range. Each index must itself lie within mesh.vertices.
    const int count = mesh.fillIndices.size() - mesh.fillIndices.size() % 3;
    for (int i = 0; i < count; i += 3) {
        float hit = 0;
        // The caller's *t carries over from mesh to mesh, so true means nearer than everything
        // tested before. An equal hit does not count, which leaves the earlier mesh picked.
        if (intersectSegmentTriangle(nearPoint, farPoint, mesh.vertices[int(mesh.fillIndices[i])].position(),
                                     mesh.vertices[int(mesh.fillIndices[i + 1])].position(),
                                     mesh.vertices[int(mesh.fillIndices[i + 2])].position(), &hit)
            && hit < *t) {
            *t = hit;
            found = true;
        }
    }
    return found;
}

// Two-dimensional crossing of the ray o + s·d (s >= 0) with the edge a..b
// (its parameter in [0, 1]); s of the crossing, or -1.
double rayCrossesEdge(const QPointF &o, const QPointF &d, const QPointF &a, const QPointF &b)
{
    const QPointF e = b - a;
    const double denominator = d.x() * e.y() - d.y() * e.x();
    // Zero when the ray and the edge are parallel, or when either has no length. Otherwise, with o
    // = (0, 0), d = (1, 0) and the edge (2, -1) to (2, 1), the denominator is 2, s is 2 and u is
    // 0.5: the edge is crossed at its middle, two lengths of d away.
    if (denominator == 0)
        return -1;
    const QPointF w = a - o;
    const double s = (w.x() * e.y() - w.y() * e.x()) / denominator;
    const double u = (w.x() * d.y() - w.y() * d.x()) / denominator;
    return s >= 0 && u >= 0 && u <= 1 ? s : -1;
}

} // namespace

MnemoInputArea::MnemoInputArea(QQuickItem *parent)
    : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
}

MnemoInputArea::~MnemoInputArea() = default;

// Searched anew on each call and not stored, so callers have to handle null, for instance while
// the item has no parent.
Mnemo *MnemoInputArea::scene() const
{
    // Usually the parent; a page may put an item between them (to disable
    // the input without touching the enabled state the scene sets).
    for (QQuickItem *item = parentItem(); item; item = item->parentItem()) {
        if (auto *mnemo = qobject_cast<Mnemo *>(item))
            return mnemo;
    }
    return nullptr;
}

void MnemoInputArea::componentComplete()
{
    QQuickItem::componentComplete();
    Mnemo *mnemo = scene();
    // The connections are made only here, so the item must already sit below its Mnemo when it
    // completes.
    if (!mnemo)
        return;
    connect(mnemo, &Mnemo::curLocChanged, this, &MnemoInputArea::UpdateNavSurfaces);
    // The marks are in pixels of this item and of the scene's projection.
    connect(mnemo, &Mnemo::viewPortChanged, this, &MnemoInputArea::UpdateNavSurfaces);
    connect(mnemo, &Mnemo::releaseInput, this, &MnemoInputArea::releasePressed);
    connect(mnemo, &Mnemo::projectChanged, this, [this, mnemo] { setEnabled(mnemo->project() != nullptr); });
}

void MnemoInputArea::geometryChanged(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChanged(newGeometry, oldGeometry);
    // The projected marks scale with width and height. A mere change of position leaves them
    // valid, since they are in this item's own pixels.
    if (newGeometry.size() != oldGeometry.size())
        UpdateNavSurfaces();
}

QPoint MnemoInputArea::rounded(const QPointF &point)
{
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

QMatrix4x4 MnemoInputArea::viewOf(const Logic::Entities::Arrangement &arrangement)
{
    QMatrix4x4 view;
    // The line of sight must not run parallel to +z, or lookAt has no sideways axis to build the
    // view from.
    view.lookAt(arrangement.viewBox.position, arrangement.viewBox.center, QVector3D(0, 0, 1));
    return view;
}

void MnemoInputArea::pointerRay(const QPoint &point, const QMatrix4x4 &matrix, QVector3D *nearPoint,
                                QVector3D *farPoint) const
{
    const QRectF viewport(0, 0, width(), height());
    const float x = float(point.x());
    // Item y grows downward and window y upward: in an item 600 high, y = 150 becomes 450.
    const float y = float(height() - point.y());
    *nearPoint = unprojectWindowPoint(x, y, -1.0f, matrix, viewport);
    *farPoint = unprojectWindowPoint(x, y, 1.0f, matrix, viewport);
}

// Tracks the nearest control hit and the nearest mark hit separately and compares the two at the
// end. The returned part is the mesh's key, not its index in meshes().
MnemoInputArea::Pick MnemoInputArea::pick(const QPoint &point) const
{
    const Mnemo *mnemo = scene();
    if (!mnemo || !hasCurrentLocation() || mnemo->ctrlsOpacity() == 0.0f)
        return Pick();
    const QMatrix4x4 camera = mnemo->projectionMatrix() * mnemo->viewMatrix();
    float controlT = none;
    float markT = none;
    Pick found;
    for (const auto &model : mnemo->models()) {
        if (!(model->visibility() > 0.0f))
            continue;
        QMatrix4x4 matrix = camera;
        // With the model's position in the matrix, the ray comes out in the model's own
        // coordinates, where its vertices are. A translation shifts both ray ends alike, so hit
        // parameters stay comparable between models, and controlT and markT can run through the
        // whole loop.
        matrix.translate(model->position());
        QVector3D nearPoint;
        QVector3D farPoint;
        pointerRay(point, matrix, &nearPoint, &farPoint);
        for (MnemoControl *control : model->controls()) {
            if (!control->active() || !control->isFullScreenMode() || !(control->alphaFactor() > 0.0f))
                continue;
            for (const quint32 index : control->touchParts()) {
                const MnemoSurface &mesh = control->meshes()[index];
                if (mesh.drawFlag && nearerHit(mesh, nearPoint, farPoint, &controlT)) {
                    found.control = control;
                    found.part = mesh.key;
                }
            }
        }
        if (!mnemo->useNavigation())
            continue;
        for (const MnemoNavSurface &mesh : model->navigationSurfaces()) {
            if (mesh.drawFlag && nearerHit(mesh, nearPoint, farPoint, &markT))
                found.mark = mesh.locationId();
        }
    }
    if (!found.control && found.mark == -1)
        return Pick();
    // A side without a hit is still at infinity, so one comparison covers all cases. A control at
    // 0.3 beats a mark at 0.5; with both at 0.3, or with no control hit, the mark wins and the
    // control is cleared. Callers therefore get a control or a mark, not both.
    if (markT > controlT)
        found.mark = -1;
    else
        found = Pick{nullptr, -1, found.mark};
    return found;
}

void MnemoInputArea::UpdateNavSurfaces()
{
    // Cleared before the scene is looked up, so no old marks stay behind as swipe targets when
    // there is none.
    m_navSurfaces.clear();
    const Mnemo *mnemo = scene();
    if (!mnemo)
        return;
    const QMatrix4x4 camera = mnemo->projectionMatrix() * mnemo->viewMatrix();
    const double w = width();
    const double h = height();
    for (const auto &model : mnemo->models()) {
        if (!(model->visibility() > 0.0f))
            continue;
        QMatrix4x4 matrix = camera;
        matrix.translate(model->position());
        for (const MnemoNavSurface &mesh : model->navigationSurfaces()) {
            if (!mesh.isActive())
                continue;
            // Several meshes may lead to one location; their triangles are appended to the same
            // list.
            QVector<QPointF> &points = m_navSurfaces[mesh.locationId()];
            const int count = mesh.fillIndices.size() - mesh.fillIndices.size() % 3;
            for (int i = 0; i < count; i += 3) {
                QPointF corners[3];
                bool inFront = true;
                for (int k = 0; k < 3 && inFront; ++k) {
                    const QVector4D clip =
                        matrix * QVector4D(mesh.vertices[int(mesh.fillIndices[i + k])].position(), 1.0f);
                    // A corner behind the camera has no place on the screen.
                    inFront = clip.w() > 0.0f;
                    // Maps normalized coordinates to pixels and flips y: in an item of 200 by 100,
                    // (0.5, 0.5) becomes (150, 25). The value means nothing for a corner with w at
                    // or below zero, but inFront then drops the whole triangle.
                    corners[k] = QPointF((clip.x() / clip.w() + 1.0) * w / 2, (1.0 - clip.y() / clip.w()) * h / 2);
                }
                if (inFront)
                    points << corners[0] << corners[1] << corners[2];
            }
        }
    }
}

int MnemoInputArea::swipeTarget(const QPointF &origin, const QPointF &direction,
                                const std::map<int, QVector<QPointF>> &triangles)
{
    double nearest = std::numeric_limits<double>::infinity();
    int target = -1;
    for (const auto &[location, points] : triangles) {
        for (int i = 0; i + 2 < points.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                const double s = rayCrossesEdge(origin, direction, points[i + k], points[i + (k + 1) % 3]);
                // s counts lengths of direction, which is the same for every edge, so the values
                // compare directly. On a tie the lower location id stays, because the map is
                // walked in ascending order.
                if (s >= 0 && s < nearest) {
                    nearest = s;
                    target = location;
                }
            }
        }
    }
    return target;
}

void MnemoInputArea::setCurrentLocation(int id)
{
    if (RootUIControl *root = RootUIControl::instance())
        root->setCurrentLocId(id);
}

// The id -1 marks a timer that is not running. Clearing m_holdTimer also rules out a tap, because
// release checks it; a drag or a second finger relies on this.
void MnemoInputArea::killTimers()
{
    if (m_holdTimer != -1)
        killTimer(m_holdTimer);
    if (m_longPressTimer != -1)
        killTimer(m_longPressTimer);
    m_holdTimer = -1;
    m_longPressTimer = -1;
}

void MnemoInputArea::press(const QPoint &point)
{
    m_pressed = true;
    m_pressPoint = point;
    const Pick picked = pick(point);
    m_pressedControl = picked.control;
    m_pressedPart = picked.part;
    m_pressedMark = picked.mark;
    // A timer left over from an earlier press would otherwise act on the new pick once its id had
    // been overwritten or matched.
    killTimers();
    m_holdTimer = startTimer(holdMs, Qt::CoarseTimer);
    m_longPressTimer = startTimer(longPressMs, Qt::CoarseTimer);
    if (const Mnemo *mnemo = scene())
        m_pressArrangement = mnemo->currentArrangement();
}

void MnemoInputArea::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Each timer goes before its handler runs: a handler that takes the
    // pointer (a hold opening a slider) ungrabs this area, which kills the
    // timers itself.
    if (id == m_holdTimer) {
        killTimer(id);
        m_holdTimer = -1;
        if (m_pressed) {
            if (MnemoControl *control = m_pressedControl) {
                // A held control keeps the pointer to itself: no swipe or pan starts until
                // releasePressed allows it again.
                m_panAllowed = false;
                control->setPressed(true);
                control->hold(m_pressedPart, m_pressPoint);
            } else if (m_pressedMark != -1) {
                // The hold has already opened the location. With m_pressed off, later moves
                // neither swipe nor pan, and the release does not open it a second time.
                m_pressed = false;
                setCurrentLocation(m_pressedMark);
            }
        }
    } else if (id == m_longPressTimer) {
        killTimer(id);
        m_longPressTimer = -1;
        // Both timers start at the press, so this comes 2000 ms after the press, not after the
        // hold. A control can get both calls in one press.
        if (MnemoControl *control = m_pressedControl; m_pressed && control) {
            m_panAllowed = false;
            control->longPress(m_pressedPart, m_pressPoint);
        }
    } else {
        QQuickItem::timerEvent(event);
    }
}

void MnemoInputArea::move(const QPoint &point)
{
    const int dx = point.x() - m_pressPoint.x();
    const int dy = point.y() - m_pressPoint.y();
    const FerloUI *ui = FerloUI::instance();
    const float threshold = (ui ? ui->c() : 0.0f) * dragCells;
    // With a cell size of 40 the threshold is 20 pixels: a move of 20 keeps the timers, 21 stops
    // them. Without a FerloUI the threshold is 0 and a single pixel is enough.
    if (float(std::abs(dx)) > threshold || float(std::abs(dy)) > threshold) {
        m_gestureState = Dragging;
        killTimers();
    }
    // The control gets each move, including those below the drag threshold.
    if (MnemoControl *control = m_pressedControl)
        control->dragTo(point);
    const Mnemo *mnemo = scene();
    if (!m_pressed || !m_panAllowed || !mnemo || !mnemo->useNavigation())
        return;
    // In an item of 1000 by 600, the pointer must be more than 50 pixels across or 30 pixels up or
    // down from the press point; one of the two is enough.
    if (!(std::abs(dx) > width() / panDivisor || std::abs(dy) > height() / panDivisor))
        return;
    // The pick is dropped before swiping or panning. With nothing picked, released later takes its
    // spring-back branch instead of only letting go of a control.
    unpress();
    // The swipe ray starts at the item's centre, not at the pointer, and takes only its direction
    // from the drag. On a hit m_pressed goes off, so one gesture changes the location once.
    const int target = swipeTarget(QPointF(width() / 2, height() / 2), QPointF(dx, dy), m_navSurfaces);
    if (target != -1) {
        m_pressed = false;
        setCurrentLocation(target);
        return;
    }
    pan(point);
}

void MnemoInputArea::pan(const QPoint &point)
{
    Mnemo *mnemo = scene();
    if (!mnemo)
        return;
    // Both rays use the camera stored at the press, so each call computes the whole shift since
    // then. Using the camera already moved would count earlier shifts again.
    const QMatrix4x4 matrix = mnemo->projectionMatrix() * viewOf(m_pressArrangement);
    const auto grabbed = [&](const QPoint &at) {
        QVector3D nearPoint;
        QVector3D farPoint;
        pointerRay(at, matrix, &nearPoint, &farPoint);
        return nearPoint + (farPoint - nearPoint) * panRayShare;
    };
    const QVector3D d = grabbed(m_pressPoint) - grabbed(point);
    Logic::Entities::Arrangement moved = m_pressArrangement;
    // Height is left out, so the camera stays level, and moving position and center alike keeps
    // its direction. The difference is press minus current point, which makes the scene follow the
    // pointer.
    const QVector3D shift(d.x(), d.y(), 0.0f);
    moved.viewBox.position += shift;
    moved.viewBox.center += shift;
    mnemo->animator()->setArrangement(moved, false);
}

void MnemoInputArea::release()
{
    // Tested before killTimers, which would erase the answer: at 200 ms the hold timer is still
    // pending and this is a tap, while a hold that fired or a drag has reset it to -1. The pick
    // must also be used before released clears it.
    if (m_pressed && m_holdTimer != -1) {
        if (MnemoControl *control = m_pressedControl) {
            if (Mnemo *mnemo = scene())
                emit mnemo->playTouch();
            control->tap(m_pressedPart);
        } else if (m_pressedMark != -1) {
            setCurrentLocation(m_pressedMark);
        }
    }
    released();
    m_pressed = false;
    killTimers();
}

void MnemoInputArea::unpress()
{
    // Reaches any picked control, even one whose hold never fired and which was not set pressed.
    if (MnemoControl *control = m_pressedControl) {
        control->setPressed(false);
        control->release();
    }
    m_pressedControl = nullptr;
    m_pressedMark = -1;
    m_pressedPart = -1;
}

void MnemoInputArea::releasePressed()
{
    if (!m_pressedControl && m_pressedMark == -1)
        return;
    unpress();
    m_panAllowed = true;
}

void MnemoInputArea::released()
{
    // Decided on the state at entry: a gesture that still holds a pick lets go of it and leaves
    // the camera alone.
    if (m_pressedControl || m_pressedMark != -1) {
        releasePressed();
        return;
    }
    Mnemo *mnemo = scene();
    if (mnemo && mnemo->project() && mnemo->useNavigation())
        mnemo->animator()->resetArrangement(true);
}

void MnemoInputArea::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    press(rounded(event->localPos()));
}

void MnemoInputArea::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(rounded(event->localPos()));
}

void MnemoInputArea::mouseReleaseEvent(QMouseEvent *)
{
    release();
}

void MnemoInputArea::touchEvent(QTouchEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::TouchCancel) {
        touchUngrabEvent();
        event->accept();
        return;
    }
    // The window hands a finger that joins an item's gesture over in an
    // event of its own (even as a begin), and other fingers' events carry
    // only the points that changed: the gesture follows every finger down.
    const bool joining = type == QEvent::TouchBegin && !m_fingers.empty();
    for (const QTouchEvent::TouchPoint &point : event->touchPoints()) {
        auto found = std::find_if(m_fingers.begin(), m_fingers.end(),
                                  [&point](const Finger &finger) { return finger.id == point.id(); });
        if (found == m_fingers.end()) {
            // A finger first seen while lifting was never part of this gesture and is not added.
            if (point.state() == Qt::TouchPointReleased)
                continue;
            m_fingers.push_back(Finger{point.id(), point.pos(), point.pos(), false});
            continue;
        }
        if (point.state() != Qt::TouchPointStationary)
            found->pos = point.pos();
        found->lifted = point.state() == Qt::TouchPointReleased;
    }
    if (m_fingers.empty() || (type == QEvent::TouchBegin && event->touchPoints().isEmpty())) {
        event->ignore();
        return;
    }
    if (type == QEvent::TouchBegin && !joining) {
        m_gestureState = OneFinger;
        // Remembers which finger drives the press, so that touchUpdate notices when another one
        // takes its place at the front.
        m_touchId = m_fingers.front().id;
        press(rounded(m_fingers.front().pos));
    } else if (type == QEvent::TouchEnd) {
        // Two-finger and ignored gestures end without release, so lifting the fingers causes
        // neither a tap nor a spring-back.
        if (m_gestureState == OneFinger || m_gestureState == Dragging)
            release();
        m_gestureState = OneFinger;
        m_fingers.clear();
    } else if (m_gestureState != Ignoring) {
        touchUpdate();
    }
    // Lifted fingers leave after their last event.
    m_fingers.erase(std::remove_if(m_fingers.begin(), m_fingers.end(), [](const Finger &finger) { return finger.lifted; }),
                    m_fingers.end());
    event->accept();
}

void MnemoInputArea::touchUpdate()
{
    const Finger &first = m_fingers.front();
    // A finger that lifts in this event still counts, since touchEvent removes it only after this
    // call.
    const int count = int(m_fingers.size());
    if (count > 2) {
        // The gesture ends here: nothing more until every finger is up.
        m_gestureState = Ignoring;
        killTimers();
        releasePressed();
        m_pressed = false;
    } else if (m_gestureState == OneFinger && count == 2) {
        killTimers();
        m_gestureState = TwoFingers;
        twoFingers(m_fingers[0], m_fingers[1]);
    } else if (m_gestureState == OneFinger) {
        move(rounded(first.pos));
    } else if (m_gestureState == Dragging) {
        // The first finger has left and another moved to the front. Following it would make the
        // drag jump, so the drag ends here; its timers are already stopped, so this release is no
        // tap.
        if (first.id != m_touchId) {
            release();
            m_gestureState = Ignoring;
        } else {
            move(rounded(first.pos));
        }
    } else if (m_gestureState == TwoFingers) {
        // The first finger's press may have picked something; it is let go on the first update
        // after the second finger came down.
        if (m_pressedControl || m_pressedMark != -1)
            released();
        if (count == 2)
            twoFingers(m_fingers[0], m_fingers[1]);
        else
            m_gestureState = Ignoring;
    }
}

void MnemoInputArea::mouseUngrabEvent()
{
    killTimers();
    releasePressed();
    m_pressed = false;
}

void MnemoInputArea::touchUngrabEvent()
{
    mouseUngrabEvent();
    m_gestureState = OneFinger;
    // With the list empty, the next touch begin starts a new gesture instead of joining this one.
    m_fingers.clear();
}

void MnemoInputArea::twoFingers(const Finger &a, const Finger &b)
{
    const double start = std::abs(a.start.x() - b.start.x()) + std::abs(a.start.y() - b.start.y());
    const double now = std::abs(a.pos.x() - b.pos.x()) + std::abs(a.pos.y() - b.pos.y());
    // Distances are the sum of the x and y differences. From a start of 100, below 60 goes back
    // and above about 167 opens the location; anything between waits for further movement.
    if (start * pinchRatio > now) {
        if (RootUIControl *root = RootUIControl::instance())
            root->navigationBack();
        m_gestureState = Ignoring;
    } else if (start < now * pinchRatio) {
        const Pick picked = pick(rounded((a.pos + b.pos) / 2));
        m_pressedControl = picked.control;
        m_pressedPart = picked.part;
        m_pressedMark = picked.mark;
        if (picked.mark != -1) {
            if (Mnemo *mnemo = scene())
                emit mnemo->playTouch();
            setCurrentLocation(picked.mark);
        }
        m_pressed = false;
        // One gesture acts once: further movement is skipped until a new touch begins.
        m_gestureState = Ignoring;
    }
}

} // namespace Quor::Ferlo::Engine
