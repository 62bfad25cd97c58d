#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of the air installation (enginery types 38 to 63):
// the ventilation unit, its parts and its pipes.
void registerAirControls(MnemoControlCreators &creators);
// The labels of the unit and of its parts.
void registerAirLabels(MnemoLabelControlCreators &creators);
// The air controls QML names (the unit's bar holds its control).
void registerAirControlTypes();

} // namespace Quor::Ferlo::Engine::Controls
