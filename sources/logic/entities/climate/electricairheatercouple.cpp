/*
 * Sets up the gateway side of an electric air heater by handing its units to the base;
 * acquireFirst() must stay last, since the first subscription registers just the units added
 * before it.
 */
#include "logic/entities/climate/electricairheatercouple.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

ElectricAirHeaterCouple::ElectricAirHeaterCouple(const Bam::Enginery *record, Providers &providers,
                                                 Synchronizer::IKiroManager *manager)
    : ItemCplTemplate(record, providers, manager)
{
    addUnit(m_on, C::ElectricAirHeater_On, false);
    addUnit(m_powerLevel, C::ElectricAirHeater_PowerLevel, false);
    addUnit(m_overheat, C::ElectricAirHeater_Overheat, true);
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
