#pragma once

namespace Quor::Ferlo::Logic::Entities {

struct EntityCreators;

// The multiroom, heating, cooling, electricity and gas groups (client side
// only: the demo plays nothing for them).
void registerUtilityObjects(EntityCreators &creators);

} // namespace Quor::Ferlo::Logic::Entities
