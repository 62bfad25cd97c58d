/*
 * Gives the shared template constructor the heater's or the cooler's status id and freezing-threat
 * id. The latter matters most, since the template uses it for the unit, for its alert and for the
 * validity rule.
 */
#include "logic/entities/climate/waterairobjects.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

WaterAirHeaterObject::WaterAirHeaterObject(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : WaterAirObjTemplate(record, providers, manager, C::WaterAirHeater_Status, C::WaterAirHeater_FreezingThreat)
{
}

WaterAirCoolerObject::WaterAirCoolerObject(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : WaterAirObjTemplate(record, providers, manager, C::WaterAirCooler_Status, C::WaterAirCooler_FreezingThreat)
{
}

} // namespace Quor::Ferlo::Logic::Entities
