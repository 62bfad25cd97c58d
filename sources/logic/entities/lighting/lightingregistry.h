#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct EntityCreators;

// The client-side lamp and sensor classes, by the names the kind rules give.
void registerLightingObjects(EntityCreators &creators);
// Their QML types and the meta-types QML reads from them.
void registerLightingQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
