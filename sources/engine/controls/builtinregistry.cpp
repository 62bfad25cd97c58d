/*
 * Fans registration of the equipment families out from three entry points, one each for scene
 * controls, their labels and the classes QML can name. The two creator tables belong to the caller
 * and are passed by reference through the family functions, each of which adds its own entries.
 * The third entry point takes no table, since QML types go into Qt's global type registry.
 */
#include "engine/controls/builtinregistry.h"

#include "engine/controls/air/airregistry.h"
#include "engine/controls/alarm/alarmregistry.h"
#include "engine/controls/climate/climateregistry.h"
#include "engine/controls/coworking/coworkingregistry.h"
#include "engine/controls/generics/genericsregistry.h"
#include "engine/controls/lighting/lightingregistry.h"
#include "engine/controls/multiroom/multiroomregistry.h"
#include "engine/controls/shading/shadingregistry.h"
#include "engine/controls/status/statusregistry.h"
#include "engine/controls/water/waterregistry.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

// The equipment families' controls: a family adds one call to each function.
namespace Quor::Ferlo::Engine {

void registerBuiltinControls(MnemoControlCreators &creators)
{
    Controls::registerLightingControls(creators);
    Controls::registerClimateControls(creators);
    Controls::registerWaterControls(creators);
    Controls::registerAlarmControls(creators);
    Controls::registerShadingControls(creators);
    Controls::registerCoworkingControls(creators);
    Controls::registerAirControls(creators);
    Controls::registerGenericsControls(creators);
    Controls::registerMultiroomControls(creators);
}

// Alarm and multiroom add controls above but have no label call here.
void registerBuiltinLabels(MnemoLabelControlCreators &creators)
{
    Controls::registerLightingLabels(creators);
    Controls::registerClimateLabels(creators);
    Controls::registerWaterLabels(creators);
    Controls::registerAirLabels(creators);
    Controls::registerGenericsLabels(creators);
    Controls::registerShadingLabels(creators);
    Controls::registerCoworkingLabels(creators);
}

// Families come in here only when QML names one of their classes. Status takes part in this step
// alone, while water, shading, coworking, generics and multiroom have no such call.
void registerBuiltinControlTypes()
{
    Controls::registerLightingControlTypes();
    Controls::registerClimateControlTypes();
    Controls::registerAirControlTypes();
    Controls::registerAlarmControlTypes();
    Controls::registerStatusControlTypes();
}

} // namespace Quor::Ferlo::Engine
