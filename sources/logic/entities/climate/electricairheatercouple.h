#pragma once

#include "logic/entities/climate/itemcouple.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/jilbklighting.h"

namespace Quor::Ferlo::Logic::Entities {

// An electric air heater as the demo plays it: off at power level 0, it
// takes on and power level as they are set and never overheats; the
// overheat flag refuses set and reset.
class ElectricAirHeaterCouple : public ItemCplTemplate<Bam::Attributes>,
                                public Zenkot::JILbkOn,
                                public Zenkot::JILbkElectricHeater
{
public:
    static constexpr const char *className = "ElectricAirHeaterCouple";

    ElectricAirHeaterCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    bool on() const override { return m_on.value; }
    quint16 powerLevel() const override { return m_powerLevel.value; }
    bool overheat() const override { return m_overheat.value; }

private:
    Zenkot::LbkFUnit<bool> m_on;
    Zenkot::LbkFUnit<quint16> m_powerLevel;
    Zenkot::LbkFUnit<bool> m_overheat;
};

} // namespace Quor::Ferlo::Logic::Entities
