#pragma once

#include "logic/entities/engineryobject.h"
#include "logic/entities/shading/shadingunits.h"
#include "zenkot/units/jifrlshading.h"

namespace Quor::Ferlo::Logic::Entities {

// A blind with turnable slats, newer generation: motion state, position
// level (hundredths of a percent, 0 open to 10000 closed), rotation state
// and slat angle (hundredths of a degree, -9000 to 9000). Valid once both
// the level and the angle are.
class BlindObject_ : public ShadingUnits<EngineryObjTemplate<Bam::Attributes, void>>,
                     public Zenkot::JIFRLMotionEngine,
                     public Zenkot::JIFRLRotationEngine
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ShBlindObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "ShBlindObject uncreatable")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLMotionEngine Quor::Ferlo::Zenkot::JIFRLRotationEngine)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *motion READ motion CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionLevel READ positionLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *rotation READ rotation CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionAngle READ positionAngle CONSTANT)

public:
    BlindObject_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~BlindObject_() override;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Stops the travel, then the slats: two items, also at rest.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void rotateMinus();
    Q_INVOKABLE void rotatePlus();
    // A valid report of travel or turning, either way.
    Q_INVOKABLE bool isMoving() const;

    Zenkot::FRLEnumFUnit<Zenkot::MotionShadingState::Enum, 1> *motion() override { return &m_motion; }
    Zenkot::FRLFUnit<quint16, 1> *positionLevel() override { return &m_level; }
    Zenkot::FRLEnumFUnit<Zenkot::RotationShadingState::Enum, 1> *rotation() override { return &m_rotation; }
    Zenkot::FRLFUnit<short, 1> *positionAngle() override { return &m_angle; }

private:
    Zenkot::FRLEnumFUnit<Zenkot::MotionShadingState::Enum, 1> m_motion;
    Zenkot::FRLFUnit<quint16, 1> m_level;
    Zenkot::FRLEnumFUnit<Zenkot::RotationShadingState::Enum, 1> m_rotation;
    Zenkot::FRLFUnit<short, 1> m_angle;
};

} // namespace Quor::Ferlo::Logic::Entities
