/*
 * Logs the missing-value warning with no file, line or function attached.
 */
#include "zenkot/nvaldata.h"

#include <QDebug>

namespace Quor::Ferlo::Zenkot {

void reportValueMissing()
{
    QMessageLogger(nullptr, 0, nullptr).warning() << QStringLiteral("value is missing");
}

} // namespace Quor::Ferlo::Zenkot
