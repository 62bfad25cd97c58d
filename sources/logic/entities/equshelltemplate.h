#pragma once

#include "logic/entities/equipmentshell.h"
#include "logic/entities/recordshell.h"

namespace Quor::Ferlo::Logic::Entities {

// Equipment bound to its record (Bam::Enginery or Bam::Subginery): entity
// type 8 or 16, the record's display name as entity name.
template<typename R>
class EquShellTemplate : public RecordShellTemplate<EquipmentShell, R>
{
public:
    using RecordShellTemplate<EquipmentShell, R>::RecordShellTemplate;
};

} // namespace Quor::Ferlo::Logic::Entities
