/*
 * Reads and writes the payload of candle charts: a list of time blocks, each with optional block
 * data, and an optional tail block. TimeBlocks::fill passes the JSON down to TimeBlock,
 * TimeBlockData and TailBlock, and save collects it again in the same shape. The base class
 * destructor of the chart payloads and reportWrongPayload, which the chart and journal readers
 * call as well, are also defined here.
 */
#include "bam/history/timeblocks.h"

#include "app/readreports.h"
#include "json/jsonmember.h"
#include "json/jsonmembers.h"

#include <QDebug>
#include <QJsonArray>

#include <memory>

namespace Quor::Ferlo::Bam {

// Virtual, because ChartData deletes its payload through this base.
ChartRecords::~ChartRecords() = default;

void reportWrongPayload(const QString &text)
{
    ReadReports::report(text, QtWarningMsg);
}

namespace {

// A chart answer holds a block data object per candle: its members are read in
// one pass, in byte order of the keys.
enum BlockDataMember { AvgMember, FrstMember, LastMember, LenMember, MaxMember, MinMember, NumMember, BlockDataMembers };
// The enumerators index this table, so both must keep the same order, and that order must be the
// byte order of the keys: "last" precedes "len" because a sorts before e. A new key goes into both
// at its sorted place.
const QLatin1String blockDataKeys[BlockDataMembers] = {QLatin1String("avg"), QLatin1String("frst"),
                                                       QLatin1String("last"), QLatin1String("len"),
                                                       QLatin1String("max"), QLatin1String("min"),
                                                       QLatin1String("num")};

// The counterpart of readOptionalField for a member already fetched: undefined stands for an
// absent key and leaves the field alone.
void readOptionalMember(const QJsonValue &member, OptionalField<qreal> &field)
{
    if (!member.isUndefined())
        field = new QValueShell<qreal>(fromJsonValue<qreal>(member));
}

} // namespace

void TimeBlockData::fill(const QJsonObject &object)
{
    QJsonValue members[BlockDataMembers];
    // If one-pass reading is off or does not succeed, the loop looks up each key by itself. It
    // overwrites the whole array, so nothing from a failed pass remains.
    if (!jsonOnePassReading() || !jsonMembersInOrder(object, blockDataKeys, BlockDataMembers, members)) {
        for (int i = 0; i < BlockDataMembers; ++i)
            members[i] = jsonMember(object, blockDataKeys[i]);
    }
    // From here the order is free, as members are addressed by enumerator.
    readJsonMember(members[LenMember], len, true);
    readJsonMember(members[NumMember], num, true);
    readOptionalMember(members[FrstMember], frst);
    readOptionalMember(members[MinMember], min);
    readOptionalMember(members[AvgMember], avg);
    readOptionalMember(members[MaxMember], max);
    readOptionalMember(members[LastMember], last);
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
    // A block may come without data; what an earlier fill stored is then kept.
    if (!object.contains(dataKey))
        return;
    const QJsonValue value = object.value(dataKey);
    if (!value.isObject()) {
        reportWrongPayload(QStringLiteral("data is not object"));
        return;
    }
    auto blockData = std::make_unique<TimeBlockData>();
    blockData->fill(value.toObject());
    // Assigned only after a complete fill, so the previous data stays if reading throws.
    data = blockData.release();
}

QJsonObject TimeBlock::save() const
{
    QJsonObject object;
    writeField(object, time, "time");
    // Without data just the time is written, which fill accepts again.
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
        // toObject turns a value of another kind, null included, into an empty object, so
        // TailBlock::fill then finds no members.
        tail->fill(object.value(tailKey).toObject());
        tailBlock = tail.release();
    }
}

QJsonObject TimeBlocks::save() const
{
    QJsonObject object;
    writeJsonObjectList(timeBlocks, object, "timeBlocks", timeBlocks.size());
    // An unset tail block gives no key, so reading the result back leaves it unset too.
    if (tailBlock)
        object.insert(QStringLiteral("tailBlock"), tailBlock->save());
    return object;
}

} // namespace Quor::Ferlo::Bam
