#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
}

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of audio and video renderers.
void registerMultiroomControls(MnemoControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
