/*
 * Sets up the single Triggered unit of a thermostat, once for the client object and once for the
 * demo couple, whose value nothing here changes. In both constructors acquireFirst comes last,
 * because the unit must be in place when the first user is taken.
 */
#include "logic/entities/climate/capillarythermostat.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

CapillaryThermostatObject::CapillaryThermostatObject(const Bam::Enginery *record, Providers &providers,
                                                     Synchronizer::IKiroManager *manager)
    : ItemObjTemplate(record, providers, manager)
{
    addUnit(m_triggered, C::CapillaryThermostat_Triggered);
    followValidity(m_triggered, C::CapillaryThermostat_Triggered);
    acquireFirst();
}

CapillaryThermostatCouple::CapillaryThermostatCouple(const Bam::Enginery *record, Providers &providers,
                                                     Synchronizer::IKiroManager *manager)
    : ItemCplTemplate(record, providers, manager)
{
    addUnit(m_triggered, C::CapillaryThermostat_Triggered, true);
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
