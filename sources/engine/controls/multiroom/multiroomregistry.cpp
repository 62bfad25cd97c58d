/*
 * Adds the audio and video renderer controls to the creator table the caller passes, keeping no
 * state itself.
 */
#include "engine/controls/multiroom/multiroomregistry.h"

#include "engine/controls/multiroom/renderercontrols.h"
#include "engine/mnemo/mnemocontrolfactory.h"

namespace Quor::Ferlo::Engine::Controls {

void registerMultiroomControls(MnemoControlCreators &creators)
{
    creators.add<AudioRendererControl>();
    creators.add<VideoRendererControl>();
}

} // namespace Quor::Ferlo::Engine::Controls
