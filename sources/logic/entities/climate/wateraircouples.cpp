/*
 * Feeds the shared template constructor the class ids that set the two exchangers apart: heater
 * and cooler each pass their own status id and freezing-threat id, and everything else about
 * registering and answering is done by the template.
 */
#include "logic/entities/climate/wateraircouples.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

WaterAirHeaterCouple::WaterAirHeaterCouple(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : WaterAirCplTemplate(record, providers, manager, C::WaterAirHeater_Status, C::WaterAirHeater_FreezingThreat)
{
}

WaterAirCoolerCouple::WaterAirCoolerCouple(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : WaterAirCplTemplate(record, providers, manager, C::WaterAirCooler_Status, C::WaterAirCooler_FreezingThreat)
{
}

} // namespace Quor::Ferlo::Logic::Entities
