/*
 * Ties the members of provider records to the JSON keys they are read from, one table for each
 * record that has keys of its own. The tables hold no parsing code: the record templates fetch
 * them through ownFields() and walk them after the keys of the descriptor bases. The wrapper
 * around an entry tells how its key is treated: required, optional, or secret for the two Mercury
 * passwords, whose values must not be shown. Records built from descriptors alone, such as
 * HdlPanelAttributes, need no entry here.
 */
#include "bam/attributes/providerattributes.h"

namespace Quor::Ferlo::Bam {

// Just the record's own key belongs in its table. The channel key comes from Channel16Desc, which
// has its own table, so repeating it here would read it twice.
FERLO_FIELD_TABLE(TeletaskDevAttributes, required(&C::controller, "controller"))
FERLO_FIELD_TABLE(TeletaskObjAttributes, required(&C::number, "number"))

FERLO_FIELD_TABLE(EibRWPvdAttributes, required(&C::stateAddress, "stateAddress"),
                  required(&C::controlAddress, "controlAddress"))
FERLO_FIELD_TABLE(EibMotorAttributes, required(&C::positionState, "positionState"),
                  required(&C::positionControl, "positionControl"), required(&C::stopControl, "stopControl"))
FERLO_FIELD_TABLE(EibROPvdAttributes, required(&C::stateAddress, "stateAddress"))
FERLO_FIELD_TABLE(EibThermoCtrlAbbAttributes, required(&C::preset, "preset"),
                  required(&C::temperatureTarget, "temperatureTarget"),
                  required(&C::temperatureTargetHeating, "temperatureTargetHeating"),
                  required(&C::temperatureTargetCooling, "temperatureTargetCooling"))
FERLO_FIELD_TABLE(EibThermoCtrlIntAttributes, required(&C::fan, "fan"), required(&C::vane, "vane"),
                  required(&C::targetGet, "targetGet"), required(&C::targetSet, "targetSet"))
FERLO_FIELD_TABLE(EibThermoCtrlHdlMiracAttributes, required(&C::powerRead, "powerRead"),
                  required(&C::powerWrite, "powerWrite"), required(&C::modeRead, "modeRead"),
                  required(&C::modeWrite, "modeWrite"), required(&C::targetRead, "targetRead"),
                  required(&C::targetWrite, "targetWrite"), required(&C::fanRead, "fanRead"),
                  required(&C::fanWrite, "fanWrite"), required(&C::vaneHorizontalRead, "vaneHorizontalRead"),
                  required(&C::vaneHorizontalWrite, "vaneHorizontalWrite"),
                  required(&C::vaneVerticalRead, "vaneVerticalRead"),
                  required(&C::vaneVerticalWrite, "vaneVerticalWrite"))

FERLO_FIELD_TABLE(CoolmasterPvdAttributes, optional(&C::uid, "uid"))
FERLO_FIELD_TABLE(DefaultDali2PvdAttributes, optionalValue(&C::instance, "instance"))

FERLO_FIELD_TABLE(MercuryPvdAttributes, required(&C::address, "address"), requiredSecret(&C::password1, "password1"),
                  requiredSecret(&C::password2, "password2"))
FERLO_FIELD_TABLE(ObrikGroupAttributes, required(&C::address, "address"))
FERLO_FIELD_TABLE(KnxMotorAttributes, required(&C::stop, "stop"))
FERLO_FIELD_TABLE(AnimeoRemoteAttributes, required(&C::oid, "oid"))

} // namespace Quor::Ferlo::Bam
