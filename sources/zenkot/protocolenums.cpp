/*
 * Converts JSON values to the protocol enumerations. Each fromJsonValue specialization is stamped
 * out by one macro and only forwards to a shared template, which looks up strings as keys and
 * reports other kinds before falling back.
 */
#include "zenkot/protocolenums.h"

namespace Quor::Ferlo {

namespace {

using namespace Zenkot;

// What a value of the wrong kind gives: the first key, except for the two
// DALI settings whose fallback is their last (fastest rate, constant mode).
template<typename E>
E wrongKindFallback()
{
    // Valid because each enumeration converted below names a key with value 0, such as Auto for
    // OperationMode.
    return E(0);
}
// Both specializations must precede the converters below, whose instantiation would otherwise use
// the general template first.
template<> FadeRate::Enum wrongKindFallback<FadeRate::Enum>() { return FadeRate::fr3580; }
template<> CLMode::Enum wrongKindFallback<CLMode::Enum>() { return CLMode::Constant; }

template<typename E>
E protocolEnumFromJson(const QJsonValue &value, const char *typeName)
{
    // "10Hz" for CLTuningSpeed is looked up as "ts10Hz" and gives 0. An unknown string gives -1,
    // not the fallback, so callers can receive a value no key has.
    if (value.isString())
        return enumKeyToValue<E>(enumKeyPrefix<E>() + value.toString());
    // Numbers, null and undefined all end here: 2 for OperationMode gives Auto, not Summer.
    JsonReport::invalidType(typeName);
    return wrongKindFallback<E>();
}

} // namespace

#define FERLO_PROTOCOL_CONVERTER(Type)                                                                          \
    template<>                                                                                                  \
    Type::Enum fromJsonValue<Type::Enum>(const QJsonValue &value)                                               \
    {                                                                                                           \
        return protocolEnumFromJson<Type::Enum>(value, #Type "::Enum");                                         \
    }

// Keep this list equal to the one in the header; a converter declared there but not defined here
// fails at link time once used.
FERLO_PROTOCOL_CONVERTER(OperationMode)
FERLO_PROTOCOL_CONVERTER(ThermalMode)
FERLO_PROTOCOL_CONVERTER(FanSpeed)
FERLO_PROTOCOL_CONVERTER(RunStatus)
FERLO_PROTOCOL_CONVERTER(WAHStatus)
FERLO_PROTOCOL_CONVERTER(WACStatus)
FERLO_PROTOCOL_CONVERTER(MotionFlapCommand)
FERLO_PROTOCOL_CONVERTER(MotionFlapState)
FERLO_PROTOCOL_CONVERTER(MotionShadingCommand)
FERLO_PROTOCOL_CONVERTER(MotionShadingState)
FERLO_PROTOCOL_CONVERTER(RotationShadingCommand)
FERLO_PROTOCOL_CONVERTER(RotationShadingState)
FERLO_PROTOCOL_CONVERTER(TuningType)
FERLO_PROTOCOL_CONVERTER(OccupancyAction)
FERLO_PROTOCOL_CONVERTER(VacancyAction)
FERLO_PROTOCOL_CONVERTER(Profiles)
FERLO_PROTOCOL_CONVERTER(EmergencyMode)
FERLO_PROTOCOL_CONVERTER(ELMode)
FERLO_PROTOCOL_CONVERTER(FadeTime)
FERLO_PROTOCOL_CONVERTER(FadeRate)
FERLO_PROTOCOL_CONVERTER(DMCurve)
FERLO_PROTOCOL_CONVERTER(CLMode)
FERLO_PROTOCOL_CONVERTER(CLTuningSpeed)
FERLO_PROTOCOL_CONVERTER(CPDelay)
FERLO_PROTOCOL_CONVERTER(PBEvent)
FERLO_PROTOCOL_CONVERTER(EventScheme)
FERLO_PROTOCOL_CONVERTER(AlertStatus)
FERLO_PROTOCOL_CONVERTER(AlertCommand)

#undef FERLO_PROTOCOL_CONVERTER

} // namespace Quor::Ferlo
