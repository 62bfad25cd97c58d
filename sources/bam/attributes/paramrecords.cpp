/*
 * Binds the keys of the metric, alarm and form parameters, mostly as shells that an absent key
 * leaves untouched.
 */
#include "bam/attributes/paramrecords.h"

namespace Quor::Ferlo::Bam {

// The key "template" is a C++ keyword, so its member has to be named differently.
FERLO_FIELD_TABLE(MetricParams, optional(&C::units, "units"), optional(&C::valueTemplate, "template"),
                  optionalValue(&C::loggable, "loggable"), optionalValue(&C::trendable, "trendable"),
                  optionalValue(&C::labelable, "labelable"))

FERLO_FIELD_TABLE(AlarmParams, optionalValue(&C::labelable, "labelable"),
                  optionalValue(&C::confirmable, "confirmable"), optionalValue(&C::level, "level"))

FERLO_FIELD_TABLE(FormParams, optionalValue(&C::loggable, "loggable"), optionalValue(&C::confirmable, "confirmable"))

} // namespace Quor::Ferlo::Bam
