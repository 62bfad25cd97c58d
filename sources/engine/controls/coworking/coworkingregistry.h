#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
}

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of meeting rooms and workplaces (enginery types 36, 37).
void registerCoworkingControls(MnemoControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
