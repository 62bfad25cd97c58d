#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct CoupleCreators;
struct EntityCreators;

// The client-side servers, the DALI, KNX and Obrik lines with their
// devices, by the names the kind rules give, and the mediators that read
// server properties and DALI bus states after a load.
void registerHardwareObjects(EntityCreators &creators);
// The gateway-side couples of the same kinds.
void registerHardwareCouples(CoupleCreators &creators);

} // namespace Quor::Ferlo::Logic::Entities
