#pragma once

#include "bam/entitykinds.h"

namespace Quor::Ferlo::Logic::Entities {

// The freezing-threat class of a recuperator kind (plate, rotor, coolant,
// bypass); 0 for any other kind.
int recuperatorFreezingClass(Bam::EngineryType::Enum type);

// 0 for the inflow kind, 1 for the outflow kind, -1 for anything else.
int flowKindOf(Bam::EngineryType::Enum type, Bam::EngineryType::Enum inflow, Bam::EngineryType::Enum outflow);

} // namespace Quor::Ferlo::Logic::Entities
