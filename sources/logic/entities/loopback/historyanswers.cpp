/*
 * Answers chart and journal requests from stored series and records, away from the owner's thread.
 * A job started through startHistoryJob runs on a pool thread, copies what it needs from the store
 * under the store's mutex, builds the JSON answer and posts it back to the resource's thread,
 * where deliverNow hands it to the owner. The functions in HistoryAnswers hold no state and take
 * no lock themselves; the jobs do the locking. The searches are bisections, so series and records
 * must be in time order.
 */
#include "logic/entities/loopback/historyanswers.h"

#include "bam/history/chartdata.h"
#include "bam/history/cvsstring.h"
#include "bam/history/timeblocks.h"
#include "logic/entities/equipmentshell.h"
#include "logic/entities/loopback/recordings.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/atomdata.h"

#include <QJsonDocument>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace Quor::Ferlo::Logic::Entities {

using namespace HistorySamples;

namespace {

// A double holds this 32-bit number exactly, so the marker survives the arithmetic type and can be
// compared again in isNoValue.
constexpr double noValue = double(NO_VALUE);

bool isNoValue(double v)
{
    return qint64(v) == NO_VALUE;
}

QValueShell<qreal> *shell(double v)
{
    return new QValueShell<qreal>(v);
}

// One time block; the fields that would carry NO_VALUE are left out, avg
// is written as a whole number.
void appendBlock(Bam::TimeBlocks &blocks, qint64 time, int len, int num, double first, double last, double min,
                 double avg, double max)
{
    auto *data = new Bam::TimeBlockData;
    data->len = len;
    data->num = num;
    if (!isNoValue(first))
        data->frst = shell(first);
    if (!isNoValue(last))
        data->last = shell(last);
    // The average decides for all three: chartAnswer sets min, avg and max to the marker together,
    // so they are written or left out as one.
    if (!isNoValue(avg)) {
        data->min = shell(min);
        data->avg = shell(std::trunc(avg));
        data->max = shell(max);
    }
    auto *block = new Bam::TimeBlock;
    block->time = QDateTime::fromMSecsSinceEpoch(time);
    block->data = data;
    blocks.timeBlocks.append(QSharedDataPointer<Bam::TimeBlock>(block));
}

// The pool hands a job to its thread under Qt's own locks, which the thread
// sanitizer does not see (Debian's Qt is not instrumented): the hand-over
// is told to it. Nothing in other builds.
void handOver(QRunnable *job)
{
#if defined(__SANITIZE_THREAD__)
    // Pairs with the acquire in takeOver on the same address; what was written to the job before
    // this point then counts as visible to the pool thread.
    __tsan_release(job);
#else
    Q_UNUSED(job)
#endif
}

// Has to come first in run(), before any member of the job is read.
void takeOver(QRunnable *job)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(job);
#else
    Q_UNUSED(job)
#endif
}

// The owner of a resource answers: acknowledgement and state item with
// Zenkot packets, one variable with the framed protocol.
void deliverNow(QObject *resource, int unit, const QUuid &request, const QJsonObject &answer, bool items)
{
    // The owner is looked up at delivery, on the resource's thread. Without a parent, or with one
    // of another type, the casts give null and the answer is dropped.
    QObject *owner = resource->parent();
    if (items) {
        auto *entity = dynamic_cast<IEntity *>(owner);
        if (!entity)
            return;
        entity->sendAck(unit, &request, 10);
        entity->publish(unit, &request, 40, new Zenkot::AtomData<QJsonObject>(answer), false);
        return;
    }
    auto *equipment = dynamic_cast<EquipmentShell *>(owner);
    if (!equipment)
        return;
    Synchronizer::Value value;
    value.setString(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
    Synchronizer::Variable variable(Synchronizer::VariableManager::makeKey(equipment->id(), unit), value);
    variable.setTimeStamp(QDateTime::currentDateTime());
    equipment->postVariables({variable}, false, false);
}

// From a pool thread: the delivery goes to the resource's thread 1 ms
// later, and only while the resource lives (its destructor clears target
// under the same lock; the timer drops the delivery when it is gone).
template<typename T>
void postDelivery(LoopbackStore<T> &store, int unit, const QUuid &request, const QJsonObject &answer, bool items)
{
    std::lock_guard<std::mutex> lock(store.mutex);
    QObject *resource = store.target;
    if (!resource)
        return;
    // The lambda copies the request id and the answer, because the job and its locals are gone by
    // the time the timer fires.
    QTimer::singleShot(1, Qt::PreciseTimer, resource,
                       [resource, unit, request, answer, items] { deliverNow(resource, unit, request, answer, items); });
}

} // namespace

namespace HistoryAnswers {

// Both ends are inclusive: with samples at 0, 10, 20 and 30, the window [10, 20] holds 10 and 20,
// and previous is the one at 0. The second search starts where the first ended, so a to before
// from gives no samples rather than a negative length.
Window window(const Series &series, const QDateTime &from, const QDateTime &to, qint64 *visits)
{
    auto earlier = [visits](const Sample &sample, const QDateTime &time) {
        if (visits)
            ++*visits;
        return sample.timestamp() < time;
    };
    auto later = [visits](const QDateTime &time, const Sample &sample) {
        if (visits)
            ++*visits;
        return time < sample.timestamp();
    };
    Window result;
    const auto begin = std::lower_bound(series.cbegin(), series.cend(), from, earlier);
    const auto end = std::upper_bound(begin, series.cend(), to, later);
    // The sample before the window is the value still in force at from; chartAnswer opens its
    // first bucket with it.
    if (begin != series.cbegin()) {
        result.hadPrevious = true;
        result.previous = *(begin - 1);
    }
    if (begin < end)
        result.samples = series.mid(int(begin - series.cbegin()), int(end - begin));
    return result;
}

QString rawText(const Series &samples)
{
    QString text = QStringLiteral("time;value\n");
    for (const Sample &sample : samples) {
        text += sample.timestamp().toString(Qt::ISODateWithMs);
        text += QLatin1Char(';');
        if (sample.isValid() && sample.value != quint32(NO_VALUE))
            text += QString::number(sample.value);
        text += QLatin1Char('\n');
    }
    return text;
}

QJsonObject rawAnswer(const QJsonObject &json, const std::function<Window(const QDateTime &, const QDateTime &)> &take)
{
    Bam::ChartRequest request;
    request.fill(json);
    // Equal start and end pass: they ask for the samples of that one instant.
    if (!request.startTime.isValid() || !request.endTime.isValid() || request.endTime < request.startTime)
        return {};
    auto *csv = new Bam::CVSString;
    csv->text = rawText(take(request.startTime, request.endTime).samples);
    Bam::ChartData answer;
    answer.algorithm = Bam::Algorithm::raw;
    answer.encoding = Bam::Encoding::cvs;
    answer.key = request.key;
    answer.setData(csv);
    return answer.save();
}

QJsonObject chartAnswer(const QJsonObject &json, const QDateTime &now,
                        const std::function<Window(const QDateTime &, const QDateTime &)> &take)
{
    // Raw comes first because it needs neither "count" nor "isOpen", which the next check demands.
    if (json.value(QLatin1String("algorithm")).toString() == QLatin1String("raw"))
        return rawAnswer(json, take);
    if (json.value(QLatin1String("algorithm")).toString() != QLatin1String("candles")
        || !json.contains(QLatin1String("count")) || !json.contains(QLatin1String("isOpen")))
        return {};
    Bam::ChartRequest request;
    request.fill(json);
    // A missing count becomes 0 and is refused below together with a count of 0.
    const qint64 count = request.count ? qint64(request.count->value) : 0;
    if (count < 1 || !request.startTime.isValid() || !request.endTime.isValid())
        return {};
    // Whole milliseconds: 1000 ms in 3 buckets gives a step of 333, and the last bucket runs from
    // 666 to 1000. An end before the start gives a step below 1 and is refused too.
    const qint64 step = request.startTime.msecsTo(request.endTime) / count;
    if (step < 1)
        return {};
    const bool open = request.isOpen->value;
    qint64 from = request.startTime.toMSecsSinceEpoch();
    qint64 to = request.endTime.toMSecsSinceEpoch();
    // An open chart slides so that it ends at now, its length unchanged: 10:00 to 11:00 asked at
    // 11:05 is answered for 10:05 to 11:05.
    if (open) {
        const qint64 shift = request.endTime.msecsTo(now);
        from += shift;
        to += shift;
    }

    const Window window = take(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
    const Series &samples = window.samples;
    // Each time is converted once here, since the loops below compare the same sample's time
    // repeatedly.
    QVector<qint64> times;
    times.reserve(samples.size());
    for (const Sample &sample : samples)
        times.append(sample.timestamp().toMSecsSinceEpoch());
    // The value in force at the start of the current bucket; the marker when there is none or it
    // is invalid.
    double carried = window.hadPrevious && window.previous.isValid() ? double(window.previous.value) : noValue;

    // The last bucket absorbs the remainder of the division.
    auto bucketEnd = [step, to](qint64 b) { return b + 2 * step <= to ? b + step : to; };
    auto blocks = std::make_unique<Bam::TimeBlocks>();
    const int n = samples.size();
    int next = 0;
    qint64 t = from;
    // At the top of each round t is a bucket's start and next is the first sample not yet counted
    // in a block.
    while (t < to) {
        qint64 end = bucketEnd(t);
        if (next >= n || times.at(next) > end) {
            // An empty run up to the bucket that holds the next sample, or up
            // to (not including) the last bucket.
            const qint64 runEnd = next < n ? times.at(next) : to;
            int len = 1;
            // Joins empty buckets into one block. With a step of 100 and the next sample at 350,
            // the block starting at 0 grows to 300 with len 3; the bucket from 300 to 400 then
            // becomes a candle. A sample at exactly 400 gives the same split.
            while (bucketEnd(end) < runEnd) {
                end = bucketEnd(end);
                ++len;
            }
            // With no sample in or before the window nothing is known, and the answer has no
            // blocks at all.
            if (window.hadPrevious || n > 0)
                appendBlock(*blocks, t, len, 0, carried, carried, carried, carried, carried);
            t = end;
            if (next >= n)
                break;
            continue;
        }
        // A candle; a sample exactly at the bucket's end belongs to it.
        const double first = carried;
        double min = carried;
        double max = carried;
        double previous = carried;
        double last = carried;
        double avg = carried;
        int num = 0;
        for (; next < n && times.at(next) <= end; ++next) {
            const Sample &sample = samples.at(next);
            ++num;
            if (!sample.isValid() || sample.value == quint32(NO_VALUE)) {
                // A gap voids min, avg and max for the whole bucket, but last can recover: 10
                // carried in, then an invalid sample, then 30 gives first 10, last 30 and no
                // average.
                last = noValue;
                if (!isNoValue(avg))
                    avg = min = max = noValue;
                continue;
            }
            const double v = double(sample.value);
            last = v;
            if (isNoValue(avg))
                continue;
            min = std::min(min, v);
            max = std::max(max, v);
            // Weights each change by the time left in the bucket. With 10 carried in and 20
            // arriving 250 ms into a 1000 ms bucket, avg is 10 + 10 * 750 / 1000 = 17.5, which
            // appendBlock writes as 17.
            avg += (v - previous) * double(end - times.at(next)) / double(step);
            previous = v;
        }
        appendBlock(*blocks, t, 1, num, first, last, min, avg, max);
        // After a bucket that ends in a gap the marker is carried on, so the following blocks have
        // no values until a valid sample ends a bucket.
        carried = last;
        t = end;
    }
    // Only an open chart with samples in its window gets a tail: the last known value, stamped
    // with the window's end, which is now.
    if (n > 0 && open) {
        auto *tail = new Bam::TailBlock;
        tail->time = QDateTime::fromMSecsSinceEpoch(to);
        if (!isNoValue(carried))
            tail->last = shell(carried);
        blocks->tailBlock = tail;
    }

    Bam::ChartData answer;
    answer.algorithm = Bam::Algorithm::candles;
    answer.encoding = Bam::Encoding::json;
    answer.key = request.key;
    answer.setData(blocks.release());
    return answer.save();
}

JournalRecords journalRange(const Bam::JournalRequest &request, const JournalRecords &records)
{
    auto begin = records.cbegin();
    auto end = records.cend();
    if (request.startTime && request.startTime->value.isValid()) {
        const QDateTime start = request.startTime->value;
        begin = std::lower_bound(records.cbegin(), records.cend(), start,
                                 [](const QSharedDataPointer<Bam::JournalRecord> &record, const QDateTime &time) {
                                     return record.constData()->time < time;
                                 });
    }
    if (request.endTime && request.endTime->value.isValid()) {
        const QDateTime finish = request.endTime->value;
        // Searching from begin keeps end from falling before it, so a finish earlier than the
        // start gives an empty list.
        end = std::upper_bound(begin, records.cend(), finish,
                               [](const QDateTime &time, const QSharedDataPointer<Bam::JournalRecord> &record) {
                                   return time < record.constData()->time;
                               });
    }
    return begin < end ? records.mid(int(begin - records.cbegin()), int(end - begin)) : JournalRecords();
}

// Of 50 records, limit 20 with "last" gives 30 to 49, and offset 45 with limit 20 gives the 5 from
// 45 on. With "last" the offset is not looked at.
JournalRecords journalPage(const Bam::JournalRequest &request, const JournalRecords &range)
{
    const int size = range.size();
    // Compared as unsigned before the cast: a limit of 4000000000 would turn negative as an int,
    // but is cut to the size first.
    const int limit = request.limit ? int(qMin<quint32>(request.limit->value, quint32(size))) : size;
    if (request.last && request.last->value)
        return range.mid(size - limit, limit);
    const int offset = request.offset ? int(qMin<quint32>(request.offset->value, quint32(size))) : 0;
    return range.mid(offset, qMin(limit, size - offset));
}

QJsonObject journalAnswer(const Bam::JournalRequest &request, const JournalRecords &range)
{
    Bam::JournalData answer;
    answer.key = request.key;
    answer.journalRecords = range;
    return answer.save();
}

} // namespace HistoryAnswers

// The hand-over has to precede start(): from then on the pool may run and delete the job at any
// moment, so the caller must not touch it again.
void startHistoryJob(QRunnable *job)
{
    handOver(job);
    QThreadPool::globalInstance()->start(job, 0);
}

// The shared pointer keeps the store alive for the job even when the resource is destroyed before
// it runs.
ChartDataSet::ChartDataSet(const QSharedPointer<SeriesStore> &store, int unit, bool useJsonPackets,
                           const QUuid &request, const QJsonObject &record)
    : m_store(store), m_unit(unit), m_useJsonPackets(useJsonPackets), m_request(request), m_record(record)
{
}

void ChartDataSet::run()
{
    takeOver(this);
    SeriesStore &store = *m_store;
    // Taken once, so that the shift of an open chart and the mark in answeredTo rest on the same
    // instant.
    const QDateTime now = loopbackNow();
    const QJsonObject answer =
        HistoryAnswers::chartAnswer(m_record, now, [&store, &now](const QDateTime &from, const QDateTime &to) {
            // Held only while the window is copied; the blocks are computed without it. The mark
            // never moves back, and a period that reaches past now marks no later than now. A
            // refused request does not get here and leaves it alone.
            std::lock_guard<std::mutex> lock(store.mutex);
            // Values stamped up to here but not yet stored enter after it.
            store.answeredTo = qMax(store.answeredTo, qMin(to, now).toMSecsSinceEpoch());
            return HistoryAnswers::window(store.data, from, to);
        });
    // A refused request is delivered too, as an empty object. The lock above must be released by
    // now, as postDelivery takes the same mutex, which is not recursive.
    postDelivery(store, m_unit, m_request, answer, m_useJsonPackets);
}

JournalDataSet::JournalDataSet(const QSharedPointer<JournalStore> &store, int unit, const QUuid &request,
                               const QJsonObject &record)
    : m_store(store), m_unit(unit), m_request(request), m_record(record)
{
}

void JournalDataSet::run()
{
    takeOver(this);
    Bam::JournalRequest request;
    request.fill(m_record);
    JournalRecords range;
    {
        std::lock_guard<std::mutex> lock(m_store->mutex);
        // The period is cut first, so offset and limit count within it. The block ends the lock
        // before postDelivery takes it again.
        range = HistoryAnswers::journalPage(request, HistoryAnswers::journalRange(request, m_store->data));
    }
    postDelivery(*m_store, m_unit, m_request, HistoryAnswers::journalAnswer(request, range), true);
}

} // namespace Quor::Ferlo::Logic::Entities
