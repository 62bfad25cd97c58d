/*
 * Defines the key tables for the fields that engineries and the climate subginery add to their
 * descriptors; AttributesTemplate::fill reads them after the descriptors' keys. Records without a
 * table here, such as BasicLightAttributes, use the template's empty ownFields. A class that gains
 * its first own field must declare ownFields and get a table here, or the field is never read.
 */
#include "bam/attributes/engineryattributes.h"

namespace Quor::Ferlo::Bam {

// DynamicLight mixes in no descriptor, so this key is all that its fill reads; "power", required
// by the other light records, is not asked for.
FERLO_FIELD_TABLE(DynamicLightAttributes, recordList(&C::scenarios, "scenarios"))

FERLO_FIELD_TABLE(ClimateAttributes, requiredNested(&C::fan, "fan"), requiredNested(&C::heatedFloor, "heatedFloor"),
                  requiredNested(&C::temperatureSensor, "temperatureSensor"),
                  requiredNested(&C::thermoregulator, "thermoregulator"))

FERLO_FIELD_TABLE(PanelAttributes, optional(&C::type, "type"), optional(&C::serial, "serial"), nested(&C::sip, "sip"))

FERLO_FIELD_TABLE(DoorPhoneAttributes, nested(&C::sip, "sip"), nested(&C::video, "video"))

FERLO_FIELD_TABLE(VentilationUnitAttributes, valueList(&C::engineries, "engineries"))

FERLO_FIELD_TABLE(CoworkingResourceAttributes, required(&C::displayName, "displayName"))

FERLO_FIELD_TABLE(PortalAttributes, optionalValue(&C::locationID, "locationID"))

FERLO_FIELD_TABLE(ButtonAttributes, nested(&C::on, "on"), nested(&C::off, "off"),
                  optionalValue(&C::confirmable, "confirmable"))

FERLO_FIELD_TABLE(SelectorAttributes, recordList(&C::modes, "modes"), optionalValue(&C::confirmable, "confirmable"))

FERLO_FIELD_TABLE(IndicatorAttributes, recordList(&C::metrics, "metrics"), recordList(&C::alarms, "alarms"))

FERLO_FIELD_TABLE(RegulatorAttributes, optionalValue(&C::min, "min"), optionalValue(&C::max, "max"),
                  optionalValue(&C::step, "step"), optionalValue(&C::base, "base"),
                  optionalValue(&C::precision, "precision"), optionalValue(&C::confirmable, "confirmable"))

FERLO_FIELD_TABLE(EditorAttributes, recordList(&C::forms, "forms"))

} // namespace Quor::Ferlo::Bam
