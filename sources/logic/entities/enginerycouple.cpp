#include "logic/entities/enginerycouple.h"

namespace Quor::Ferlo::Logic::Entities {

void EngineryCouple::start()
{
}

} // namespace Quor::Ferlo::Logic::Entities
