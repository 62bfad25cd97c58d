/*
 * Writes the one-line label of a shading control from its equipment's motion and rotation
 * interfaces. rebind() connects the level, the motion state and the slat angle to updateContent(),
 * which rebuilds the whole line from the current equipment whichever signal came. Equipment may
 * offer both interfaces, one or neither, and the line takes its shape from that.
 */
#include "engine/controls/shading/shadinglabelcontrol.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/engineryshell.h"
#include "zenkot/units/jifrlshading.h"

#include <QStringList>

#include <cmath>

namespace Quor::Ferlo::Engine {

namespace {

Zenkot::JIFRLMotionEngine *shadingMotionOf(QObject *object)
{
    return object ? qobject_cast<Zenkot::JIFRLMotionEngine *>(object) : nullptr;
}

Zenkot::JIFRLRotationEngine *shadingRotationOf(QObject *object)
{
    return object ? qobject_cast<Zenkot::JIFRLRotationEngine *>(object) : nullptr;
}

QString shadingMotionText(Zenkot::JIFRLMotionEngine *motion)
{
    // Both channels must be valid, even though the level is not shown while the shade opens or
    // closes.
    if (motion->motion()->state() != StoreType::IsValid || motion->positionLevel()->state() != StoreType::IsValid)
        return QStringLiteral("invalid");
    switch (motion->motion()->stored().value) {
    case Zenkot::MotionShadingState::Opening:
        return Langpack::textOf("barShadingOpening");
    case Zenkot::MotionShadingState::Closing:
        return Langpack::textOf("barShadingClosing");
    default:
        return QStringLiteral("%1%").arg(roundHundredthsU16(motion->positionLevel()->value()));
    }
}

QString shadingAngleText(Zenkot::JIFRLRotationEngine *rotation)
{
    if (rotation->positionAngle()->state() != StoreType::IsValid)
        return QStringLiteral("invalid");
    // Whole degrees, halves away from zero: -4550 reads -46.
    return QStringLiteral("%1\u00B0").arg(std::lround(rotation->positionAngle()->stored().value / 100.0));
}

} // namespace

ShadingLabelControl::ShadingLabelControl(QObject *parent, MnemoControl *control)
    : MnemoTextLabelControl(parent, control, unsigned(Bam::SubgineryType::Shading))
{
}

ShadingLabelControl::~ShadingLabelControl()
{
    // Dropped here so that no change can reach updateContent() once this part of the object is
    // gone.
    disconnectAll();
}

void ShadingLabelControl::disconnectAll()
{
    // Disconnecting a handle that is empty or already dropped does nothing, so repeated calls are
    // fine.
    disconnect(m_positionConnection);
    disconnect(m_angleConnection);
    disconnect(m_motionStateConnection);
}

void ShadingLabelControl::rebind()
{
    // Old connections go first; otherwise a second rebind would fill the line twice per change, or
    // follow replaced equipment. They stay dropped while there is no item.
    disconnectAll();
    if (!item())
        return;
    QObject *object = control() ? control()->equipment() : nullptr;
    if (Zenkot::JIFRLMotionEngine *motion = shadingMotionOf(object)) {
        m_positionConnection = connect(motion->positionLevel(), &QMutable::changed, this,
                                       &ShadingLabelControl::updateContent);
        m_motionStateConnection = connect(motion->motion(), &QMutable::changed, this,
                                          &ShadingLabelControl::updateContent);
    }
    if (Zenkot::JIFRLRotationEngine *rotation = shadingRotationOf(object))
        m_angleConnection = connect(rotation->positionAngle(), &QMutable::changed, this,
                                    &ShadingLabelControl::updateContent);
    // The signals report later changes alone, so the line is filled once now.
    updateContent();
}

bool ShadingLabelControl::wantsLabel()
{
    return Controls::subgineryExclusive(subginery());
}

void ShadingLabelControl::updateContent()
{
    setValue(textOf(control() ? control()->equipment() : nullptr));
}

QString ShadingLabelControl::textOf(QObject *object)
{
    // Level or motion comes first, then the angle. Each part is judged by itself: an invalid level
    // with an angle of 3000 reads "invalid:30°".
    QStringList parts;
    if (Zenkot::JIFRLMotionEngine *motion = shadingMotionOf(object))
        parts << shadingMotionText(motion);
    if (Zenkot::JIFRLRotationEngine *rotation = shadingRotationOf(object))
        parts << shadingAngleText(rotation);
    return parts.isEmpty() ? QStringLiteral("---") : parts.join(QLatin1Char(':'));
}

} // namespace Quor::Ferlo::Engine
