#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of pools and water meters (enginery types 14 to 17)
// and of the air heaters' and coolers' water valves (52, 53).
void registerWaterControls(MnemoControlCreators &creators);
// The water meters' label.
void registerWaterLabels(MnemoLabelControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
