#include "engine/controls/climate/climateregistry.h"

#include "engine/controls/climate/thermostatsetpoint.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Engine::Controls {

void registerClimateControlTypes()
{
    qmlRegisterTypesAndRevisions<ThermostatSetpoint>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Engine::Controls
