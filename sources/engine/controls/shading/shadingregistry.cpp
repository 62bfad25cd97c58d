/*
 * Fills two creator tables handed in by the caller: one with six scene control classes, the
 * underscored and the plain variant of blind, curtain and shutter, the other with the single label
 * class they share.
 */
#include "engine/controls/shading/shadingregistry.h"

#include "engine/controls/shading/shadingcontrols.h"
#include "engine/controls/shading/shadinglabelcontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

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

void registerShadingLabels(MnemoLabelControlCreators &creators)
{
    creators.add<ShadingLabelControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
