#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The client-side lamp and sensor classes, by the names the kind rules give.
void registerLightingObjects(EntityCreators &creators);
// The gateway-side couples of the same kinds.
void registerLightingCouples(CoupleCreators &creators);
// Their QML types and the meta-types QML reads from them.
void registerLightingQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
