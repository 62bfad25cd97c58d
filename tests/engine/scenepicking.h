#pragma once

// Where a control's marker is in the window, for window tests that tap it.
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemomodel.h"

#include <QDebug>
#include <QMatrix4x4>
#include <QPoint>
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

} // namespace TestSupport
