#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of meeting rooms and workplaces (enginery types 36, 37).
void registerCoworkingControls(MnemoControlCreators &creators);
// The meeting room's booking clock.
void registerCoworkingLabels(MnemoLabelControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
