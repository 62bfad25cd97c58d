/*
 * Ties the descriptors' fields to their JSON keys, in the order they are read. The wrapper around
 * a field sets the rule for its key: optionalValue goes with Shell fields, which can stay null, so
 * an absent "hideLabel" differs from false. requiredSecret keeps the password masked where a
 * record is described for logs. Order counts in DaliBindDesc: binding comes before group and
 * device because their conditions test it, so the binding Group makes "group" required and leaves
 * "device" optional.
 */
#include "bam/attributes/descriptors.h"

namespace Quor::Ferlo::Bam {

// C is the class named first in the macro. The member's type sets the range, not the table: port
// is a quint16 and holds up to 65535, while Channel8Desc and Channel16Desc read the same key
// "channel" into 8 and 16 bits. Check for shared keys before mixing descriptors in one record:
// "power" is a number in PowerDesc but text in EibThermoCtrlDesc.
FERLO_FIELD_TABLE(IPDesc, required(&C::ip, "ip"), required(&C::port, "port"))
FERLO_FIELD_TABLE(LocalIPDesc, optionalValue(&C::localIP, "localIP"))
FERLO_FIELD_TABLE(LoginDesc, required(&C::login, "login"), requiredSecret(&C::password, "password"))
FERLO_FIELD_TABLE(PollRateDesc, required(&C::pollRate, "pollRate"))
FERLO_FIELD_TABLE(SubnetDesc, required(&C::subnet, "subnet"), required(&C::device, "device"))
FERLO_FIELD_TABLE(AreaDesc, required(&C::area, "area"))
FERLO_FIELD_TABLE(SceneDesc, required(&C::scene, "scene"))
FERLO_FIELD_TABLE(SequenceDesc, required(&C::sequence, "sequence"))
FERLO_FIELD_TABLE(Channel8Desc, required(&C::channel, "channel"))
FERLO_FIELD_TABLE(Channel16Desc, required(&C::channel, "channel"))
FERLO_FIELD_TABLE(id16Desc, required(&C::id, "id"))
FERLO_FIELD_TABLE(NodeDesc, required(&C::node, "node"), required(&C::instance, "instance"))
FERLO_FIELD_TABLE(Eui64Desc, required(&C::devEui, "devEui"))
FERLO_FIELD_TABLE(KnxStateDesc, required(&C::state, "state"))
FERLO_FIELD_TABLE(KnxControlDesc, required(&C::control, "control"))
FERLO_FIELD_TABLE(EibThermoCtrlDesc, required(&C::power, "power"), required(&C::mode, "mode"))
FERLO_FIELD_TABLE(IndicatorDesc, optional(&C::indicator, "indicator"))
FERLO_FIELD_TABLE(AlarmDesc, optional(&C::alarmType, "alarmType"))

// An unknown binding (-1) makes both numbers optional.
FERLO_FIELD_TABLE(DaliBindDesc, optional(&C::binding, "binding"),
                  requiredWhen(&C::group, "group", [](const C &d) { return d.binding == BusBinding::Group; }),
                  requiredWhen(&C::device, "device", [](const C &d) { return d.binding == BusBinding::Device; }))

FERLO_FIELD_TABLE(PowerDesc, required(&C::power, "power"))
FERLO_FIELD_TABLE(BrightnessLimitsDesc, required(&C::lowerLimit, "lowerLimit"), required(&C::upperLimit, "upperLimit"),
                  required(&C::positionCount, "positionCount"))
FERLO_FIELD_TABLE(ColorLimitsDesc, required(&C::warmestColor, "warmestColor"),
                  required(&C::coolestColor, "coolestColor"))
FERLO_FIELD_TABLE(IconDesc, required(&C::title, "title"), required(&C::icon, "icon"))
FERLO_FIELD_TABLE(CloseDirectionDesc, required(&C::direction, "direction"))
FERLO_FIELD_TABLE(VStreamSourceDesc, required(&C::codec, "codec"), required(&C::player, "player"))
FERLO_FIELD_TABLE(PresenceDesc, required(&C::presence, "presence"))
FERLO_FIELD_TABLE(ThermoControlDesc, nested(&C::target, "target"), flagSet(&C::presets, "presets"),
                  flagSet(&C::modes, "modes"), flagSet(&C::fanSpeedModes, "fanSpeedModes"),
                  flagSet(&C::louverModes, "louverModes"))
FERLO_FIELD_TABLE(GenericDesc, optionalValue(&C::subgineryType, "subgineryType"), optional(&C::title, "title"),
                  optionalValue(&C::hideLabel, "hideLabel"), recordList(&C::surfaces, "surfaces"))
FERLO_FIELD_TABLE(GenericBaseParamsDesc, optional(&C::title, "title"), optional(&C::color, "color"))
FERLO_FIELD_TABLE(GenericIdxParamsDesc, required(&C::name, "name"), optionalValue(&C::index, "index"))

} // namespace Quor::Ferlo::Bam
