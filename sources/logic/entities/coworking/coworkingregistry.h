#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct EntityCreators;

// The meeting rooms, workplaces and the coworking group, by the names the
// kind rules give.
void registerCoworkingObjects(EntityCreators &creators);
// Their QML types and the booking records'.
void registerCoworkingQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
