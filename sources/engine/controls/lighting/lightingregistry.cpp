/*
 * Enters the lighting classes in three places: the control table, the label table and QML's type
 * registry. The first two functions fill a table passed by the caller; the third takes none, since
 * QML keeps its registry for the whole process.
 */
#include "engine/controls/lighting/lightingregistry.h"

#include "engine/controls/lighting/lightarealabelcontrol.h"
#include "engine/controls/lighting/lightcontrols.h"
#include "engine/controls/lighting/lightingareacontrol.h"
#include "engine/controls/lighting/lightinglabelcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

#include <QQmlEngine>

namespace Quor::Ferlo::Engine::Controls {

void registerLightingControls(MnemoControlCreators &creators)
{
    creators.add<SwitchingLightControl>();
    creators.add<DimmingLightControl>();
    creators.add<TunableWhiteLightControl>();
    creators.add<RgbLightControl>();
    creators.add<RgbwLightControl>();
    creators.add<DynamicLightControl>();
    creators.add<LightSensorControl>();
    creators.add<PresenceSensorControl>();
    creators.add<LightingAreaControl>();
    creators.add<EmergencyUnitControl>();
}

void registerLightingLabels(MnemoLabelControlCreators &creators)
{
    creators.add<LightingLabelControl>();
    creators.add<SensorLabelControl>();
    creators.add<LightAreaLabelControl>();
}

// Must run before QML that imports "Ferlo" 1 and names one of these types is loaded.
void registerLightingControlTypes()
{
    qmlRegisterTypesAndRevisions<EmergencyUnitControl, LightingAreaControl, RgbLightControl>("Ferlo", 1);
}

} // namespace Quor::Ferlo::Engine::Controls
