#pragma once

#include "logic/entities/climate/itemequipmentcouple.h"
#include "logic/entities/climate/watermetertype.h"
#include "zenkot/units/jilbkclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// A water meter as the demo plays it: it reads 0 for good, answers a get
// (acknowledgement 300 ms, state 1200 ms ahead) and refuses set and reset.
class WaterMeterCouple : public ItemEquipmentCouple, public Zenkot::JILbkWaterMeter
{
public:
    static constexpr const char *className = "WaterMeterCouple";

    WaterMeterCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    WaterMeterType::Enum meterType() const { return WaterMeterType::of(type()); }

    QVector<Zenkot::SynItem *> stateItems() override;

    uint volume() const override { return m_volume.value; }

private:
    Zenkot::LbkFUnit<uint> m_volume;
};

} // namespace Quor::Ferlo::Logic::Entities
