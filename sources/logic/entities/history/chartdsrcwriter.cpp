/*
 * Keeps the drawable data of one chart view: merged history blocks, a small buffer of recent
 * values and a tail that marks the present. intervalChanged starts a new interval and requests its
 * first period, and chartMoved requests what scrolling leaves uncovered. updateHistory converts
 * and merges the answers, and an answer that finds no blocks yet also starts the timer. From then
 * on tickChart and updateCurrent move the tail forward and fold the buffer into blocks, so the
 * chart grows without further requests. Times are compared in UTC, and the buffer always holds at
 * least one value.
 */
#include "logic/entities/history/chartdsrcwriter.h"

#include "app/monotonicclock.h"
#include "bam/history/chartdata.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/history/chartdsrcreader.h"
#include "logic/entities/history/ichartview.h"

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// The time of the latest tick lags the present, so values still on their way count.
constexpr qint64 tickLagMs = 10000;

// Seven pixels per candle.
constexpr double pixelsPerCandle = 7.0;

QDateTime earlier(const QDateTime &a, const QDateTime &b)
{
    return b < a ? b : a;
}

QDateTime later(const QDateTime &a, const QDateTime &b)
{
    return a < b ? b : a;
}

// Drops the periods of before that lie at or after c; one that straddles c extends c.
void absorbBefore(QVector<ChartPeriod> &before, QDateTime &c)
{
    // The list is in ascending order, so the walk starts at its end. With c = 50, a period 55 to
    // 60 is dropped and one from 30 to 52 moves c to 30. A period that ends exactly at c is joined
    // too.
    while (!before.isEmpty()) {
        const ChartPeriod &last = before.last();
        if (last.first >= c) {
            before.removeLast();
        } else if (last.second >= c) {
            c = last.first;
            before.removeLast();
            break;
        } else {
            break;
        }
    }
}

// The mirror image of absorbBefore, walking from the front. With d = 50, a period 40 to 45 is
// dropped and one from 48 to 60 moves d to 60.
void absorbAfter(QVector<ChartPeriod> &after, QDateTime &d)
{
    while (!after.isEmpty()) {
        const ChartPeriod &first = after.first();
        if (first.second <= d) {
            after.removeFirst();
        } else if (first.first <= d) {
            d = first.second;
            after.removeFirst();
            break;
        } else {
            break;
        }
    }
}

} // namespace

// Cuts each covered period out of the gaps left so far. A range 0 to 100 with 20 to 40 and 60 to
// 80 covered leaves 0 to 20, 40 to 60 and 80 to 100. The result is empty when everything is
// covered.
QVector<ChartPeriod> subtractRanges(const ChartPeriod &range, const QVector<ChartPeriod> &covered)
{
    QVector<ChartPeriod> gaps{range};
    for (const ChartPeriod &cut : covered) {
        QVector<ChartPeriod> next;
        next.reserve(gaps.size() + 1);
        for (const ChartPeriod &gap : qAsConst(gaps)) {
            // Strict comparisons: periods that only touch do not overlap, so the gap stays whole.
            if (!(cut.first < gap.second && gap.first < cut.second)) {
                next.append(gap);
                continue;
            }
            if (gap.first < cut.first)
                next.append({gap.first, cut.first});
            if (cut.second < gap.second)
                next.append({cut.second, gap.second});
        }
        gaps = next;
    }
    std::sort(gaps.begin(), gaps.end());
    return gaps;
}

TimeBlockLocal::TimeBlockLocal(const ChartValue &first)
{
    m_values.append(first);
}

TimeBlockLocal::~TimeBlockLocal() = default;

// Keeps the values in ascending time with one value per time. Values normally arrive in order and
// are appended; a late one is placed by binary search, and one with a known time replaces the old
// entry.
void TimeBlockLocal::insert(const ChartValue &value)
{
    // The reader's value before anything arrived holds the place of the first one only.
    const QDateTime time = value.timestamp();
    if (m_values.size() == 1 && !m_values.first().timestamp().isValid() && time.isValid())
        m_values.clear();
    if (m_values.isEmpty() || m_values.last().timestamp() < time) {
        m_values.append(value);
        return;
    }
    const auto at = std::lower_bound(m_values.begin(), m_values.end(), time,
                                     [](const ChartValue &entry, const QDateTime &t) { return entry.timestamp() < t; });
    if (at != m_values.end() && !(time < at->timestamp()))
        *at = value;
    else
        m_values.insert(at, value);
}

// Makes value the start of the buffer. insert replaces an entry of the same time or puts value in
// front of later ones, so the buffer is not left empty even when everything was older.
void TimeBlockLocal::trimBefore(const ChartValue &value)
{
    const QDateTime time = value.timestamp();
    const auto kept = std::find_if(m_values.cbegin(), m_values.cend(),
                                   [&time](const ChartValue &entry) { return !(entry.timestamp() < time); });
    m_values.remove(0, int(kept - m_values.cbegin()));
    insert(value);
}

ChartDSrcWriter::ChartDSrcWriter(QObject *view, ChartDSrcReader *reader, const QUuid &key,
                                 const ChartValue &current)
    : QObject(view)
    , m_reader(reader)
    , m_key(key)
{
    m_local = new TimeBlockLocal(inUtc(current));
    m_timeoutConnection = connect(&m_timer, &QTimer::timeout, this, &ChartDSrcWriter::tickChart);
    if (view) {
        // Queued, so the move is handled from the event loop and not in the middle of the view's
        // own signal.
        m_movedConnection =
            connect(view, SIGNAL(graphMoved(bool, bool)), this, SLOT(chartMoved(bool, bool)), Qt::QueuedConnection);
        m_intervalConnection = connect(view, SIGNAL(intervalChanged(bool)), this, SLOT(intervalChanged(bool)));
    }
}

ChartDSrcWriter::~ChartDSrcWriter()
{
    disconnect(m_timeoutConnection);
    disconnect(m_movedConnection);
    disconnect(m_intervalConnection);
    disconnect(m_pauseConnection);
    // The buffer is created without a parent, so the writer has to delete it.
    delete m_local;
}

IChartView *ChartDSrcWriter::view() const
{
    return qobject_cast<IChartView *>(parent());
}

// The length of several view spans: a span of 3600 s and a count of 4 give 14400000 ms. The result
// is 0 without a view, which callers treat as nothing to request.
qint64 ChartDSrcWriter::spanMs(int spans) const
{
    const IChartView *v = view();
    return v ? qint64(v->spanSecs() * 1000.0 * spans) : 0;
}

// The number of candles that fit into four spans: a view 700 wide gives 700 × 4 / 7 = 400.
double ChartDSrcWriter::pixelFactor() const
{
    const IChartView *v = view();
    return v ? v->viewWidth() * 4.0 / pixelsPerCandle : 0.0;
}

// Scales the candles of four spans to the period's length, rounding down. With 400 candles per
// four spans, a period of one span gets 100.
qint64 ChartDSrcWriter::candles(const ChartPeriod &period) const
{
    const qint64 m4 = spanMs(4);
    if (m4 <= 0 || !period.first.isValid() || !period.second.isValid())
        return 0;
    return qint64(double(period.first.msecsTo(period.second)) * pixelFactor() / double(m4));
}

// The reader's parent carries out the request; if there is none that can, the request is silently
// dropped.
void ChartDSrcWriter::request(const ChartPeriod &period, qint64 count, bool open)
{
    if (!m_reader)
        return;
    auto *requester = qobject_cast<Bam::IChartRequester *>(m_reader->parent());
    if (!requester)
        return;
    Bam::ChartRequest chart;
    chart.algorithm = Bam::Algorithm::candles;
    // Requests name local times, as they always have.
    chart.startTime = period.first.toLocalTime();
    chart.endTime = period.second.toLocalTime();
    chart.count = new QValueShell<quint32>(quint32(count));
    chart.isOpen = new QValueShell<bool>(open);
    // The key lets an answer be routed to this writer alone; the reader hands an answer without a
    // key to every writer.
    if (EntityOptions::current().useInternalChartKey)
        chart.key = new QValueShell<QUuid>(m_key);
    requester->requestChart(chart);
}

QSharedPointer<Bam::TimeBlocks> ChartDSrcWriter::timeBlocks() const
{
    // Kept until the next change, so a caller may use what it got a while.
    if (!m_records || m_recordsRevision != m_blocks.revision()) {
        m_records = m_blocks.toRecords();
        m_recordsRevision = m_blocks.revision();
    }
    return m_records;
}

void ChartDSrcWriter::startLive()
{
    // The connection is made once, so repeated calls do not make setPause run twice.
    if (m_reader && !m_pauseConnection)
        m_pauseConnection = connect(m_reader.data(), &ChartDSrcReader::setPause, this, &ChartDSrcWriter::setPause);
    intervalChanged(true);
}

void ChartDSrcWriter::halt()
{
    stopTimer();
    // With no pending record, updateHistory ignores answers that still arrive and chartMoved
    // requests nothing.
    m_pending.clear();
    disconnect(m_pauseConnection);
    m_pauseConnection = QMetaObject::Connection();
}

void ChartDSrcWriter::clearPending()
{
    m_pending.clear();
}

void ChartDSrcWriter::stopTimer()
{
    if (!m_paused && m_tickInterval > 0)
        m_timer.stop();
}

void ChartDSrcWriter::notifyReader()
{
    if (m_reader && view())
        m_reader->dataUpdated(view());
}

void ChartDSrcWriter::setBaselineType(int type)
{
    // Only stores the type. The curve changes when recomputeBaselines runs, which the reader
    // triggers afterwards.
    if (type != m_baselineType)
        m_baselineType = type;
}

void ChartDSrcWriter::setPause(bool pause)
{
    if (pause == m_paused)
        return;
    m_paused = pause;
    // Without a tick interval there is no timer to switch yet. The flag is still remembered, and
    // updateHistory checks it before starting the timer.
    if (m_tickInterval <= 0)
        return;
    if (pause)
        m_timer.stop();
    else
        m_timer.start(m_tickInterval);
}

// Discards all blocks and opens a new pending record. A live interval ends at the present;
// otherwise it ends at the newest buffered value and is placed around the view's current position.
void ChartDSrcWriter::intervalChanged(bool live)
{
    m_blocks.clear();
    Pending record;
    record.lo = QDateTime::fromTime_t(0);
    if (!live) {
        stopTimer();
        // With invalid times no block is written; the buffer just shrinks to its newest value.
        // This must come before record.hi is read below, which takes the time of the buffer's
        // first entry.
        closeLocal(QDateTime(), QDateTime());
        emit timeBlocksChanged();
    }
    const double factor = pixelFactor();
    // The time one candle covers: with a span of 3600 s and a width of 700 it is 14400000 / 400 =
    // 36000 ms. At 0, folding is off.
    m_blockMs = factor > 0 ? qint64(double(spanMs(4)) / factor) : 0;
    record.hi = live ? m_blockReader.toUtc(MonotonicClock::current()) : m_local->first().timestamp();

    const IChartView *v = view();
    const QDateTime fvd = v ? v->fvd() : QDateTime();
    const bool open = live || !fvd.isValid();
    // An open period is the last four spans up to hi. Otherwise, with fvd at 12:00 and a span of
    // one hour, it runs from 9:00 to 16:00, or to hi if that is earlier.
    const ChartPeriod period = open ? ChartPeriod(record.hi.addMSecs(-spanMs(4)), record.hi)
                                    : ChartPeriod(fvd.addMSecs(-spanMs(3)), earlier(record.hi, fvd.addMSecs(spanMs(4))));
    // Recorded as covered before the answer arrives, so a move in the meantime does not request
    // the same period again.
    record.covered.append(period);
    m_pending.append(record);
    const qint64 count = candles(period);
    if (count > 0)
        request(period, count, open);
}

// Requests only when the data near the window runs short, and then fetches more than is needed, so
// small moves cause no requests. The covered list must stay sorted and free of overlaps, since the
// code below relies on its first and last entries.
void ChartDSrcWriter::chartMoved(bool, bool)
{
    if (m_pending.isEmpty())
        return;
    // The visible window has changed even if no data is missing, so figures that depend on it are
    // refreshed first.
    notifyReader();
    const IChartView *v = view();
    if (!v)
        return;
    Pending &rec = m_pending.last();
    const qint64 m3 = spanMs(3);
    const qint64 m4 = spanMs(4);
    const QDateTime fvd = v->fvd();
    const QDateTime lvd = v->lvd();
    if (!fvd.isValid() || !lvd.isValid() || !rec.hi.isValid())
        return;
    // The range that must be present. With a window from 12:00 to 13:00 and a span of one hour it
    // is 10:00 to 15:00, limited to lo and hi.
    const QDateTime a = later(lvd.addMSecs(-m3), rec.lo);
    const QDateTime b = earlier(fvd.addMSecs(m3), rec.hi);
    if (b < a)
        return;
    for (const ChartPeriod &period : qAsConst(rec.covered)) {
        if (period.first <= a && b <= period.second)
            return;
    }

    QVector<ChartPeriod> before;
    QVector<ChartPeriod> after;
    QVector<ChartPeriod> overlapping;
    for (const ChartPeriod &period : qAsConst(rec.covered)) {
        if (period.second < a)
            before.append(period);
        else if (b < period.first)
            after.append(period);
        else
            overlapping.append(period);
    }

    // The range to fetch reaches one span further on both sides: 9:00 to 16:00 in the same
    // example.
    QDateTime c = later(lvd.addMSecs(-m4), rec.lo);
    QDateTime d = earlier(fvd.addMSecs(m4), rec.hi);
    QVector<ChartPeriod> gaps;
    if (overlapping.isEmpty()) {
        absorbBefore(before, c);
        absorbAfter(after, d);
        gaps.append({c, d});
    } else {
        // Where coverage falls short, it grows by four spans from the edge of the existing data,
        // not from the window, so the new part joins it without a hole. A side that suffices keeps
        // its edge.
        if (a < overlapping.first().first) {
            c = later(overlapping.first().first.addMSecs(-m4), rec.lo);
            absorbBefore(before, c);
        } else {
            c = overlapping.first().first;
        }
        if (overlapping.last().second < b) {
            d = earlier(overlapping.last().second.addMSecs(m4), rec.hi);
            absorbAfter(after, d);
        } else {
            d = overlapping.last().second;
        }
        gaps = subtractRanges({c, d}, rec.covered);
    }
    for (const ChartPeriod &gap : qAsConst(gaps)) {
        // A gap too short for one candle is not requested, yet it counts as covered below.
        const qint64 count = candles(gap);
        if (count <= 0)
            continue;
        request(gap, count, false);
        // updateHistory matches answers to records by this count, so it must rise once for each
        // request sent.
        ++rec.awaiting;
    }
    // Everything that overlapped is replaced by the single period c to d, placed between its
    // neighbours to keep the list sorted.
    rec.covered = before;
    rec.covered.append({c, d});
    rec.covered += after;
}

double ChartDSrcWriter::baselineOf(double value) const
{
    return m_reader ? m_reader->baseline(value, m_baselineType) : 0.0;
}

// Turns a raw answer into display units before it is merged. It must run once per answer, as a
// second run would scale the values again.
void ChartDSrcWriter::convert(ChartBlocks &answer) const
{
    if (!m_reader)
        return;
    const ChartDSrcReader *reader = m_reader.data();
    for (const ChartBlocks::Field field :
         {ChartBlocks::Frst, ChartBlocks::Min, ChartBlocks::Avg, ChartBlocks::Max, ChartBlocks::Last})
        answer.convert(field, [reader](double value) { return reader->convert(value); });
    // Follows the conversion above because the reference is derived from the converted average.
    // Blocks without an average get no baseline.
    if (m_reader->hasBaseline()) {
        for (int i = 0; i < answer.size(); ++i) {
            if (answer.has(i, ChartBlocks::Avg))
                answer.setValue(i, ChartBlocks::Baseline, baselineOf(answer.value(i, ChartBlocks::Avg)));
        }
    }
    if (answer.tail() && answer.tail()->has(ChartBlocks::Last)) {
        ChartBlocks::Tail tail = *answer.tail();
        tail.last = m_reader->convert(tail.last);
        if (m_reader->hasBaseline()) {
            tail.baseline = baselineOf(tail.last);
            tail.flags |= ChartBlocks::bit(ChartBlocks::Baseline);
        }
        answer.setTail(tail);
    }
}

// Takes one answer. Those that belong to an interval already replaced are counted off and
// discarded; the others are converted and merged, and a tail in the answer sets the present anew.
void ChartDSrcWriter::updateHistory(const QJsonObject &data, const QDateTime &answerTime)
{
    if (m_pending.isEmpty())
        return;
    // Attribution by counting: the oldest record's answers are used up first.
    if (m_pending.size() >= 2) {
        Pending &oldest = m_pending.first();
        // If the oldest record still awaits two answers, the next two are dropped here and the
        // second one removes the record. The answer after that belongs to the following record.
        if (oldest.awaiting != 0) {
            if (--oldest.awaiting == 0)
                m_pending.removeFirst();
            return;
        }
        m_pending.removeFirst();
    }
    Pending &rec = m_pending.first();
    --rec.awaiting;

    const QDateTime time = m_blockReader.toUtc(answerTime);
    ChartBlocks answer;
    m_blockReader.read(data, answer);
    convert(answer);
    // Read before the merge, since afterwards it could not be told whether this answer was the
    // first to bring blocks.
    const bool hadBlocks = !m_blocks.isEmpty();
    m_blocks.merge(answer);

    if (const ChartBlocks::Tail *given = answer.tail()) {
        const ChartBlocks::Tail &tail = *given;
        m_blocks.setTail(tail);
        // How far the answer's time is ahead of the interval's end as assumed here. If hi was
        // 12:00:00 and the answer says 12:00:03, the offset is 3000 ms, and tickChart adds it to
        // its own clock.
        m_clockOffset = rec.hi.isValid() && time.isValid() ? rec.hi.msecsTo(time) : 0;
        rec.hi = time;
        m_lastCut = time;
        if (!rec.covered.isEmpty()) {
            ChartPeriod &first = rec.covered.first();
            // The requested period was placed by the old end, so it moves by the same offset.
            first = {first.first.addMSecs(m_clockOffset), first.second.addMSecs(m_clockOffset)};
        }
        // Buffered values older than the tail give way to the answer; the buffer then starts at
        // the tail's time.
        if (m_local->first().timestamp() < tail.time) {
            ChartValue point;
            point.setStamp(tail.time, tail.has(ChartBlocks::Last), false);
            point.value = tail.has(ChartBlocks::Last) ? tail.last : 0.0;
            m_local->trimBefore(point);
        }
    }
    emit timeBlocksChanged();

    if (!hadBlocks) {
        notifyReader();
        const IChartView *v = view();
        const double width = v ? v->viewWidth() : 0.0;
        // Milliseconds per pixel, so that a tick comes about when the chart has moved by one: 3600
        // s over 700 gives 5142 ms. Below 1 ms or beyond the range of int there is no ticking.
        const double interval = width > 0 ? v->spanSecs() / width * 1000.0 : 0.0;
        m_tickInterval = interval >= 1.0 && interval < double(std::numeric_limits<int>::max()) ? int(interval) : 0;
        if (!m_paused && m_tickInterval > 0)
            m_timer.start(m_tickInterval);
    }
}

// True when the buffer holds more than one value and a whole block has passed since its first.
// With a first value at 12:00:00 and blocks of 36 s, that is any time after 12:00:36.
bool ChartDSrcWriter::canFold(const QDateTime &until) const
{
    if (m_blockMs <= 0 || m_local->size() <= 1)
        return false;
    const QDateTime b = m_local->first().timestamp().addMSecs(m_blockMs);
    return b.isValid() && b < until;
}

void ChartDSrcWriter::tickChart()
{
    const QDateTime cut = m_blockReader.toUtc(MonotonicClock::current()).addMSecs(m_clockOffset - tickLagMs);
    // The present never moves backwards: a tick that falls behind the last value or answer changes
    // nothing.
    if (m_lastCut.isValid() && cut < m_lastCut)
        return;
    m_lastCut = cut;
    if (canFold(cut))
        closeLocal(cut, m_local->first().timestamp().addMSecs(m_blockMs));
    setTail(cut);
    emit timeBlocksChanged();
}

// Values already in UTC, without a valid time or empty are returned as they are.
ChartValue ChartDSrcWriter::inUtc(ChartValue value)
{
    const QDateTime t = value.timestamp();
    if (t.isValid() && t.timeSpec() != Qt::UTC && !value.isEmpty())
        value.setStamp(m_blockReader.toUtc(t), value.isValid(), value.isInconsistent());
    return value;
}

void ChartDSrcWriter::updateCurrent(const ChartValue &given)
{
    const ChartValue value = inUtc(given);
    const QDateTime t = value.timestamp();
    // Values older than the present already shown are ignored; one with the same time is accepted
    // and replaces the entry.
    if (!t.isValid() || (m_lastCut.isValid() && t < m_lastCut))
        return;
    m_lastCut = t;
    // Folding comes before the insertion so that the closed blocks carry the value that held until
    // now, not the new one.
    if (canFold(t))
        closeLocal(t, m_local->first().timestamp().addMSecs(m_blockMs));
    m_local->insert(value);
    setTail(t);
    emit timeBlocksChanged();
}

// Writes the newest value into blocks from the given time on and restarts the buffer with it. An
// invalid end skips the blocks and only shrinks the buffer.
void ChartDSrcWriter::closeLocal(const QDateTime &end, QDateTime from)
{
    const ChartValue v = m_local->last();
    if (end.isValid() && m_blockMs > 0) {
        appendBlock(from, v);
        if (from.addMSecs(m_blockMs) < end) {
            // Moves to the last block start that leaves a whole block before end. With blocks of
            // 36 s, from at 12:00:36 and end at 12:03:00, blocks are written at 12:00:36 and
            // 12:02:24. None are stored between them, as both carry the same value.
            while (from.addMSecs(m_blockMs) < end)
                from = from.addMSecs(m_blockMs);
            appendBlock(from, v);
        }
    }
    // The view may still be drawing from the old buffer's values this pass.
    TimeBlockLocal *old = m_local;
    m_local = new TimeBlockLocal(v);
    old->deleteLater();
}

void ChartDSrcWriter::appendBlock(const QDateTime &time, const ChartValue &value)
{
    ChartBlocks::Block block;
    block.time = time.toMSecsSinceEpoch();
    // An invalid value still makes a block, but one without an average, so it interrupts the
    // series where leaving it out would extend the previous value.
    block.flags = ChartBlocks::HasData;
    if (value.isValid()) {
        block.set(ChartBlocks::Avg, value.value);
        if (m_reader && m_reader->hasBaseline())
            block.set(ChartBlocks::Baseline, baselineOf(value.value));
    }
    m_blocks.append(block);
}

// Extends the newest buffered value to the given time. If that value is invalid, only the time is
// set and the energy sum finds no value there.
void ChartDSrcWriter::setTail(const QDateTime &time)
{
    ChartBlocks::Tail tail;
    tail.time = time;
    const ChartValue &last = m_local->last();
    if (last.isValid()) {
        tail.last = last.value;
        tail.flags = ChartBlocks::bit(ChartBlocks::Last);
        if (m_reader && m_reader->hasBaseline()) {
            tail.baseline = baselineOf(last.value);
            tail.flags |= ChartBlocks::bit(ChartBlocks::Baseline);
        }
    }
    m_blocks.setTail(tail);
}

// Derives the reference again from the stored averages and the tail's last value. These are
// already in display units, so no conversion and no new request is needed.
void ChartDSrcWriter::recomputeBaselines()
{
    if (m_reader && m_reader->hasBaseline()) {
        for (int i = 0; i < m_blocks.size(); ++i) {
            if (m_blocks.has(i, ChartBlocks::Avg))
                m_blocks.setValue(i, ChartBlocks::Baseline, baselineOf(m_blocks.value(i, ChartBlocks::Avg)));
        }
        if (m_blocks.tail() && m_blocks.tail()->has(ChartBlocks::Last)) {
            ChartBlocks::Tail tail = *m_blocks.tail();
            tail.baseline = baselineOf(tail.last);
            tail.flags |= ChartBlocks::bit(ChartBlocks::Baseline);
            m_blocks.setTail(tail);
        }
    }
    emit timeBlocksChanged();
}

} // namespace Quor::Ferlo::Logic::Entities
