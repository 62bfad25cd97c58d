#include "engine/controls/coworking/coworkingregistry.h"

#include "engine/controls/coworking/coworkingcontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"

namespace Quor::Ferlo::Engine::Controls {

void registerCoworkingControls(MnemoControlCreators &creators)
{
    creators.add<MeetingRoomControl>();
    creators.add<WorkplaceControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
