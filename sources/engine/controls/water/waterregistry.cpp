/*
 * Enters the water controls and the water meter label in the creator tables the caller passes in;
 * each class needs its own add line here to be found through them.
 */
#include "engine/controls/water/waterregistry.h"

#include "engine/controls/water/waterlabelcontrol.h"
#include "engine/controls/water/watercontrols.h"
#include "engine/controls/water/watervalvecontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

namespace Quor::Ferlo::Engine::Controls {

void registerWaterControls(MnemoControlCreators &creators)
{
    creators.add<PoolControl>();
    creators.add<WaterMeterControl>();
    creators.add<WaterValveControl>();
}

void registerWaterLabels(MnemoLabelControlCreators &creators)
{
    creators.add<WaterLabelControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
