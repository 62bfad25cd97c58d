/*
 * Reads an optional power value from a record's attributes, with 0 as the fallback, and reduces a
 * random number to a boolean.
 */
#include "logic/entities/accessors.h"

#include "bam/attributes/descriptors.h"
#include "bam/entity.h"
#include "system/conversions.h"

namespace Quor::Ferlo::Logic::Entities {

quint32 powerOf(const Bam::Entity &record)
{
    const auto *power = dynamic_cast<const Bam::PowerDesc *>(record.attributes().constData());
    return power ? power->power : 0;
}

bool randomOnOff()
{
    return System::randomValue() % 2 == 1;
}

} // namespace Quor::Ferlo::Logic::Entities
