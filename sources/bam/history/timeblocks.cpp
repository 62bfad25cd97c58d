#include "bam/history/timeblocks.h"

#include <QDebug>

#include <memory>

namespace Quor::Ferlo::Bam {

ChartRecords::~ChartRecords() = default;

void reportWrongPayload(const QString &text)
{
    QMessageLogger(nullptr, 0, nullptr).warning() << text;
}

void TimeBlockData::fill(const QJsonObject &object)
{
    readJsonField(object, len, "len", true);
    readJsonField(object, num, "num", true);
    readOptionalField(object, frst, "frst");
    readOptionalField(object, min, "min");
    readOptionalField(object, avg, "avg");
    readOptionalField(object, max, "max");
    readOptionalField(object, last, "last");
}

QJsonObject TimeBlockData::save() const
{
    QJsonObject object;
    writeField(object, len, "len");
    writeField(object, num, "num");
    writeOptionalField(object, frst, "frst");
    writeOptionalField(object, min, "min");
    writeOptionalField(object, avg, "avg");
    writeOptionalField(object, max, "max");
    writeOptionalField(object, last, "last");
    return object;
}

void TimeBlock::fill(const QJsonObject &object)
{
    readJsonField(object, time, "time", true);
    const QString dataKey = QStringLiteral("data");
    if (!object.contains(dataKey))
        return;
    const QJsonValue value = object.value(dataKey);
    if (!value.isObject()) {
        reportWrongPayload(QStringLiteral("data is not object"));
        return;
    }
    auto blockData = std::make_unique<TimeBlockData>();
    blockData->fill(value.toObject());
    data = blockData.release();
}

QJsonObject TimeBlock::save() const
{
    QJsonObject object;
    writeField(object, time, "time");
    if (data)
        object.insert(QStringLiteral("data"), data->save());
    return object;
}

void TailBlock::fill(const QJsonObject &object)
{
    readJsonField(object, time, "time", true);
    readOptionalField(object, last, "last");
}

QJsonObject TailBlock::save() const
{
    QJsonObject object;
    writeField(object, time, "time");
    writeOptionalField(object, last, "last");
    return object;
}

void TimeBlocks::fill(const QJsonObject &object)
{
    if (hasJsonValue(object, "timeBlocks"))
        readJsonObjectList(timeBlocks, object, "timeBlocks");
    const QString tailKey = QStringLiteral("tailBlock");
    if (object.contains(tailKey)) {
        auto tail = std::make_unique<TailBlock>();
        tail->fill(object.value(tailKey).toObject());
        tailBlock = tail.release();
    }
}

QJsonObject TimeBlocks::save() const
{
    QJsonObject object;
    writeJsonObjectList(timeBlocks, object, "timeBlocks", timeBlocks.size());
    if (tailBlock)
        object.insert(QStringLiteral("tailBlock"), tailBlock->save());
    return object;
}

} // namespace Quor::Ferlo::Bam
