/*
 * Sets up the demo's air-handling unit by registering ten loopback units under their class ids.
 * The code here holds no behaviour beyond that: the base class answers the items, and the header's
 * getters read the units' values.
 */
#include "logic/entities/climate/ventilationunitcouple.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

VentilationUnitCouple::VentilationUnitCouple(const Bam::Enginery *record, EngineryList &components,
                                             Providers &providers, Synchronizer::IKiroManager *manager)
    : ItemCplTemplate(record, providers, manager), m_components(components)
{
    // Set before the unit is registered, so the first value reported is 10.00 °C and not the
    // unit's default.
    m_targetTemperature.value = initialTarget;
    addUnit(m_on, C::VentilationUnit_On, false);
    addUnit(m_targetTemperature, C::VentilationUnit_TargetTemperature, false);
    addUnit(m_operationMode, C::VentilationUnit_OperationMode, false);
    // True marks a value as the device's own, which refuses set and reset; status and supply
    // voltage are registered the same way.
    addUnit(m_thermalMode, C::VentilationUnit_ThermalMode, true);
    addUnit(m_fanSpeed, C::VentilationUnit_FanSpeed, false);
    addUnit(m_failure, C::VentilationUnit_Failure, false);
    addUnit(m_status, C::VentilationUnit_Status, true);
    addUnit(m_scheduled, C::VentilationUnit_Scheduled, false);
    addUnit(m_remote, C::VentilationUnit_Remote, false);
    addUnit(m_noInputVoltage, C::VentilationUnit_NoInputVoltage, true);
    acquireFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
