#pragma once

#include "logic/entities/enginerycouple.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "logic/entities/subginerycouple.h"

namespace Quor::Ferlo::Logic::Entities {

// One axis of an older demo couple: its engine, and the state variables the
// engine's changes become (the axis's block of the older index table).
class VariableDrive
{
public:
    VariableDrive(EngineryCouple &owner, LoopbackEngine::Role role, int axis);
    ~VariableDrive();
    VariableDrive(const VariableDrive &) = delete;
    VariableDrive &operator=(const VariableDrive &) = delete;

    LoopbackEngine *engine() const { return m_engine; }
    // The command at offset (towards the lower end, the upper end, stop);
    // false for any other offset.
    bool command(int offset);
    // The engine as it is: moving, arrived and stopped states and the position.
    QVector<Synchronizer::Variable> stateVariables() const;

private:
    void onState(LoopbackEngine::State old, LoopbackEngine::State now, int value);
    void onValue(int previous, int current);
    void post(int offset, bool value);

    EngineryCouple &m_owner;
    int m_axis;
    LoopbackEngine *m_engine; // a QObject child of the owner
};

// The demo blind of the older generation: travels 0..100 % every 216 ms,
// turns its slats -90..90 degrees every 120 ms, on command variables, and
// posts its states as variables.
class BlindCouple : public EngineryCplTemplate<Bam::Attributes, void>, public EngineFacility2
{
    Q_OBJECT

public:
    BlindCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~BlindCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override;

    LoopbackEngine *motionEngine() const { return m_travel.engine(); }
    LoopbackEngine *rotationEngine() const { return m_slats.engine(); }

private:
    VariableDrive m_travel;
    VariableDrive m_slats;
};

// The demo curtain or shutter of the older generation: travels as the
// blind does, without slats.
class VeilCouple : public EngineryCplTemplate<Bam::Attributes, void>, public EngineFacility
{
    Q_OBJECT

public:
    VeilCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~VeilCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override;

    LoopbackEngine *motionEngine() const { return m_travel.engine(); }

private:
    VariableDrive m_travel;
};

class CurtainCouple : public VeilCouple
{
public:
    // No meta-object of its own: the creator tables take this name.
    static constexpr const char *className = "CurtainCouple";
    using VeilCouple::VeilCouple;
};

class ShutterCouple : public VeilCouple
{
public:
    static constexpr const char *className = "ShutterCouple";
    using VeilCouple::VeilCouple;
};

// The demo mechanics group: open, close and stop reach the travel of every
// blind, curtain and shutter among its members (each ignores a command
// already in effect). It reports whether all of them are opened, closed
// and stopped, and posts those states as the members move.
class MechanicsCouple : public SubgineryCplTemplate<Bam::Attributes>
{
public:
    static constexpr const char *className = "MechanicsCouple";

    MechanicsCouple(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *session);
    ~MechanicsCouple() override;

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override;

    const Couples &members() const { return m_members; }

private:
    struct Flags
    {
        bool opened = false;
        bool closed = false;
        bool stopped = true;
    };
    // The members' travel engines as they are now.
    Flags flags() const;
    void onMemberChanged();

    Couples m_members;
    QVector<LoopbackEngine *> m_engines;
    Flags m_posted;
};

} // namespace Quor::Ferlo::Logic::Entities
