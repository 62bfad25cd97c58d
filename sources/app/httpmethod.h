#pragma once

#include <QObject>

namespace Quor::Ferlo {

// Request methods as enumeration keys; the underscore keeps the keys valid
// identifiers, so a request method is looked up as "_" + method.
class HttpMethod
{
    Q_GADGET

public:
    enum Enum {
        _OPTIONS = 0,
        _GET = 1,
        _HEAD = 2,
        _POST = 3,
        _PUT = 4,
        _DELETE = 5,
        _TRACE = 6,
    };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo
