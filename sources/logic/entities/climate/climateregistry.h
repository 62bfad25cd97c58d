#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The client-side objects of the climate family (thermoregulators,
// temperature sensors, fans, heated floors, duct humidifiers), keyed by
// their class names.
void registerClimateObjects(EntityCreators &creators);
// The gateway-side couples of the same kinds.
void registerClimateCouples(CoupleCreators &creators);
// The family's types in the QML module "Ferlo" 1.0.
void registerClimateQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
