#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The client-side blinds, curtains and shutters of both generations, the
// shading group and the mechanics group, by the names the kind rules give.
void registerShadingObjects(EntityCreators &creators);
// The gateway-side couples of the same engineries and groups.
void registerShadingCouples(CoupleCreators &creators);
// Their QML types.
void registerShadingQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
