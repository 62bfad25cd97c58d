/*
 * Adds the coworking controls and the booking clock's label class to the creator tables the caller
 * passes in; a new coworking class must be added here to be in them.
 */
#include "engine/controls/coworking/coworkingregistry.h"

#include "engine/controls/coworking/coworkingcontrols.h"
#include "engine/controls/coworking/coworkinglabelcontrol.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/mnemo/mnemolabelcontrol.h"

namespace Quor::Ferlo::Engine::Controls {

void registerCoworkingControls(MnemoControlCreators &creators)
{
    creators.add<MeetingRoomControl>();
    creators.add<WorkplaceControl>();
}

void registerCoworkingLabels(MnemoLabelControlCreators &creators)
{
    creators.add<CoworkingLabelControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
