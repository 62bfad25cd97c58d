#pragma once

#include "logic/entities/engineryobject.h"
#include "logic/entities/shading/shadingunits.h"
#include "logic/entities/subgineryobject.h"
#include "zenkot/units/jifrlshading.h"

namespace Quor::Ferlo::Logic::Entities {

// The shading group: the group's own motion, level, rotation and angle as
// its controller reports them (nothing is computed from the members), and
// commands for all members at once. The angle counts towards validity only
// when the group has blinds. Used while its location is shown; on a Tolvex
// broker it then also asks for the group's state topics.
class ShadingObject : public ShadingUnits<SubgineryObjTemplate<Bam::Attributes>>,
                      public Zenkot::JIFRLMotionEngine,
                      public Zenkot::JIFRLRotationEngine
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ShadingObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLMotionEngine Quor::Ferlo::Zenkot::JIFRLRotationEngine)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *motion READ motion CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionLevel READ positionLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *rotation READ rotation CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionAngle READ positionAngle CONSTANT)

public:
    ShadingObject(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *session);
    ~ShadingObject() override;

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override { return Zenkot::ClassId::Shading; }

    Q_INVOKABLE bool hasBlinds() const { return !m_blinds.isEmpty(); }
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void rotateMinus();
    Q_INVOKABLE void rotatePlus();

    // The members that are blinds, in the project's order.
    const QVector<QSharedPointer<EngineryObject>> &blinds() const { return m_blinds; }

    Zenkot::FRLEnumFUnit<Zenkot::MotionShadingState::Enum, 1> *motion() override { return &m_motion; }
    Zenkot::FRLFUnit<quint16, 1> *positionLevel() override { return &m_level; }
    Zenkot::FRLEnumFUnit<Zenkot::RotationShadingState::Enum, 1> *rotation() override { return &m_rotation; }
    Zenkot::FRLFUnit<short, 1> *positionAngle() override { return &m_angle; }

private:
    Zenkot::FRLEnumFUnit<Zenkot::MotionShadingState::Enum, 1> m_motion;
    Zenkot::FRLFUnit<quint16, 1> m_level;
    Zenkot::FRLEnumFUnit<Zenkot::RotationShadingState::Enum, 1> m_rotation;
    Zenkot::FRLFUnit<short, 1> m_angle;
    QVector<QSharedPointer<EngineryObject>> m_blinds;
    // The state topics asked for by the first use, given back by the last.
    QStringList m_topics;
};

} // namespace Quor::Ferlo::Logic::Entities
