/*
 * Fills the creator lists from which the air controls and their labels are made, and makes the one
 * air control QML names known to QML. The three functions share no state; each just adds to what
 * it is given or to Qt's type registry.
 */
#include "engine/controls/air/airregistry.h"

#include "engine/controls/air/aircontrols.h"
#include "engine/controls/air/airlabelcontrols.h"
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Engine::Controls {

void registerAirControls(MnemoControlCreators &creators)
{
    creators.add<VentilationUnitControl>();
    creators.add<AirFilterControl>();
    creators.add<AirPipeControl>();
    creators.add<AirPressureSensorControl>();
    creators.add<AirValveControl>();
    creators.add<CapillaryThermostatControl>();
    creators.add<DuctFanControl>();
    creators.add<DuctHumidifierControl>();
    creators.add<DuctHumiditySensorControl>();
    creators.add<ElectricAirHeaterControl>();
    creators.add<RecuperatorControl>();
    creators.add<ThermoSensorControl>();
    creators.add<WaterAirCoolerControl>();
    creators.add<WaterAirHeaterControl>();
    creators.add<WaterPumpControl>();
}

void registerAirLabels(MnemoLabelControlCreators &creators)
{
    creators.add<AirLabelControl>();
    creators.add<VentilationUnitLabelControl>();
}

// The class declares itself uncreatable in its class info, so QML can name the type and use its
// properties and invokables, but gets its instances from C++.
void registerAirControlTypes()
{
    qmlRegisterTypesAndRevisions<VentilationUnitControl>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Engine::Controls
