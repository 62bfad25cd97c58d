/*
 * Base defaults for gateway-side couples: starting does nothing, and the chart store comes from
 * childResource().
 */
#include "logic/entities/enginerycouple.h"

#include "logic/entities/loopback/loopbackresource.h"

namespace Quor::Ferlo::Logic::Entities {

void EngineryCouple::start()
{
}

EngLbkResource *EngineryCouple::chartResource()
{
    return childResource(this);
}

} // namespace Quor::Ferlo::Logic::Entities
