#pragma once

#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/climate/watermetertype.h"
#include "zenkot/units/jifrlclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// A cold, hot or waste water meter (client side): the counted volume,
// read-only. Valid while the volume is.
class WaterMeterObject : public ItemEquipmentObject, public Zenkot::JIFRLWaterMeter
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *volume READ volume CONSTANT)

public:
    WaterMeterObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    WaterMeterType::Enum meterType() const { return WaterMeterType::of(type()); }

    Zenkot::FRLFUnit<uint, 1> *volume() override { return &m_volume; }

private:
    Zenkot::FRLFUnit<uint, 1> m_volume;
};

} // namespace Quor::Ferlo::Logic::Entities
