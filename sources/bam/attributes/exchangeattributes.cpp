/*
 * Binds the Exchange records' own JSON keys to their members, in reading order.
 */
#include "bam/attributes/exchangeattributes.h"

namespace Quor::Ferlo::Bam {

// Of these keys, distributionGroup alone may be absent without a report; a null there is still
// reported.
FERLO_FIELD_TABLE(EwsMgrAttributes, required(&C::domain, "domain"), required(&C::timeZoneIndex, "timeZoneIndex"),
                  optional(&C::distributionGroup, "distributionGroup"),
                  required(&C::daysToPasswordExpirationWarning, "daysToPasswordExpirationWarning"))

FERLO_FIELD_TABLE(EwsMailboxAttributes, required(&C::alias, "alias"))

} // namespace Quor::Ferlo::Bam
