#pragma once

#include "bam/history/chartrecords.h"
#include "bam/history/historyfields.h"
#include "bam/recordoptions.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QJsonValue>
#include <QPair>
#include <QString>
#include <QUuid>

class QObject;

// A chart of an enginery's values over time: the request a chart assistant
// sends in a run item, and the answer that comes back.
namespace Quor::Ferlo::Bam {

class ChartRequest : public JsonItem, public JsonObject<ChartRequest>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    Algorithm::Enum algorithm = Algorithm::candles; // "algorithm", required
    QDateTime startTime;                            // "startTime", required
    QDateTime endTime;                              // "endTime", required
    OptionalField<quint32> count;                   // "count": base intervals of the range
    OptionalField<bool> isOpen;                     // "isOpen": answer with a tail block
    OptionalField<QUuid> key;                       // "key": repeated by the answer
};

// A chart answer. Its payload is a TimeBlocks for (candles, json) and a
// CVSString for (raw, cvs); every other pair carries none. With keepJson the
// payload stays JSON (rawObject, rawValue) and no records are built.
class ChartData : public JsonItem, public JsonObject<ChartData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    const ChartRecords *data() const { return m_data.data(); }
    // The payload for writing: a shared payload is cloned first.
    ChartRecords *mutableData();
    // Takes a share of data (which may be null) and releases the old payload.
    void setData(ChartRecords *data);

    bool keepJson = false;
    QJsonObject rawObject;                          // the (candles, json) payload with keepJson
    QJsonValue rawValue;                            // the (raw, cvs) payload with keepJson
    Algorithm::Enum algorithm = Algorithm::candles; // "algorithm", required
    Encoding::Enum encoding = Encoding::json;       // "encoding", required
    OptionalField<QUuid> key;                       // "key": the request answered

private:
    QExplicitlySharedDataPointer<ChartRecords> m_data; // "data"
};

// Asks for a chart; implemented by the chart assistant.
class IChartRequester
{
public:
    virtual void requestChart(const ChartRequest &request) = 0;
    virtual ~IChartRequester();
};

// The relays of one chart view, by (algorithm key, encoding key):
// ("candles", "json") a relay with the signal
// updateHistory(QJsonObject, QDateTime, QUuid), ("raw", "cvs") one with
// updateHistory(QJsonValue, QDateTime, QUuid).
using ChartRelays = QHash<QPair<QString, QString>, QObject *>;

// Hands a chart answer to the relay of its pair: the payload as JSON, the
// answer's time stamp and its key (the null UUID when it has none). Other
// pairs, and pairs without a relay, emit nothing.
void emitChartHistory(const QJsonObject &answer, const QDateTime &timestamp, const ChartRelays &relays);

} // namespace Quor::Ferlo::Bam

Q_DECLARE_INTERFACE(Quor::Ferlo::Bam::IChartRequester, "Bam::IChartRequester")
