/*
 * Reads the user service's enumerations from JSON, each passing enumFromJsonValue its own fallback
 * for a non-string; for rights that is None, so a malformed value grants nothing.
 */
#include "bam/auth/authenums.h"

namespace Quor::Ferlo {

using namespace Auth;

template<>
ProjectType::Enum fromJsonValue<ProjectType::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "ProjectType::Enum", ProjectType::custom);
}

template<>
SenderType::Enum fromJsonValue<SenderType::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "SenderType::Enum", SenderType::User);
}

template<>
AccessRights::Enum fromJsonValue<AccessRights::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "AccessRights::Enum", AccessRights::None);
}

} // namespace Quor::Ferlo
