#pragma once

#include "json/jsonconverters.h"

#include <QObject>

// Enumerations of the user service's records.
namespace Quor::Ferlo::Auth {

// Where a project of the user service lives.
class ProjectType
{
    Q_GADGET
public:
    enum Enum : int { cloud = 0, tolvex = 1, custom = 2 };
    Q_ENUM(Enum)
};

// Who caused an item: a person or a service.
class SenderType
{
    Q_GADGET
public:
    enum Enum : int { User = 0, Service = 1 };
    Q_ENUM(Enum)
};

class AccessRights
{
    Q_GADGET
public:
    enum Enum : int { None = 0, LimitedDetails = 1, Reviewer = 2, Editor = 3 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Auth

namespace Quor::Ferlo {
// A non-string gives custom.
template<> Auth::ProjectType::Enum fromJsonValue<Auth::ProjectType::Enum>(const QJsonValue &value);
// A non-string gives User.
template<> Auth::SenderType::Enum fromJsonValue<Auth::SenderType::Enum>(const QJsonValue &value);
// A non-string gives None.
template<> Auth::AccessRights::Enum fromJsonValue<Auth::AccessRights::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
