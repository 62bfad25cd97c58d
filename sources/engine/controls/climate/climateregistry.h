#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of the room climate equipment (enginery types 18 to
// 21): temperature sensor, thermoregulator, fan and heated floor.
void registerClimateControls(MnemoControlCreators &creators);
// The temperature sensor's label.
void registerClimateLabels(MnemoLabelControlCreators &creators);
// The climate controls QML names (the thermoregulator's inspector page reads
// its set-point through ThermostatSetpoint).
void registerClimateControlTypes();

} // namespace Quor::Ferlo::Engine::Controls
