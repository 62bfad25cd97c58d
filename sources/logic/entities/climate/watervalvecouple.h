#pragma once

#include "logic/entities/climate/itemequipmentcouple.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "zenkot/units/jilbkclimate.h"

namespace Quor::Ferlo::Logic::Entities {

class WaterValveLbkResource;

// A water valve as the demo plays it: closed at first; a wished position
// (at most 10000, a higher wish is taken as 10000) is reached by 1 % every
// 216 ms, each step reported. Chart requests are answered from the recorded
// valve history, which ends closed and takes every step.
class WaterValveCouple : public ItemEquipmentCouple, public Zenkot::JILbkValve, public EngineFacility
{
public:
    static constexpr const char *className = "WaterValveCouple";

    WaterValveCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~WaterValveCouple() override;

    int circuitKind() const;

    QVector<Zenkot::SynItem *> stateItems() override;

    quint16 positionLevel() const override { return m_position.value; }

    LoopbackEngine *engine() const { return m_engine; }
    WaterValveLbkResource *resource() const { return m_resource; }

private:
    void onRequest(const QUuid &request);

    Zenkot::LbkFUnit<quint16> m_position;
    Zenkot::LbkDataSetFUnit m_chart;
    // Children of the couple; deleted first by the destructor.
    WaterValveLbkResource *m_resource = nullptr;
    int m_positionId;
};

} // namespace Quor::Ferlo::Logic::Entities
