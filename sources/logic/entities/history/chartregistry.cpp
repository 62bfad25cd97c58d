/*
 * Registers the chart assistant and reader with QML as types that scripts can name but not create,
 * and registers three metatypes so that QVariant and queued connections can carry them.
 */
#include "logic/entities/history/chartregistry.h"

#include "logic/entities/history/chartassistant.h"

#include <QtQml>

namespace Quor::Ferlo::Logic::Entities {

void registerChartQmlTypes()
{
    const char *uri = "Ferlo";
    qRegisterMetaType<Synchronizer::PendingSession::State>();
    qRegisterMetaType<ChartDSrcReader *>();
    qmlRegisterUncreatableType<ChartAssistant>(uri, 1, 0, "ChartAssistant", QString());
    qmlRegisterUncreatableType<ChartDSrcReader>(uri, 1, 0, "ChartDSrcReader",
                                                QStringLiteral("ChartDSrcReader uncreatable"));
    qRegisterMetaType<RawDBDataSource *>();
}

} // namespace Quor::Ferlo::Logic::Entities
