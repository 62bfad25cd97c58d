/*
 * Turns JSON values into three of the kind enumerations through one shared helper. The conversions
 * differ just in the type name and in the fallback they pass: -1, 16 and Commercial (0).
 */
#include "bam/entitykinds.h"

namespace Quor::Ferlo {

using namespace Bam;

template<>
EngineryType::Enum fromJsonValue<EngineryType::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "EngineryType::Enum", EngineryType::Unknown);
}

template<>
SubgineryType::Enum fromJsonValue<SubgineryType::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "SubgineryType::Enum", SubgineryType::Unknown);
}

template<>
FirmwareType::Enum fromJsonValue<FirmwareType::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "FirmwareType::Enum", FirmwareType::Commercial);
}

} // namespace Quor::Ferlo
