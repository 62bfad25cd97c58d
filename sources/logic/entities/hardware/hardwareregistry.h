#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The client-side DALI lines, their gear, combined sensors and DALI-2
// instance objects, by the names the kind rules give.
void registerHardwareObjects(EntityCreators &creators);
// The gateway-side couples of the same kinds.
void registerHardwareCouples(CoupleCreators &creators);

} // namespace Quor::Ferlo::Logic::Entities
