#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// Cameras, door phones, panels, scenarios and the handling group.
void registerMediaObjects(EntityCreators &creators);
// The scenario and handling couples (the others play nothing in the demo).
void registerMediaCouples(CoupleCreators &creators);
void registerMediaQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
