#include "engine/controls/builtinregistry.h"

#include "engine/controls/climate/climateregistry.h"
#include "engine/controls/lighting/lightingregistry.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

// The equipment families' controls: a family adds one call to each function.
namespace Quor::Ferlo::Engine {

void registerBuiltinControls(MnemoControlCreators &creators)
{
    Controls::registerLightingControls(creators);
}

void registerBuiltinLabels(MnemoLabelControlCreators &creators)
{
    Controls::registerLightingLabels(creators);
}

void registerBuiltinControlTypes()
{
    Controls::registerLightingControlTypes();
    Controls::registerClimateControlTypes();
}

} // namespace Quor::Ferlo::Engine
