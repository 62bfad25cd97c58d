/*
 * Reads the two endpoint enums from JSON through one shared converter, each giving its type name
 * and fallback value.
 */
#include "bam/neskinfo/neskenums.h"

namespace Quor::Ferlo {

template<>
Service::Enum fromJsonValue<Service::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "Service::Enum", Service::kiro3);
}

template<>
Protocol::Enum fromJsonValue<Protocol::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "Protocol::Enum", Protocol::tcp);
}

} // namespace Quor::Ferlo
