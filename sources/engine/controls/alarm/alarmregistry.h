#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
}

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of fire, intruder and leakage sensors, doors,
// turnstiles, cameras and door phones.
void registerAlarmControls(MnemoControlCreators &creators);
// The alarm group side bar's guard object, for QML.
void registerAlarmControlTypes();

} // namespace Quor::Ferlo::Engine::Controls
