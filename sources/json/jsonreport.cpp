#include "json/jsonreport.h"

#include <QDebug>
#include <QString>

namespace Quor::Ferlo::JsonReport {

void invalidType(const char *typeName)
{
    QMessageLogger(nullptr, 0, nullptr).critical() << (QStringLiteral("invalid type of ") + QLatin1String(typeName));
}

void notExists()
{
    QMessageLogger(nullptr, 0, nullptr).critical() << QStringLiteral("not exists");
}

} // namespace Quor::Ferlo::JsonReport
