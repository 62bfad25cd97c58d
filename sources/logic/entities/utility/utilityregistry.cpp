/*
 * Fills the creator tables it is handed with the five utility group classes, each passed to
 * addSubginery() by type alone; no object is built here.
 */
#include "logic/entities/utility/utilityregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/utility/utilitygroups.h"

namespace Quor::Ferlo::Logic::Entities {

void registerUtilityObjects(EntityCreators &creators)
{
    creators.addSubginery<MultiroomObject>();
    creators.addSubginery<HeatingObject>();
    creators.addSubginery<CoolingObject>();
    creators.addSubginery<ElectricityObject>();
    creators.addSubginery<GasObject>();
}

} // namespace Quor::Ferlo::Logic::Entities
