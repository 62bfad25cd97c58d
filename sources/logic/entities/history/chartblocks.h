#pragma once

#include "bam/history/timeblocks.h"
#include "json/isodatetime.h"
#include "json/jsonmembers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QSharedPointer>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {

// A read-only view of contiguous elements.
template<typename T>
class ChartSpan
{
public:
    ChartSpan() = default;
    ChartSpan(const T *data, int size) : m_data(data), m_size(size) {}

    const T *data() const { return m_data; }
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const T *begin() const { return m_data; }
    const T *end() const { return m_data + m_size; }
    const T &operator[](int i) const { return m_data[i]; }

private:
    const T *m_data = nullptr;
    int m_size = 0;
};

// The candles of one chart view: the blocks in contiguous columns (times in
// milliseconds since the epoch, lengths, sample counts, which fields each
// block has, one column per value field) and the open end of the series. A
// million blocks arrive in one scroll, so a block is a row of these columns,
// not an object of its own; a value column exists only once some block has
// the field.
class ChartBlocks
{
public:
    enum Field { Frst, Min, Avg, Max, Last, Baseline, FieldCount };
    // The flags of a block: a bit per field present, and whether it has data
    // at all (a block without samples may carry none).
    static constexpr quint8 bit(Field field) { return quint8(1u << field); }
    static constexpr quint8 HasData = quint8(1u << FieldCount);

    // One block, as it is appended.
    struct Block
    {
        qint64 time = 0;
        qint32 len = 0;
        qint32 num = 0;
        quint8 flags = 0;
        double values[FieldCount] = {};

        void set(Field field, double value)
        {
            values[field] = value;
            flags |= bit(field) | HasData;
        }
    };

    // The end of the requested range of an open series and the last known value.
    struct Tail
    {
        QDateTime time;
        quint8 flags = 0; // bit(Last), bit(Baseline)
        double last = 0;
        double baseline = 0;

        bool has(Field field) const { return flags & bit(field); }
    };

    int size() const { return int(m_times.size()); }
    bool isEmpty() const { return m_times.empty(); }

    ChartSpan<qint64> times() const { return span(m_times); }
    ChartSpan<quint8> flags() const { return span(m_flags); }
    ChartSpan<qint32> lens() const { return span(m_lens); }
    ChartSpan<qint32> nums() const { return span(m_nums); }
    // As long as times(), or empty while no block has the field; an entry
    // counts only where the block's flags have the field.
    ChartSpan<double> values(Field field) const { return span(m_values[field]); }

    qint64 time(int i) const { return m_times[size_t(i)]; }
    bool hasData(int i) const { return m_flags[size_t(i)] & HasData; }
    bool has(int i, Field field) const { return m_flags[size_t(i)] & bit(field); }
    double value(int i, Field field) const { return m_values[field][size_t(i)]; }

    // Appended as given, after the blocks there are.
    void append(const Block &block);
    void reserve(int count);
    // Sets a field of block i.
    void setValue(int i, Field field, double value);
    // Applies convert to every value of field that is present.
    template<typename Convert>
    void convert(Field field, Convert convert)
    {
        ++m_revision;
        std::vector<double> &values = m_values[field];
        const quint8 mask = bit(field);
        for (size_t i = 0; i < values.size(); ++i) {
            if (m_flags[i] & mask)
                values[i] = convert(values[i]);
        }
    }

    // Merges answer in: the blocks before the answer's first time stay, the
    // rest interleave by time, and an answer block replaces one of the same
    // time. An answer out of time order is sorted first, the last of its
    // blocks with the same time kept; the tail is left alone.
    void merge(const ChartBlocks &answer);

    const Tail *tail() const { return m_hasTail ? &m_tail : nullptr; }
    void setTail(const Tail &tail);

    // No blocks and no tail.
    void clear();
    // Grows with every change.
    quint64 revision() const { return m_revision; }

    // The same blocks as records, for callers that want them (each block an
    // object: not for the drawing path).
    QSharedPointer<Bam::TimeBlocks> toRecords() const;

private:
    template<typename T>
    static ChartSpan<T> span(const std::vector<T> &column)
    {
        return ChartSpan<T>(column.data(), int(column.size()));
    }
    // A copy sorted by time, one block per time (the last given).
    ChartBlocks inTimeOrder() const;
    // The value column of field, made as long as the blocks.
    std::vector<double> &column(Field field);

    std::vector<qint64> m_times;
    std::vector<qint32> m_lens;
    std::vector<qint32> m_nums;
    std::vector<quint8> m_flags;
    std::vector<double> m_values[FieldCount];
    Tail m_tail;
    bool m_hasTail = false;
    quint64 m_revision = 0;
};

// Reads candle answers into a chart's blocks, every time in UTC so the store
// compares and steps times without zone lookups. Blocks in the form
// controllers send ("time" text, "data" object) are read straight from the
// answer; anything else takes TimeBlock's own reader and its reports. A null
// entry and a block without a readable time are reported and dropped. The
// reports of an answer are logged as one line: the first few and a count.
class ChartAnswerReader
{
public:
    // Appends the answer's blocks to blocks, in answer order; a present
    // "tailBlock" sets the tail (read from an empty object when the value is
    // no object).
    void read(const QJsonObject &answer, ChartBlocks &blocks);
    // A time of the same store (a live value's, the clock's) in UTC.
    QDateTime toUtc(const QDateTime &time) { return m_zone.toUtc(time); }

private:
    void readAll(const QJsonObject &answer, ChartBlocks &blocks);
    bool readBlock(const QJsonObject &item, ChartBlocks::Block &block);
    void readRecord(const QJsonValue &item, ChartBlocks &blocks);

    LocalTimeConverter m_zone;
    // Kept from block to block: the blocks of an answer have the same
    // members, and the values are reset in place rather than made anew.
    JsonMemberShape m_blockShape;
    JsonMemberShape m_dataShape;
    QJsonObject m_item;
    QJsonObject m_data;
    QJsonValue m_members[2];
    QJsonValue m_fields[7];
};

// The sum of seconds × value of a step series over [from, to] (milliseconds
// since the epoch): each value holds from its time to the next entry's, in
// whole seconds; the last entry and entries without a value contribute
// nothing. Entries are in time order with distinct times.
struct ChartStep
{
    qint64 time;
    bool has;
    double value;
};
double stepIntegral(const std::vector<ChartStep> &series, qint64 from, qint64 to);
// Puts series in time order and keeps, of entries with the same time, the
// one that came last (as a map filled in order would).
void sortSteps(std::vector<ChartStep> &series);

} // namespace Quor::Ferlo::Logic::Entities
