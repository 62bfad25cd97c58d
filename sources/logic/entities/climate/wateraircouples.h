#pragma once

#include "logic/entities/climate/itemcouple.h"
#include "zenkot/units/jilbkclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// A water-fed heat exchanger as the demo plays it (I: its interface, S: its
// status enumeration): status None and no freezing threat, for good; both
// units answer a get and refuse set and reset.
template<typename I, typename S>
class WaterAirCplTemplate : public ItemCplTemplate<Bam::Attributes>, public I
{
public:
    S status() const override { return m_status.value; }
    bool freezingThreat() const override { return m_freezingThreat.value; }

protected:
    WaterAirCplTemplate(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                        int statusClass, int freezingClass)
        : ItemCplTemplate(record, providers, manager)
    {
        addUnit(m_status, statusClass, true);
        addUnit(m_freezingThreat, freezingClass, true);
        acquireFirst();
    }

private:
    Zenkot::LbkEnumFUnit<S> m_status;
    Zenkot::LbkFUnit<bool> m_freezingThreat;
};

class WaterAirHeaterCouple : public WaterAirCplTemplate<Zenkot::JILbkWaterAirHeater, Zenkot::WAHStatus::Enum>
{
public:
    static constexpr const char *className = "WaterAirHeaterCouple";
    WaterAirHeaterCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class WaterAirCoolerCouple : public WaterAirCplTemplate<Zenkot::JILbkWaterAirCooler, Zenkot::WACStatus::Enum>
{
public:
    static constexpr const char *className = "WaterAirCoolerCouple";
    WaterAirCoolerCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

} // namespace Quor::Ferlo::Logic::Entities
