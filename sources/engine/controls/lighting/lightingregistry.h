#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of the lamps, sensors and lighting areas (enginery
// types 0 to 9).
void registerLightingControls(MnemoControlCreators &creators);
// Their labels: lamps and emergency units, sensors, lighting areas.
void registerLightingLabels(MnemoLabelControlCreators &creators);
// The controls QML names (the area bar and the bars of RGB lamps and
// emergency units read them).
void registerLightingControlTypes();

} // namespace Quor::Ferlo::Engine::Controls
