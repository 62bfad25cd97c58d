/*
 * Saves an explicit JSON null, so the key stays in the object.
 */
#include "zenkot/voiddata.h"

namespace Quor::Ferlo::Zenkot {

void VoidData::fill(const QJsonObject &) {}

QJsonObject VoidData::save() const
{
    return QJsonObject{{QStringLiteral("value"), QJsonValue()}};
}

} // namespace Quor::Ferlo::Zenkot
