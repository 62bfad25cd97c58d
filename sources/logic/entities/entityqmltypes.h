#pragma once

namespace Quor::Ferlo::Logic::Entities {

// Registers the entity bases in the QML module "Ferlo" 1.0, all uncreatable
// (QML reads the objects the model hands out), and the enumerations their
// properties and invokables carry.
void registerEntityQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
