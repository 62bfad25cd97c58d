/*
 * Adds the climate classes to the engine's control and label tables and to the QML type registry.
 */
#include "engine/controls/climate/climateregistry.h"

#include "engine/controls/climate/climatecontrols.h"
#include "engine/controls/climate/climatelabelcontrol.h"
#include "engine/controls/climate/thermostatsetpoint.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Engine::Controls {

void registerClimateControls(MnemoControlCreators &creators)
{
    creators.add<TemperatureSensorControl>();
    creators.add<ThermoregulatorControl>();
    creators.add<FanControl>();
    creators.add<HeatedFloorControl>();
}

void registerClimateLabels(MnemoLabelControlCreators &creators)
{
    creators.add<ClimateLabelControl>();
}

void registerClimateControlTypes()
{
    // The call gives just the module and major version; the QML name comes from the QML.Element
    // class info in ThermostatSetpoint, which must stay there.
    qmlRegisterTypesAndRevisions<ThermostatSetpoint>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Engine::Controls
