#include "engine/controls/shading/shadingregistry.h"

#include "engine/controls/shading/shadingcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"

namespace Quor::Ferlo::Engine::Controls {

void registerShadingControls(MnemoControlCreators &creators)
{
    creators.add<BlindControl_>();
    creators.add<CurtainControl_>();
    creators.add<ShutterControl_>();
    creators.add<BlindControl>();
    creators.add<CurtainControl>();
    creators.add<ShutterControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
