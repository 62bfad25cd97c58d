/*
 * Lists the own fields of the server and manager records, which readFields and showFields walk in
 * the order given. Each table is built once, on the first ownFields() call, and shared by all
 * records of its class, so the specs must hold no state of a single record.
 */
#include "bam/attributes/managerattributes.h"

namespace Quor::Ferlo::Bam {

// An absent tickRate leaves its shell null, so "not given" stays distinct from 0. A null or
// mistyped value still makes a shell, holding the converter's fallback.
FERLO_FIELD_TABLE(NeskSrvAttributes, optional(&C::serial, "serial"), optionalValue(&C::tickRate, "tickRate"),
                  optionalValue(&C::failureOffset, "failureOffset"))

FERLO_FIELD_TABLE(EibMgrAttributes, optionalValue(&C::localControlPort, "localControlPort"),
                  optionalValue(&C::localDataPort, "localDataPort"))

FERLO_FIELD_TABLE(HdlOrTisMgrAttributes, required(&C::localPort, "localPort"))

FERLO_FIELD_TABLE(Rubezh08MgrAttributes, required(&C::serial, "serial"))

FERLO_FIELD_TABLE(MqttMgrAttributes, required(&C::bus, "bus"))

FERLO_FIELD_TABLE(VantoroMgrAttributes, optionalValue(&C::slave, "slave"))

FERLO_FIELD_TABLE(OstrelDaliMgrAttributes, required(&C::deviceClass, "class"), required(&C::module, "module"),
                  required(&C::channel, "channel"), required(&C::interfaceName, "interface"))

FERLO_FIELD_TABLE(ObrikMgrAttributes, required(&C::ssl, "ssl"), required(&C::upLink, "upLink"),
                  required(&C::downLink, "downLink"), required(&C::latitude, "latitude"),
                  required(&C::longitude, "longitude"), required(&C::altitude, "altitude"),
                  required(&C::broadcast, "broadcast"))

FERLO_FIELD_TABLE(GorvilMgrAttributes, required(&C::topic, "topic"), required(&C::client, "client"))

} // namespace Quor::Ferlo::Bam
