/*
 * Adds camera control by mouse to the base input area: a left drag with Space moves the camera, a
 * middle drag turns it, and the wheel moves it along the pointer's ray. A press measures how deep
 * the scene lies under the pointer and stores that depth with the point found there, which both
 * drags then use as their anchor. Other left-button input goes on to the base class. Once a camera
 * drag has begun, a flag keeps the release away from the base class, which could tap or spring the
 * camera back.
 */
#include "engine/mnemo/mnemoinputareav2.h"

#include "engine/mnemo/geometry.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "system/sessionsettings.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace Quor::Ferlo::Engine {

namespace {

// Lowers *t to the nearest hit and leaves it alone without one, so calls over many meshes add up
// to the overall minimum. Which mesh was hit is not reported.
void nearestHit(const MnemoSurface &mesh, const QVector3D &nearPoint, const QVector3D &farPoint, float *t)
{
    const int count = mesh.fillIndices.size() - mesh.fillIndices.size() % 3;
    for (int i = 0; i < count; i += 3) {
        float hit = 0;
        if (intersectSegmentTriangle(nearPoint, farPoint, mesh.vertices[int(mesh.fillIndices[i])].position(),
                                     mesh.vertices[int(mesh.fillIndices[i + 1])].position(),
                                     mesh.vertices[int(mesh.fillIndices[i + 2])].position(), &hit))
            *t = std::min(*t, hit);
    }
}

// Whether the scene draws the navigation mesh (its fill is not transparent):
// the marks leading to the current location when the model has such, else
// the horizontal ones that do not lead to a neighbour.
bool navigationShown(const std::vector<MnemoNavSurface> &meshes, const MnemoNavSurface &mesh, int current)
{
    const bool leadsHere = std::any_of(meshes.cbegin(), meshes.cend(),
                                       [current](const MnemoNavSurface &m) { return m.locationId() == current; });
    // With current location 5, a model that has marks to 5 and 7 shows just the horizontal ones to
    // 5. A model without a mark to 5 shows its horizontal marks that are not active.
    if (leadsHere)
        return mesh.locationId() == current && mesh.isHorizontal();
    return !mesh.isActive() && mesh.isHorizontal();
}

bool spacePressed()
{
    const System::SessionSettings *settings = System::SessionSettings::instance();
    return settings && settings->spacePressed();
}

} // namespace

MnemoInputAreaV2::MnemoInputAreaV2(QQuickItem *parent)
    : MnemoInputArea(parent)
{
    // Replaces the left-only setting of the base constructor; Qt delivers no presses for buttons
    // outside this mask.
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton);
}

MnemoInputAreaV2::~MnemoInputAreaV2() = default;

// No model position enters the matrix, so the points are in scene coordinates, and the camera is
// the given arrangement's, not the scene's current view matrix.
void MnemoInputAreaV2::rayUnder(const QPoint &point, const Logic::Entities::Arrangement &arrangement,
                                QVector3D *nearPoint, QVector3D *farPoint) const
{
    const Mnemo *mnemo = scene();
    const QMatrix4x4 projection = mnemo ? mnemo->projectionMatrix() : QMatrix4x4();
    pointerRay(point, projection * viewOf(arrangement), nearPoint, farPoint);
}

// Returns a share of the way from the near to the far point of the pointer's ray, not a length.
// Callers multiply it by that segment to get a point or a step.
float MnemoInputAreaV2::depthUnder(const QPoint &point) const
{
    const Mnemo *mnemo = scene();
    if (!mnemo)
        return 0.0f;
    const QMatrix4x4 camera = mnemo->projectionMatrix() * mnemo->viewMatrix();
    float t = std::numeric_limits<float>::infinity();
    for (const auto &model : mnemo->models()) {
        if (!(model->visibility() > 0.0f))
            continue;
        QMatrix4x4 matrix = camera;
        matrix.translate(model->position());
        QVector3D nearPoint;
        QVector3D farPoint;
        pointerRay(point, matrix, &nearPoint, &farPoint);
        for (const MnemoSurface &surface : model->surfaces())
            nearestHit(surface, nearPoint, farPoint, &t);
        for (const MnemoControl *control : model->controls()) {
            // Unlike pick, this does not ask whether the control is active: an inactive one that
            // shows still gives the depth.
            if (!control->isFullScreenMode() || !(control->alphaFactor() > 0.0f))
                continue;
            for (const quint32 index : control->touchParts()) {
                if (control->meshes()[index].drawFlag)
                    nearestHit(control->meshes()[index], nearPoint, farPoint, &t);
            }
        }
        if (!mnemo->useNavigation())
            continue;
        const auto &marks = model->navigationSurfaces();
        for (const MnemoNavSurface &mesh : marks) {
            if (navigationShown(marks, mesh, mnemo->currentLocationId()))
                nearestHit(mesh, nearPoint, farPoint, &t);
        }
    }
    if (t != std::numeric_limits<float>::infinity())
        return t;
    // Nothing there: the floor plane z = 0.
    QVector3D nearPoint;
    QVector3D farPoint;
    pointerRay(point, camera, &nearPoint, &farPoint);
    // Solves near.z + t * (far.z - near.z) = 0: with near.z = 10 and far.z = -90, t is 10 / 100 =
    // 0.1. The ray was cast without a model position, so z = 0 is the scene's own floor.
    return -nearPoint.z() / (farPoint.z() - nearPoint.z());
}

void MnemoInputAreaV2::mousePressEvent(QMouseEvent *event)
{
    const Mnemo *mnemo = scene();
    const QPoint point = rounded(event->localPos());
    m_lastPoint = point;
    m_pressPoint = point;
    m_pressed = true;
    if (mnemo)
        m_pressArrangement = mnemo->currentArrangement();
    // Both buttons need the anchor, so it is taken before the button is checked. Only the left one
    // goes on to the base class, which picks and starts the timers; a middle press therefore
    // starts no hold.
    m_grabDepth = depthUnder(point);
    QVector3D nearPoint;
    QVector3D farPoint;
    rayUnder(point, m_pressArrangement, &nearPoint, &farPoint);
    m_grabPoint = nearPoint + m_grabDepth * (farPoint - nearPoint);
    if (event->button() == Qt::LeftButton)
        MnemoInputArea::mousePressEvent(event);
}

void MnemoInputAreaV2::mouseMoveEvent(QMouseEvent *event)
{
    Mnemo *mnemo = scene();
    const QPoint point = rounded(event->localPos());
    const Qt::MouseButtons buttons = event->buttons();
    if ((buttons & Qt::LeftButton) && spacePressed()) {
        if (!mnemo)
            return;
        // Stays set until the release, even if Space is let go earlier. Stopping the timers keeps
        // a hold from firing during the camera move.
        m_suppressRelease = true;
        killTimers();
        Logic::Entities::Arrangement moved = mnemo->currentArrangement();
        QVector3D nearPoint;
        QVector3D farPoint;
        rayUnder(point, moved, &nearPoint, &farPoint);
        // The gap between the grabbed point and the point now at the same depth under the pointer.
        // Moving the camera by it shifts the whole ray alike, so the grabbed point ends up under
        // the pointer again; height changes too, unlike in the base class's pan.
        const QVector3D shift = m_grabPoint - (nearPoint + m_grabDepth * (farPoint - nearPoint));
        moved.viewBox.position += shift;
        moved.viewBox.center += shift;
        mnemo->animator()->setArrangement(moved, false);
    } else if (buttons & Qt::LeftButton) {
        MnemoInputArea::mouseMoveEvent(event);
    } else if (buttons & Qt::MiddleButton) {
        if (!mnemo)
            return;
        m_suppressRelease = true;
        killTimers();
        Logic::Entities::Arrangement turned = mnemo->currentArrangement();
        const float w = float(width());
        if (w > 0.0f) {
            // Counted from the previous move, since each event turns the current arrangement a
            // little further. Both directions are divided by the width, so equal distances give
            // equal angles: 200 pixels in an item 800 wide make a quarter of orbitDegreesPerWidth.
            const float dx = float(point.x() - m_lastPoint.x());
            const float dy = float(point.y() - m_lastPoint.y());
            auto &view = turned.viewBox;
            view.rotate(m_grabPoint, QVector3D(0, 0, 1), dx / w * orbitDegreesPerWidth);
            // Taken after the turn about the vertical, so the tilt uses the sideways axis of the
            // view as already turned.
            const QVector3D axis = QVector3D::crossProduct(view.center - view.position, QVector3D(0, 0, 1));
            view.rotate(m_grabPoint, axis, dy / w * orbitDegreesPerWidth);
        }
        m_lastPoint = point;
        mnemo->animator()->setArrangement(turned, false);
    }
}

void MnemoInputAreaV2::mouseReleaseEvent(QMouseEvent *event)
{
    // A middle click without a move also goes this way; it started no hold timer, so it does not
    // tap.
    if (!m_suppressRelease) {
        MnemoInputArea::mouseReleaseEvent(event);
    } else {
        // No tap and no spring-back, but a control a hold pressed lets go.
        killTimers();
        releasePressed();
        m_pressed = false;
    }
    m_suppressRelease = false;
}

void MnemoInputAreaV2::wheelEvent(QWheelEvent *event)
{
    Mnemo *mnemo = scene();
    const int turn = event->angleDelta().y();
    // A sideways turn (a touchpad's) is no zoom.
    if (!mnemo || !mnemo->project() || turn == 0) {
        event->ignore();
        return;
    }
    const QPoint point = rounded(event->position());
    Logic::Entities::Arrangement moved = mnemo->currentArrangement();
    QVector3D nearPoint;
    QVector3D farPoint;
    rayUnder(point, moved, &nearPoint, &farPoint);
    const float t = depthUnder(point);
    // Only the sign of the turn counts, not its size. The step is a share of the distance to what
    // lies under the pointer, so moves get shorter as the camera comes closer; position and center
    // shift together, which keeps the viewing direction.
    const float step = turn > 0 ? t * wheelShare : -t * wheelShare;
    const QVector3D shift = step * (farPoint - nearPoint);
    moved.viewBox.position += shift;
    moved.viewBox.center += shift;
    mnemo->animator()->setArrangement(moved, false);
    event->accept();
}

} // namespace Quor::Ferlo::Engine
