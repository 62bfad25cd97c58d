#pragma once

#include "logic/entities/history/chartassistant.h"
#include "logic/entities/history/chartdsrcreader.h"
#include "zenkot/units/storedchannel.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Quor::Ferlo::Logic::Entities {

// Binds chart to the owner's session when that is a session (null otherwise).
void bindToSession(ChartAssistant &chart, EquipmentShell &owner);

// The chart assistant of a climate or air value: a DS reader with the
// description, a raw source, bound to the owner's session when it is one.
// variableIndex < 0: requests always travel as items to unitClass.
template<typename DS>
ChartAssistant *makeClimateChart(QObject *parent, EquipmentShell *owner, int variableIndex, int unitClass,
                                 const ChartDSrcReader::Description &description)
{
    auto *chart = new ChartAssistantTmpl<DS>(parent, owner, variableIndex, unitClass, QString());
    chart->setChartSource(new DS(chart, description));
    chart->setRawSource(new RawDBDataSource(chart));
    bindToSession(*chart, *owner);
    return chart;
}

// Passes every stored value of unit on to the live point of the charts
// kept under the empty name; T is the type the value travels as.
template<typename T, typename U>
void followChartValue(QObject *context, U &unit, ChartAssistantStorage &charts)
{
    QObject::connect(
        &unit, &IStoredChannel::permanent, context,
        [&unit, &charts](bool, const QDateTime &time) {
            const IStoredValueBase *stored = unit.storedValue();
            charts.updateCurrent(QVariant::fromValue<T>(T(unit.stored().value)), stored->isValid(), time,
                                 stored->isEmpty(), QString());
        },
        Qt::DirectConnection);
}

// A chart reply that arrived as a legacy variable: text that is not a JSON
// object gives an empty object; without an assistant under the empty name
// the reply is dropped.
void emitLegacyChartReply(const ChartAssistantStorage &charts, const QString &text, const QDateTime &time);

} // namespace Quor::Ferlo::Logic::Entities
