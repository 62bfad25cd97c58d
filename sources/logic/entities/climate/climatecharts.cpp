/*
 * Hands a chart the session of its owner, and passes chart replies that arrive as text, parsed as
 * JSON, on to the routes of the assistant they belong to, together with their time.
 */
#include "logic/entities/climate/climatecharts.h"

#include "bam/history/chartdata.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/pendingsession.h"
#include "system/conversions.h"

namespace Quor::Ferlo::Logic::Entities {

void bindToSession(ChartAssistant &chart, EquipmentShell &owner)
{
    chart.bind(dynamic_cast<Synchronizer::PendingSession *>(owner.session()));
}

void emitLegacyChartReply(const ChartAssistantStorage &charts, const QString &text, const QDateTime &time)
{
    const ChartAssistant *chart = charts.find(QString());
    if (!chart)
        return;
    Bam::emitChartHistory(System::jsonObjectFromString(text), time, chart->routes());
}

} // namespace Quor::Ferlo::Logic::Entities
