/*
 * Supplies the nominal power lookup, which falls back to 0 when a record's attributes hold no
 * PowerDesc.
 */
#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

uint nominalPowerOf(const Bam::Enginery &record)
{
    const auto *power = dynamic_cast<const Bam::PowerDesc *>(record.attributes().constData());
    return power ? power->power : 0;
}

} // namespace Quor::Ferlo::Logic::Entities
