#pragma once

#include "logic/entities/climate/itemequipmentcouple.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "zenkot/units/jilbkclimate.h"

namespace Quor::Ferlo::Logic::Entities {

class AirValveLbkResource;

// An air valve as the demo plays it: open at first; Open and Close move the
// flap by 1 % every 216 ms, reporting Opening or Closing, every step and
// Stopped on arrival. The position itself refuses writes; a command other
// than Open or Close is kept and moves nothing. Chart requests are answered
// from the recorded flap history, which ends open and takes every step.
class AirValveCouple : public ItemEquipmentCouple, public Zenkot::JILbkFlap, public EngineFacility
{
public:
    static constexpr const char *className = "AirValveCouple";

    AirValveCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~AirValveCouple() override;

    int flowKind() const;

    // The motion as it is now (a client joining mid-run sees it move), and
    // the position.
    QVector<Zenkot::SynItem *> stateItems() override;

    quint16 positionLevel() const override { return m_position.value; }
    Zenkot::MotionFlapCommand::Enum motion() const override { return m_motion.value; }

    LoopbackEngine *engine() const { return m_engine; }
    AirValveLbkResource *resource() const { return m_resource; }

    static Zenkot::MotionFlapState::Enum stateOf(LoopbackEngine::State state);

private:
    void onCommand(const QUuid &request);
    void onMotionStateChanged(const QUuid &request, LoopbackEngine::State current);
    void onMotionValueChanged(const QUuid &request, int value);

    Zenkot::LbkEnumFUnit<Zenkot::MotionFlapCommand::Enum> m_motion;
    Zenkot::LbkFUnit<quint16> m_position;
    Zenkot::LbkDataSetFUnit m_chart;
    // Children of the couple; deleted first by the destructor.
    AirValveLbkResource *m_resource = nullptr;
    int m_motionId;
    int m_positionId;
};

} // namespace Quor::Ferlo::Logic::Entities
