/*
 * Converts chart requests and answers between JSON and records, and forwards answers to the relays
 * of a chart view. In an answer the pair of algorithm and encoding picks the payload: isCandles
 * leads to TimeBlocks, isRaw to CVSString. fill and save both branch on keepJson, so the flag has
 * to be set before fill and left alone until save; otherwise save looks at members that fill did
 * not write. emitChartHistory takes the keepJson path, so no records are built for an answer that
 * is just passed on.
 */
#include "bam/history/chartdata.h"

#include "bam/history/cvsstring.h"
#include "bam/history/relays.h"
#include "bam/history/timeblocks.h"

#include <memory>

namespace Quor::Ferlo::Bam {

namespace {

bool isCandles(Algorithm::Enum algorithm, Encoding::Enum encoding)
{
    return algorithm == Algorithm::candles && encoding == Encoding::json;
}

bool isRaw(Algorithm::Enum algorithm, Encoding::Enum encoding)
{
    return algorithm == Algorithm::raw && encoding == Encoding::cvs;
}

} // namespace

void ChartRequest::fill(const QJsonObject &object)
{
    readJsonField(object, algorithm, "algorithm", true);
    readJsonField(object, startTime, "startTime", true);
    readJsonField(object, endTime, "endTime", true);
    readOptionalField(object, count, "count");
    readOptionalField(object, isOpen, "isOpen");
    readOptionalField(object, key, "key");
}

QJsonObject ChartRequest::save() const
{
    QJsonObject object;
    writeField(object, algorithm, "algorithm");
    writeField(object, startTime, "startTime");
    writeField(object, endTime, "endTime");
    writeOptionalField(object, count, "count");
    writeOptionalField(object, isOpen, "isOpen");
    writeOptionalField(object, key, "key");
    return object;
}

void ChartData::fill(const QJsonObject &object)
{
    // These two come before the payload, because the branches below choose by them.
    readJsonField(object, algorithm, "algorithm", true);
    readJsonField(object, encoding, "encoding", true);
    readOptionalField(object, key, "key");

    const QString dataKey = QStringLiteral("data");
    // Without the key, a payload from an earlier fill stays in place.
    if (!object.contains(dataKey))
        return;
    const QJsonValue value = object.value(dataKey);
    if (isCandles(algorithm, encoding)) {
        if (!value.isObject()) {
            reportWrongPayload(QStringLiteral("data is not object"));
            return;
        }
        if (keepJson) {
            rawObject = value.toObject();
            return;
        }
        // The unique_ptr frees the blocks should fill throw; after release the shared pointer in
        // setData owns them.
        auto blocks = std::make_unique<TimeBlocks>();
        blocks->fill(value.toObject());
        setData(blocks.release());
    } else if (isRaw(algorithm, encoding)) {
        if (!value.isString()) {
            reportWrongPayload(QStringLiteral("data is not string"));
            return;
        }
        if (keepJson) {
            rawValue = value;
            return;
        }
        auto text = std::make_unique<CVSString>();
        text->fill(value);
        setData(text.release());
    }
}

QJsonObject ChartData::save() const
{
    QJsonObject object;
    writeField(object, algorithm, "algorithm");
    writeField(object, encoding, "encoding");
    writeOptionalField(object, key, "key");
    const QString dataKey = QStringLiteral("data");
    if (isRaw(algorithm, encoding)) {
        // With keepJson the key is written even if no payload was read: as null here, as {} for
        // candles. Without it, a missing payload, or one whose class does not match the pair,
        // leaves the key out.
        if (keepJson)
            object.insert(dataKey, rawValue);
        else if (const auto *text = dynamic_cast<const CVSString *>(data()))
            object.insert(dataKey, text->save());
    } else if (isCandles(algorithm, encoding)) {
        if (keepJson)
            object.insert(dataKey, rawObject);
        else if (const auto *blocks = dynamic_cast<const TimeBlocks *>(data()))
            object.insert(dataKey, blocks->save());
    }
    return object;
}

ChartRecords *ChartData::mutableData()
{
    // An explicitly shared pointer does not detach by itself. At a count of 2 this object moves to
    // a clone and the other holder keeps the old payload at count 1; at a count of 1 the payload
    // is handed out as it is.
    if (m_data && m_data->ref.loadRelaxed() > 1)
        m_data = cloneRecord<ChartRecords>(m_data.constData());
    return m_data.data();
}

void ChartData::setData(ChartRecords *data)
{
    // Assigning the held payload again is a no-op.
    m_data = data;
}

IChartRequester::~IChartRequester() = default;

void emitChartHistory(const QJsonObject &answer, const QDateTime &timestamp, const ChartRelays &relays)
{
    ChartData chart;
    // Has to precede fill, which reads the flag to decide where the payload goes.
    chart.keepJson = true;
    chart.fill(answer);
    const QUuid key = chart.key ? chart.key->value : QUuid();
    const QPair<QString, QString> pair(enumValueToKey(chart.algorithm), enumValueToKey(chart.encoding));
    // value() gives a null pointer for a pair that is not in the hash.
    QObject *relay = relays.value(pair);
    if (!relay)
        return;
    if (isRaw(chart.algorithm, chart.encoding))
        emitHistory(relay, chart.rawValue, timestamp, key);
    else if (isCandles(chart.algorithm, chart.encoding))
        emitHistory(relay, chart.rawObject, timestamp, key);
}

} // namespace Quor::Ferlo::Bam
