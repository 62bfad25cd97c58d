#include "json/jsonreport.h"

#include <QDebug>
#include <QString>

namespace Quor::Ferlo::JsonReport {

namespace {

thread_local quint64 reports = 0;

} // namespace

void invalidType(const char *typeName)
{
    ++reports;
    QMessageLogger(nullptr, 0, nullptr).critical() << (QStringLiteral("invalid type of ") + QLatin1String(typeName));
}

void notExists()
{
    ++reports;
    QMessageLogger(nullptr, 0, nullptr).critical() << QStringLiteral("not exists");
}

Tally::Tally() : m_start(reports) {}

int Tally::count() const
{
    return int(reports - m_start);
}

} // namespace Quor::Ferlo::JsonReport
