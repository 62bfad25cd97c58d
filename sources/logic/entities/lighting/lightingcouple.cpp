/*
 * Supplies the default random start value of lamp couples and the live lookup of the
 * items-or-variables setting.
 */
#include "logic/entities/lighting/lightingcouple.h"

#include "logic/entities/accessors.h"
#include "logic/entities/entityoptions.h"

namespace Quor::Ferlo::Logic::Entities {

QVariant ILightingCouple::demoValue() const
{
    return QVariant(randomOnOff());
}

bool couplesUseItems()
{
    return EntityOptions::current().useJSONPacketsInDemo;
}

} // namespace Quor::Ferlo::Logic::Entities
