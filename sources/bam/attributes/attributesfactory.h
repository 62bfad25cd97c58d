#pragma once

#include "bam/attributes/attributes.h"
#include "bam/entitykinds.h"

// The kind-to-record choice of the entities' createAttributes: a new, empty
// record of the class the kind selects (count 0, for the caller's holder), or
// null when the kind has no attribute record (Unknown, -1, included).
namespace Quor::Ferlo::Bam {

Attributes *createAttributes(ServerType::Enum type);
Attributes *createAttributes(ManagerType::Enum type);
Attributes *createAttributes(ProviderType::Enum type);
Attributes *createAttributes(EngineryType::Enum type);
Attributes *createAttributes(SubgineryType::Enum type);

} // namespace Quor::Ferlo::Bam
