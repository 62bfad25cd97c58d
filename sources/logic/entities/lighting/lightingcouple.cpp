#include "logic/entities/lighting/lightingcouple.h"

#include "logic/entities/entityoptions.h"
#include "system/conversions.h"

namespace Quor::Ferlo::Logic::Entities {

QVariant ILightingCouple::demoValue() const
{
    return QVariant(System::randomValue() % 2 == 1);
}

bool couplesUseItems()
{
    return EntityOptions::current().useJSONPacketsInDemo;
}

} // namespace Quor::Ferlo::Logic::Entities
