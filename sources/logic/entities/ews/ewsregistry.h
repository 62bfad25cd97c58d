#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct EntityCreators;

// The Exchange managers and mailbox resources, by the names the kind rules
// give. They have no gateway-side couples.
void registerEwsObjects(EntityCreators &creators);

} // namespace Quor::Ferlo::Logic::Entities
