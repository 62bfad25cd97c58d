#pragma once

#include "logic/entities/climate/itemequipmentcouple.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/jilbklighting.h"

namespace Quor::Ferlo::Logic::Entities {

class OnOffLbkResource;

// A water pump as the demo plays it: off at first; its on unit answers a
// switch alone (acknowledgement 300 ms, state 1200 ms ahead); running time
// and overheat stay 0 and false and refuse writes. Chart requests are
// answered from the recorded on/off history, which ends off and takes every
// switch.
class WaterPumpCouple : public ItemEquipmentCouple, public Zenkot::JILbkOn, public Zenkot::JILbkEngine
{
public:
    static constexpr const char *className = "WaterPumpCouple";

    WaterPumpCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~WaterPumpCouple() override;

    int circuitKind() const;

    QVector<Zenkot::SynItem *> stateItems() override;

    bool on() const override { return m_on.value; }
    uint runningTime() const override { return m_runningTime.value; }
    bool overheat() const override { return m_overheat.value; }

    OnOffLbkResource *resource() const { return m_resource; }

private:
    int classOf(int function) const;

    Zenkot::LbkFUnit<bool> m_on;
    Zenkot::LbkFUnit<uint> m_runningTime;
    Zenkot::LbkFUnit<bool> m_overheat;
    Zenkot::LbkDataSetFUnit m_chart;
    // A child of the couple; deleted first by the destructor.
    OnOffLbkResource *m_resource = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
