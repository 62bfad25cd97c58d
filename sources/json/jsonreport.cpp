/*
 * Passes two fixed problem texts on to ReadReports and lets a Tally count the reports made since
 * its construction, as the difference of two counts.
 */
#include "json/jsonreport.h"

#include "app/readreports.h"

#include <QDebug>
#include <QString>

namespace Quor::Ferlo::JsonReport {

void invalidType(const char *typeName)
{
    ReadReports::report(QStringLiteral("invalid type of ") + QLatin1String(typeName));
}

void notExists()
{
    ReadReports::report(QStringLiteral("not exists"));
}

Tally::Tally() : m_start(ReadReports::count()) {}

int Tally::count() const
{
    return int(ReadReports::count() - m_start);
}

} // namespace Quor::Ferlo::JsonReport
