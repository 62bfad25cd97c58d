#pragma once

#include "logic/entities/climate/itemequipmentobject.h"
#include "zenkot/units/jifrlclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// The valve of a water-air heater's or cooler's coil (client side): its
// position in 0.01 %, which the user may set. Valid while the position is.
class WaterValveObject : public ItemEquipmentObject, public Zenkot::JIFRLValve
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionLevel READ positionLevel CONSTANT)

public:
    WaterValveObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    // 0 heater circuit, 1 cooler circuit, -1 otherwise.
    int circuitKind() const;

    Zenkot::FRLFUnit<quint16, 1> *positionLevel() override { return &m_position; }

private:
    Zenkot::FRLFUnit<quint16, 1> m_position;
};

} // namespace Quor::Ferlo::Logic::Entities
