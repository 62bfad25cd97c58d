/*
 * Binds the keys of the records that attributes and descriptors nest. SipBase carries the address,
 * so the SipTarget and SipSource tables add only their own keys. A set password is shown as
 * asterisks.
 */
#include "bam/attributes/nestedrecords.h"

namespace Quor::Ferlo::Bam {

// Given min 290 and max 300 without step, both are read, and step is reported as missing and
// becomes 0.
FERLO_FIELD_TABLE(ThermoTarget, required(&C::min, "min"), required(&C::max, "max"), required(&C::step, "step"))

FERLO_FIELD_TABLE(GenericSurface, required(&C::signature, "signature"), optionalValue(&C::fillColor, "fillColor"),
                  optionalValue(&C::edgeColor, "edgeColor"), optionalValue(&C::useLight, "useLight"),
                  optionalValue(&C::writeToDepth, "writeToDepth"))

FERLO_FIELD_TABLE(Scenario, required(&C::index, "index"), required(&C::number, "number"), optional(&C::name, "name"),
                  required(&C::color, "color"))

FERLO_FIELD_TABLE(DtmfCommand, optional(&C::tag, "tag"), optional(&C::value, "value"))

FERLO_FIELD_TABLE(SipBase, optional(&C::address, "address"))

FERLO_FIELD_TABLE(SipTarget, optionalSecret(&C::password, "password"))

FERLO_FIELD_TABLE(SipSource, recordList(&C::dtmfCommands, "dtmfCommands"))

FERLO_FIELD_TABLE(Video, optional(&C::source, "source"), optionalValue(&C::id, "id"))

} // namespace Quor::Ferlo::Bam
