#pragma once

#include "bam/history/chartrecords.h"
#include "bam/history/historyfields.h"
#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QDateTime>
#include <QSharedDataPointer>

// The candle-chart series: the statistics of the samples of consecutive time
// blocks, and the open end of the series.
namespace Quor::Ferlo::Bam {

// The samples of one block. A block without samples (num 0) only carries the
// previous value across a gap; it may cover several base intervals (len).
class TimeBlockData : public JsonItem, public JsonObject<TimeBlockData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    qint32 len = 0;              // "len", required: base intervals covered
    qint32 num = 0;              // "num", required: samples in the block
    OptionalField<qreal> frst;   // "frst": value at the start
    OptionalField<qreal> min;    // "min"
    OptionalField<qreal> avg;    // "avg"
    OptionalField<qreal> max;    // "max"
    OptionalField<qreal> last;   // "last": value at the end
    // The reference curve at this block, derived from avg by the client; never read or written.
    OptionalField<qreal> baseline;
};

class TimeBlock : public JsonItem, public JsonObject<TimeBlock>
{
public:
    // "data" that is no object is reported ("data is not object") and the
    // block keeps no new data.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    QDateTime time;                         // "time", required: start of the block
    QSharedDataPointer<TimeBlockData> data; // "data", optional
};

// The end of the requested range of an open series and the last known value.
class TailBlock : public JsonItem, public JsonObject<TailBlock>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    QDateTime time;             // "time", required
    OptionalField<qreal> last;  // "last"
    // The reference curve from last, derived by the client; never read or written.
    OptionalField<qreal> baseline;
};

class TimeBlocks : public JsonItem, public XChartRecords<TimeBlocks>
{
public:
    // Appends the blocks of "timeBlocks" (absent or null: none); a present
    // "tailBlock" always gives a new tail block, read from an empty object
    // when the value is no object.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    JsonRecordList<TimeBlock> timeBlocks;  // "timeBlocks", in time order
    QSharedDataPointer<TailBlock> tailBlock; // "tailBlock"
};

} // namespace Quor::Ferlo::Bam
