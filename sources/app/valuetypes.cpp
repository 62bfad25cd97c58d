/*
 * Lets string-based queued signal connections, which look argument types up by name at run time,
 * carry these six types; registration must come before the first such connection.
 */
#include "app/valuetypes.h"

#include "app/datetimerange.h"
#include "app/genericsurface.h"
#include "app/rgbtypes.h"
#include "app/testinfo.h"

namespace Quor::Ferlo {

void registerValueTypes()
{
    qRegisterMetaType<QRGBBase>("QRGBBase");
    qRegisterMetaType<QRGBWhite>("QRGBWhite");
    qRegisterMetaType<QTestInfo>("QTestInfo");
    qRegisterMetaType<QTestResult::Enum>("QTestResult::Enum");
    qRegisterMetaType<QDateTimeRange>("QDateTimeRange");
    qRegisterMetaType<QGenericSurface>("QGenericSurface");
}

} // namespace Quor::Ferlo
