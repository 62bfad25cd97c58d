#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
}

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of fire, intruder and leakage sensors.
void registerAlarmControls(MnemoControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
