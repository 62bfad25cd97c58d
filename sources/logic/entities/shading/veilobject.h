#pragma once

#include "logic/entities/engineryobject.h"
#include "logic/entities/shading/shadingunits.h"
#include "zenkot/units/jifrlshading.h"

namespace Quor::Ferlo::Logic::Entities {

// Shading that only travels, newer generation: motion state and position
// level (hundredths of a percent, 0 open to 10000 closed). Valid once the
// level is. The kinds differ only in their units' class ids.
class VeilObject_ : public ShadingUnits<EngineryObjTemplate<Bam::Attributes, void>>,
                    public Zenkot::JIFRLMotionEngine
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLMotionEngine)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *motion READ motion CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionLevel READ positionLevel CONSTANT)

public:
    ~VeilObject_() override;

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void stop();
    // A valid report of travel, either way.
    Q_INVOKABLE bool isMoving() const;

    Zenkot::FRLEnumFUnit<Zenkot::MotionShadingState::Enum, 1> *motion() override { return &m_motion; }
    Zenkot::FRLFUnit<quint16, 1> *positionLevel() override { return &m_level; }

protected:
    VeilObject_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session,
                int motionClass, int levelClass);

private:
    Zenkot::FRLEnumFUnit<Zenkot::MotionShadingState::Enum, 1> m_motion;
    Zenkot::FRLFUnit<quint16, 1> m_level;
};

class CurtainObject_ : public VeilObject_
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ShCurtainObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "ShCurtainObject uncreatable")

public:
    CurtainObject_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
};

class ShutterObject_ : public VeilObject_
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ShShutterObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "ShShutterObject uncreatable")

public:
    ShutterObject_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
};

} // namespace Quor::Ferlo::Logic::Entities
