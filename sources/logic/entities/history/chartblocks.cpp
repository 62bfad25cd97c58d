/*
 * Keeps chart blocks in parallel columns, fills them from JSON answers and sums step series over
 * time. ChartAnswerReader tries a direct path for each entry and falls back to the record reader;
 * both lead to append, which keeps arrival order. merge brings such blocks into a store that must
 * itself be sorted by time, since it searches the store by halving. The time, length, count and
 * flag columns have the same number of rows; a value column is either empty or just as long, and
 * the flags say which of its entries count.
 */
#include "logic/entities/history/chartblocks.h"

#include "app/readreports.h"
#include "json/jsonlists.h"
#include "json/jsonmember.h"
#include "json/jsonmembers.h"

#include <QJsonArray>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <memory>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// The members of a block and of its data object, in byte order of the keys
// (one pass over each object).
enum ChartBlockMember { ChartBlockData, ChartBlockTime, ChartBlockMembers };
const QLatin1String chartBlockKeys[ChartBlockMembers] = {QLatin1String("data"), QLatin1String("time")};

enum ChartDataMember { DataAvg, DataFrst, DataLast, DataLen, DataMax, DataMin, DataNum, ChartDataMembers };
// m_members and m_fields are sized by plain numbers in the class, so a new key has to stop the
// build here before readMembers could write past them.
static_assert(ChartBlockMembers == 2 && ChartDataMembers == 7, "the reader keeps room for each member");
const QLatin1String chartDataKeys[ChartDataMembers] = {QLatin1String("avg"), QLatin1String("frst"),
                                                       QLatin1String("last"), QLatin1String("len"),
                                                       QLatin1String("max"), QLatin1String("min"),
                                                       QLatin1String("num")};

void readMembers(const QJsonObject &object, const QLatin1String *keys, int count, QJsonValue *members,
                 JsonMemberShape *shape)
{
    // The fallback assigns all count entries again, so whatever a failed pass left in members does
    // not matter.
    if (!jsonOnePassReading() || !jsonMembersInOrder(object, keys, count, members, shape)) {
        for (int i = 0; i < count; ++i)
            members[i] = jsonMember(object, keys[i]);
    }
}

// The fields in the order a block's data reads and reports them.
struct ChartDataField
{
    ChartDataMember member;
    ChartBlocks::Field field;
};
// Baseline has no key here, so a block comes out of an answer without that field.
const ChartDataField chartDataFields[] = {{DataFrst, ChartBlocks::Frst},
                                          {DataMin, ChartBlocks::Min},
                                          {DataAvg, ChartBlocks::Avg},
                                          {DataMax, ChartBlocks::Max},
                                          {DataLast, ChartBlocks::Last}};

// Builds a column from its first start rows and then the rows named by order. The complement marks
// the answer's rows because a minus sign could not mark row 0, while ~0 is -1. With own 10, 20,
// 30, theirs 25, start 1 and order 1, ~0, 2 the result is 10, 20, 25, 30. A null theirs gives
// zeros for the answer's rows.
template<typename T>
void gatherColumn(std::vector<T> &own, const T *theirs, size_t start, const std::vector<int> &order)
{
    std::vector<T> merged;
    merged.reserve(start + order.size());
    merged.insert(merged.end(), own.begin(), own.begin() + std::ptrdiff_t(start));
    for (const int o : order)
        merged.push_back(o >= 0 ? own[size_t(o)] : theirs ? theirs[size_t(~o)] : T());
    own.swap(merged);
}

} // namespace

void ChartBlocks::reserve(int count)
{
    // Value columns are left out since they may never be needed; column gives them this capacity
    // when it makes one.
    m_times.reserve(size_t(count));
    m_lens.reserve(size_t(count));
    m_nums.reserve(size_t(count));
    m_flags.reserve(size_t(count));
}

std::vector<double> &ChartBlocks::column(Field field)
{
    std::vector<double> &values = m_values[field];
    if (values.size() < m_times.size()) {
        values.reserve(m_times.capacity());
        values.resize(m_times.size());
    }
    return values;
}

void ChartBlocks::append(const Block &block)
{
    ++m_revision;
    m_times.push_back(block.time);
    m_lens.push_back(block.len);
    m_nums.push_back(block.num);
    m_flags.push_back(block.flags);
    // m_times already counts the new row. If Max first turns up in the third block, its column is
    // empty, 0 + 1 is not 3, and column stretches it to three zeros before the last one is set. A
    // field that no block has had yet keeps its column empty.
    for (int f = 0; f < FieldCount; ++f) {
        std::vector<double> &values = m_values[f];
        const bool has = block.flags & bit(Field(f));
        // A column as long as the rows before this one takes the value at its end.
        if (values.size() + 1 == m_times.size() && (has || !values.empty()))
            values.push_back(has ? block.values[f] : 0.0);
        else if (has)
            column(Field(f)).back() = block.values[f];
    }
}

// i must be an existing row; it is not checked. A block without data gains HasData along with the
// field.
void ChartBlocks::setValue(int i, Field field, double value)
{
    ++m_revision;
    column(field)[size_t(i)] = value;
    m_flags[size_t(i)] |= bit(field) | HasData;
}

ChartBlocks ChartBlocks::inTimeOrder() const
{
    // Rows by time; of rows with the same time the one that came last.
    std::vector<int> order(m_times.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Stable, so that rows of equal time stay in the order given and the last of a run is the one
    // given last. Times 30, 10, 30 give the order 1, 0, 2; row 0 is skipped below because row 2
    // has its time, which leaves 1, 2.
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return m_times[size_t(a)] < m_times[size_t(b)]; });
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && m_times[size_t(order[i + 1])] == m_times[size_t(order[i])])
            continue;
        order[kept++] = order[i];
    }
    order.resize(kept);
    const auto pick = [&order](const auto &column) {
        std::decay_t<decltype(column)> picked;
        if (column.empty())
            return picked;
        picked.reserve(order.size());
        for (const int o : order)
            picked.push_back(column[size_t(o)]);
        return picked;
    };
    ChartBlocks sorted;
    sorted.m_times = pick(m_times);
    sorted.m_lens = pick(m_lens);
    sorted.m_nums = pick(m_nums);
    sorted.m_flags = pick(m_flags);
    for (int f = 0; f < FieldCount; ++f)
        sorted.m_values[f] = pick(m_values[f]);
    sorted.m_tail = m_tail;
    sorted.m_hasTail = m_hasTail;
    return sorted;
}

void ChartBlocks::merge(const ChartBlocks &given)
{
    if (given.isEmpty())
        return;
    // Controllers send blocks in time order, but nothing outside is bound
    // to: the store stays sorted with one block per time whatever comes.
    const bool ordered =
        std::adjacent_find(given.m_times.begin(), given.m_times.end(), std::greater_equal<qint64>())
        == given.m_times.end();
    // Equal neighbours also count as out of order, so 10, 20, 20 is sorted and cut to 10, 20. An
    // ordered answer is used in place, without a copy.
    const ChartBlocks sorted = ordered ? ChartBlocks() : given.inTimeOrder();
    const ChartBlocks &answer = ordered ? given : sorted;
    ++m_revision;
    const size_t start =
        size_t(std::lower_bound(m_times.begin(), m_times.end(), answer.m_times.front()) - m_times.begin());
    if (start == m_times.size()) {
        const size_t before = m_times.size();
        m_times.insert(m_times.end(), answer.m_times.begin(), answer.m_times.end());
        m_lens.insert(m_lens.end(), answer.m_lens.begin(), answer.m_lens.end());
        m_nums.insert(m_nums.end(), answer.m_nums.begin(), answer.m_nums.end());
        m_flags.insert(m_flags.end(), answer.m_flags.begin(), answer.m_flags.end());
        for (int f = 0; f < FieldCount; ++f) {
            std::vector<double> &values = m_values[f];
            const std::vector<double> &theirs = answer.m_values[f];
            if (theirs.empty()) {
                if (!values.empty())
                    values.resize(m_times.size());
            } else {
                // Rows from before the answer need placeholders first. Three own rows without Max
                // and two answer rows with it give three zeros and two values, five in all.
                if (values.size() < before)
                    values.resize(before);
                values.insert(values.end(), theirs.begin(), theirs.end());
            }
        }
        return;
    }
    // The rows from start on: own rows as their index, the answer's as ~index.
    std::vector<int> order;
    order.reserve(m_times.size() - start + answer.m_times.size());
    size_t i = start;
    size_t j = 0;
    // Own times 10, 20, 30 and an answer of 20, 25 start at row 1 and give the order ~0, ~1, 2,
    // thus the times 10, 20, 25, 30.
    while (i < m_times.size() && j < answer.m_times.size()) {
        const qint64 mine = m_times[i];
        const qint64 theirs = answer.m_times[j];
        if (theirs < mine) {
            order.push_back(~int(j++));
        } else if (theirs == mine) {
            // The own row is passed over whole. Its flags go too, so a field the answer's block
            // lacks, such as a Baseline set earlier, is gone.
            order.push_back(~int(j++));
            ++i;
        } else {
            order.push_back(int(i++));
        }
    }
    while (i < m_times.size())
        order.push_back(int(i++));
    while (j < answer.m_times.size())
        order.push_back(~int(j++));
    gatherColumn(m_lens, answer.m_lens.data(), start, order);
    gatherColumn(m_nums, answer.m_nums.data(), start, order);
    gatherColumn(m_flags, answer.m_flags.data(), start, order);
    for (int f = 0; f < FieldCount; ++f) {
        const std::vector<double> &theirs = answer.m_values[f];
        if (m_values[f].empty() && theirs.empty())
            continue;
        // column first stretches the own values to the old row count, so that each own index in
        // order is in range.
        gatherColumn(column(Field(f)), theirs.empty() ? nullptr : theirs.data(), start, order);
    }
    // The times go last: column takes the row count from them, and it must stay the old count
    // until the value columns are gathered.
    gatherColumn(m_times, answer.m_times.data(), start, order);
}

void ChartBlocks::setTail(const Tail &tail)
{
    ++m_revision;
    m_tail = tail;
    m_hasTail = true;
}

void ChartBlocks::clear()
{
    // The revision goes on instead of starting again at 0, so a caller who remembers an earlier
    // number still sees a change.
    ++m_revision;
    m_times.clear();
    m_lens.clear();
    m_nums.clear();
    m_flags.clear();
    for (std::vector<double> &values : m_values)
        values.clear();
    m_tail = Tail();
    m_hasTail = false;
}

QSharedPointer<Bam::TimeBlocks> ChartBlocks::toRecords() const
{
    const auto shell = [](double value) { return new QValueShell<qreal>(value); };
    auto records = QSharedPointer<Bam::TimeBlocks>::create();
    records->timeBlocks.reserve(size());
    for (int i = 0; i < size(); ++i) {
        auto block = std::make_unique<Bam::TimeBlock>();
        block->time = QDateTime::fromMSecsSinceEpoch(time(i), Qt::UTC);
        if (hasData(i)) {
            auto data = std::make_unique<Bam::TimeBlockData>();
            data->len = m_lens[size_t(i)];
            data->num = m_nums[size_t(i)];
            // Listed in the order of Field, since f serves both as the index here and as the Field
            // asked for below.
            Bam::OptionalField<qreal> *fields[FieldCount] = {&data->frst, &data->min,  &data->avg,
                                                             &data->max,  &data->last, &data->baseline};
            for (int f = 0; f < FieldCount; ++f) {
                if (has(i, Field(f)))
                    *fields[f] = shell(value(i, Field(f)));
            }
            block->data = data.release();
        }
        records->timeBlocks.append(QSharedDataPointer<Bam::TimeBlock>(block.release()));
    }
    if (m_hasTail) {
        auto tail = std::make_unique<Bam::TailBlock>();
        tail->time = m_tail.time;
        if (m_tail.has(Last))
            tail->last = shell(m_tail.last);
        if (m_tail.has(Baseline))
            tail->baseline = shell(m_tail.baseline);
        records->tailBlock = tail.release();
    }
    return records;
}

void ChartAnswerReader::read(const QJsonObject &answer, ChartBlocks &blocks)
{
    // A controller's answer may hold millions of bad entries: they are told
    // in one line per answer.
    const ReadReports::Collector reports;
    readAll(answer, blocks);
    reports.logSummary(QStringLiteral("Chart answer"));
}

void ChartAnswerReader::readAll(const QJsonObject &answer, ChartBlocks &blocks)
{
    const QJsonValue list = jsonMember(answer, "timeBlocks");
    if (list.isArray()) {
        const QJsonArray array = list.toArray();
        const int count = array.size();
        blocks.reserve(blocks.size() + count);
        ChartBlocks::Block block;
        for (int i = 0; i < count; ++i) {
            if (jsonArrayItem(array, i, m_item) == JsonItemKind::Object && readBlock(m_item, block))
                blocks.append(block);
            else
                readRecord(array.at(i), blocks);
        }
        // The last block's storage is not held past its answer.
        m_item = QJsonObject();
        m_data = QJsonObject();
        for (QJsonValue &value : m_members)
            value = QJsonValue();
        for (QJsonValue &value : m_fields)
            value = QJsonValue();
    } else if (!list.isUndefined() && !list.isNull()) {
        fromJsonValue<QJsonArray>(list); // reports the wrong kind
    }
    const QJsonValue tailValue = jsonMember(answer, "tailBlock");
    if (!tailValue.isUndefined()) {
        Bam::TailBlock record;
        record.fill(tailValue.toObject());
        ChartBlocks::Tail tail;
        tail.time = m_zone.toUtc(record.time);
        // Without a last value the flags stay 0, and has(Last) tells that apart from a last value
        // of 0.
        if (record.last) {
            tail.last = record.last->value;
            tail.flags = ChartBlocks::bit(ChartBlocks::Last);
        }
        blocks.setTail(tail);
    }
}

bool ChartAnswerReader::readBlock(const QJsonObject &item, ChartBlocks::Block &block)
{
    QJsonValue *members = m_members;
    readMembers(item, chartBlockKeys, ChartBlockMembers, members, &m_blockShape);
    const QJsonValue &data = members[ChartBlockData];
    // False leaves the entry to readRecord; nothing has been appended yet, so it cannot count
    // twice. A data member of null takes that way too, being neither undefined nor an object.
    if (!data.isUndefined() && !data.isObject())
        return false;
    qint64 time = 0;
    if (!m_zone.epochMSecsFromJson(members[ChartBlockTime], &time))
        return false;
    // The caller reuses one block, so the flags and values of the previous entry must be cleared.
    block = ChartBlocks::Block();
    block.time = time;
    // A missing data member leaves the flags at 0, while an empty data object gets HasData without
    // any field.
    if (data.isUndefined())
        return true;
    QJsonValue *fields = m_fields;
    m_data = data.toObject();
    readMembers(m_data, chartDataKeys, ChartDataMembers, fields, &m_dataShape);
    readJsonMember(fields[DataLen], block.len, true);
    readJsonMember(fields[DataNum], block.num, true);
    block.flags = ChartBlocks::HasData;
    for (const ChartDataField &field : chartDataFields) {
        if (!fields[field.member].isUndefined())
            block.set(field.field, fromJsonValue<qreal>(fields[field.member]));
    }
    return true;
}

void ChartAnswerReader::readRecord(const QJsonValue &item, ChartBlocks &blocks)
{
    const QSharedDataPointer<Bam::TimeBlock> record = readJsonObjectEntry<Bam::TimeBlock>(item);
    if (!record) {
        Bam::reportWrongPayload(QStringLiteral("time block is null"));
        return;
    }
    const QDateTime time = m_zone.toUtc(record->time);
    // Its fill reported the missing or unreadable time.
    if (!time.isValid())
        return;
    ChartBlocks::Block block;
    block.time = time.toMSecsSinceEpoch();
    if (const Bam::TimeBlockData *data = record->data.constData()) {
        block.flags = ChartBlocks::HasData;
        block.len = data->len;
        block.num = data->num;
        // Same order as the first five of Field, because f is cast to it.
        const Bam::OptionalField<qreal> *fields[] = {&data->frst, &data->min, &data->avg, &data->max, &data->last};
        for (int f = 0; f < int(sizeof(fields) / sizeof(fields[0])); ++f) {
            if (*fields[f])
                block.set(ChartBlocks::Field(f), (*fields[f])->value);
        }
    }
    blocks.append(block);
}

void sortSteps(std::vector<ChartStep> &series)
{
    const auto byTime = [](const ChartStep &a, const ChartStep &b) { return a.time < b.time; };
    // The sort has to be stable for the last of equal times to win: times 5, 5, 9 with values 1,
    // 2, 3 become 5 with 2 and 9 with 3. A series already in order skips the sort but not the
    // removal of doubles.
    if (!std::is_sorted(series.begin(), series.end(), byTime))
        std::stable_sort(series.begin(), series.end(), byTime);
    size_t out = 0;
    for (size_t i = 0; i < series.size(); ++i) {
        if (i + 1 < series.size() && series[i + 1].time == series[i].time)
            continue;
        series[out++] = series[i];
    }
    series.resize(out);
}

// from must not be later than to, or a step spanning both would add a negative length. With 100 at
// 0, 50 at 60000, a last entry at 120000 and the range 30000 to 90000, the sum is 30 × 100 + 30 ×
// 50 = 4500.
double stepIntegral(const std::vector<ChartStep> &series, qint64 from, qint64 to)
{
    double sum = 0.0;
    for (size_t i = 0; i + 1 < series.size(); ++i) {
        const ChartStep &step = series[i];
        const qint64 next = series[i + 1].time;
        if (!step.has || !(step.time < to) || !(from < next))
            continue;
        const qint64 start = std::max(step.time, from);
        const qint64 end = std::min(to, next);
        // The division drops the rest of a second for each step, not for the sum: two steps of
        // 1500 ms count as 1 s each.
        sum += double((end - start) / 1000) * step.value;
    }
    return sum;
}

} // namespace Quor::Ferlo::Logic::Entities
