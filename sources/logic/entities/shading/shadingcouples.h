#pragma once

#include "logic/entities/enginerycouple.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/jilbkshading.h"
#include "zenkot/units/lbkinstances.h"

namespace Quor::Ferlo::Logic::Entities {

// One simulated drive of a demo shading device: the command unit (Stop,
// then one way, then the other), the target unit and the engine that moves
// the value. Only set items act: Stop always halts, the first command
// runs the engine down (open, or turn CW), the second up (close, or CCW);
// a target travels there. Get, reset and run are acknowledged and move
// nothing, so a status poll never moves a blind.
//
// The engine's changes are published 15 ms ahead on the owner's units:
// states as State, values as Value (the client units' types). A change a
// command causes carries its request id; the engine's own steps a null id.
template<typename Command, typename State, typename Value>
class ShadingDrive
{
public:
    ShadingDrive(EngineryCouple &owner, int commandClass, int targetClass, LoopbackEngine::Role role);
    ~ShadingDrive();
    ShadingDrive(const ShadingDrive &) = delete;
    ShadingDrive &operator=(const ShadingDrive &) = delete;

    Command command() const { return m_command.value; }
    Value target() const { return m_target.value; }
    LoopbackEngine *engine() const { return m_engine; }

    void registerUnits();
    // The engine's present state and value, as the device would report them.
    QVector<Zenkot::SynItem *> stateItems() const;

private:
    void onCommand(Zenkot::Action::Enum action, const QUuid &request);
    void onTarget(Zenkot::Action::Enum action, const QUuid &request);
    void publishState(const QUuid &request, LoopbackEngine::State state);
    void publishValue(const QUuid &request, int value);
    Zenkot::SynItem *stateItem(int classId, Zenkot::SynDataBase *payload) const;

    EngineryCouple &m_owner;
    Zenkot::LbkEnumFUnit<Command> m_command;
    Zenkot::LbkFUnit<Value> m_target;
    LoopbackEngine *m_engine; // a QObject child of the owner
};

using MotionDrive = ShadingDrive<Zenkot::MotionShadingCommand::Enum, Zenkot::MotionShadingState::Enum, quint16>;
using RotationDrive =
    ShadingDrive<Zenkot::RotationShadingCommand::Enum, Zenkot::RotationShadingState::Enum, qint16>;

// The demo blind: travels 0..10000 in steps of 100 every 216 ms, turns its
// slats -9000..9000 in steps of 100 every 120 ms; the two are independent.
class BlindCouple_ : public EngineryCplTemplate<Bam::Attributes, void>,
                     public Zenkot::JILbkMotionEngine,
                     public Zenkot::JILbkRotationEngine,
                     public EngineFacility2
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JILbkMotionEngine Quor::Ferlo::Zenkot::JILbkRotationEngine)

public:
    BlindCouple_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~BlindCouple_() override;

    int subscribe() override;
    int unsubscribe() override;
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    // The last commands and targets the units took.
    Zenkot::MotionShadingCommand::Enum motion() const override { return m_travel.command(); }
    quint16 positionLevel() const override { return m_travel.target(); }
    Zenkot::RotationShadingCommand::Enum rotation() const override { return m_turn.command(); }
    short positionAngle() const override { return m_turn.target(); }

    LoopbackEngine *motionEngine() const { return m_travel.engine(); }
    LoopbackEngine *rotationEngine() const { return m_turn.engine(); }

private:
    MotionDrive m_travel;
    RotationDrive m_turn;
};

// The demo curtain or shutter: travels as a blind does, without slats.
class VeilCouple_ : public EngineryCplTemplate<Bam::Attributes, void>,
                    public Zenkot::JILbkMotionEngine,
                    public EngineFacility
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JILbkMotionEngine)

public:
    ~VeilCouple_() override;

    int subscribe() override;
    int unsubscribe() override;
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }

    Zenkot::MotionShadingCommand::Enum motion() const override { return m_travel.command(); }
    quint16 positionLevel() const override { return m_travel.target(); }

    LoopbackEngine *motionEngine() const { return m_travel.engine(); }

protected:
    VeilCouple_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session,
                int motionClass, int levelClass);

private:
    MotionDrive m_travel;
};

class CurtainCouple_ : public VeilCouple_
{
public:
    // No meta-object of its own: the creator tables take this name.
    static constexpr const char *className = "CurtainCouple_";

    CurtainCouple_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
};

class ShutterCouple_ : public VeilCouple_
{
public:
    static constexpr const char *className = "ShutterCouple_";

    ShutterCouple_(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
};

} // namespace Quor::Ferlo::Logic::Entities
