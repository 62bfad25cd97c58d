#pragma once

namespace Quor::Ferlo::Engine::Controls {

// The climate controls QML names (the thermoregulator's inspector page reads
// its set-point through ThermostatSetpoint).
void registerClimateControlTypes();

} // namespace Quor::Ferlo::Engine::Controls
