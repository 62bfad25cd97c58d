#pragma once

// Where a control's marker is in the window, for window tests that tap it.
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/triangletree.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QPoint>
#include <QQuickWindow>
#include <QRect>
#include <QString>
#include <QTest>
#include <QVector4D>

namespace TestSupport {

// The window point of the centre of the marker part key (scene coordinates).
inline QPoint markerPoint(const Quor::Ferlo::Engine::Mnemo &scene, const Quor::Ferlo::Engine::MnemoControl &control,
                          char key = 'S')
{
    const Quor::Ferlo::Engine::MnemoSurface *marker = control.part(key);
    if (!marker || !control.model())
        return QPoint();
    const QVector3D world = control.model()->position() + marker->centroid() + control.offset();
    const QVector4D clip = scene.projectionMatrix() * scene.viewMatrix() * QVector4D(world, 1.0f);
    const QPointF local((clip.x() / clip.w() + 1) / 2 * scene.width(), (1 - (clip.y() / clip.w() + 1) / 2) * scene.height());
    return scene.mapToScene(local).toPoint();
}

// The marker's window point once the scene's input picks the control there
// (the view settles after a move, a resize or a layer change).
inline QPoint pickPoint(const Quor::Ferlo::Engine::Mnemo &scene, Quor::Ferlo::Engine::MnemoControl *control,
                        char key = 'S', int timeoutMs = 10000)
{
    const auto *input = scene.findChild<Quor::Ferlo::Engine::MnemoInputArea *>();
    QPoint point;
    const bool picked = QTest::qWaitFor([&] {
        point = markerPoint(scene, *control, key);
        return !input || input->pick(input->mapFromScene(point).toPoint()).control == control;
    }, timeoutMs);
    if (!picked)
        qWarning() << "the scene does not pick" << control->devId() << "at" << point;
    return point;
}

// Why the middle of the marker part key is out of sight in the window, or
// an empty text when it shows: behind the camera, outside the scene as the
// window shows it, or with a wall of its model between the camera and it.
inline QString markerOutOfSight(const Quor::Ferlo::Engine::Mnemo &scene,
                                const Quor::Ferlo::Engine::MnemoControl &control, char key = 'S')
{
    const Quor::Ferlo::Engine::MnemoSurface *marker = control.part(key);
    if (!marker || !control.model())
        return QStringLiteral("%1 has no part %2").arg(control.devId()).arg(key);
    const QVector3D local = marker->centroid() + control.offset();
    const QVector4D clip =
        scene.projectionMatrix() * scene.viewMatrix() * QVector4D(control.model()->position() + local, 1.0f);
    if (!(clip.w() > 0))
        return QStringLiteral("%1 %2 is behind the camera").arg(control.devId()).arg(key);
    const QPoint point = markerPoint(scene, control, key);
    QRect shown = scene.mapRectToScene(scene.boundingRect()).toRect();
    if (scene.window())
        shown &= QRect(QPoint(), scene.window()->size());
    if (!shown.contains(point))
        return QStringLiteral("%1 %2 shows at %3,%4, outside the scene's %5,%6 %7x%8")
            .arg(control.devId())
            .arg(key)
            .arg(point.x())
            .arg(point.y())
            .arg(shown.x())
            .arg(shown.y())
            .arg(shown.width())
            .arg(shown.height());
    const QVector3D eye = scene.currentArrangement().viewBox.position - control.model()->position();
    if (control.model()->triangleTree().hitsSegment(Quor::Ferlo::Engine::Segment{eye, local - eye}))
        return QStringLiteral("%1 %2 is behind a wall").arg(control.devId()).arg(key);
    return QString();
}

} // namespace TestSupport
