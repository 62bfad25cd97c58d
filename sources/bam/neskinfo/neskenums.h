#pragma once

#include "json/jsonconverters.h"

#include <QObject>

namespace Quor::Ferlo {

// What a Nesk server listens for on one endpoint.
class Service
{
    Q_GADGET
public:
    enum Enum : int { kiro3 = 0, kdp1 = 1 };
    Q_ENUM(Enum)
};

class Protocol
{
    Q_GADGET
public:
    enum Enum : int { tcp = 0, udp = 1 };
    Q_ENUM(Enum)
};

// A non-string gives kiro3.
template<> Service::Enum fromJsonValue<Service::Enum>(const QJsonValue &value);
// A non-string gives tcp.
template<> Protocol::Enum fromJsonValue<Protocol::Enum>(const QJsonValue &value);

} // namespace Quor::Ferlo
