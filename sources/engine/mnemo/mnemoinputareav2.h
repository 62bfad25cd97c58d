#pragma once

#include "engine/mnemo/mnemoinputarea.h"

#include <QVector3D>

namespace Quor::Ferlo::Engine {

// The scene input with a free camera for the mouse, on top of every gesture
// of MnemoInputArea: the middle button orbits about the point under the
// pointer (500 degrees per item width, a step refused when the view would
// leave 90 to 170 degrees from +z), the left button with the space key
// (SessionSettings::spacePressed) drags the scene so that the grabbed point
// stays under the pointer, and each wheel event moves the camera a tenth of
// the way toward (or away from) the point under the pointer. A press that
// orbits or grabs never taps; its release still lets go of a control a hold
// pressed, and leaves the camera where it is.
// Threads: GUI thread.
class MnemoInputAreaV2 : public MnemoInputArea
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "MnemoInputAreaV2")

public:
    static constexpr float orbitDegreesPerWidth = 500.0f;
    static constexpr float wheelShare = 0.1f;

    explicit MnemoInputAreaV2(QQuickItem *parent = nullptr);
    ~MnemoInputAreaV2() override;

    // The ray parameter of the nearest thing under the point (surfaces,
    // shown touch parts, drawn navigation marks), or where the ray meets
    // z = 0 when nothing is there.
    float depthUnder(const QPoint &point) const;
    QVector3D grabPoint() const { return m_grabPoint; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // The ray of the point under an arrangement's camera, no model offset.
    void rayUnder(const QPoint &point, const Logic::Entities::Arrangement &arrangement, QVector3D *nearPoint,
                  QVector3D *farPoint) const;

    bool m_suppressRelease = false;
    QVector3D m_grabPoint;
    QPoint m_lastPoint;
    float m_grabDepth = 0.0f;
};

} // namespace Quor::Ferlo::Engine
