/*
 * Looks up a source type's name through Qt's meta-enum, and resets a gateway start record to a
 * state isValid() rejects.
 */
#include "synchronizer/startupprms.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Synchronizer {

QString ZlxSrcType::key(Enum type)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(type));
}

void ZlxStartupPrms::clear()
{
    type = ZlxSrcType::UNKNOWN;
    location = QString();
    password = QString();
    useProxy = false;
    attempts = 1;
}

} // namespace Quor::Ferlo::Synchronizer
