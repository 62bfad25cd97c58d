/*
 * Distributes an entity's current value and its history answers to the chart views that show it.
 * addView gives a view its own writer under a fresh key; a history answer then goes to the writer
 * with its key, or to all writers when the key is null. Current values are converted to display
 * units once here, while history is passed on raw and converted by the writer through the same
 * kind table. Power charts add a reference curve and an energy sum, worked out again when a writer
 * reports changed data through dataUpdated.
 */
#include "logic/entities/history/chartdsrcreader.h"

#include "logic/entities/history/chartassistant.h"
#include "logic/entities/history/ichartview.h"

#include <QDebug>

#include <cmath>

namespace Quor::Ferlo::Logic::Entities {

namespace ChartKinds {

namespace {

// The threshold belongs to the upper side: 49.9 gives 0, 50 gives 100.
double toBool(double raw)
{
    return raw < 50.0 ? 0.0 : 100.0;
}

double same(double raw)
{
    return raw;
}

double toPercent(double raw)
{
    return raw / 100.0;
}

// A raw 29315 is 293.15 K and gives 20 degrees.
double toCelsius(double raw)
{
    const double kelvin = raw / 100.0;
    return kelvin - 273.15;
}

// With base 60 and type 0, a value of 12 gives 60 and a value of 0 gives 0; with another type both
// give 60.
double powerBaseline(double value, double base, int baselineType)
{
    return value != 0.0 || baselineType != 0 ? base : 0.0;
}

} // namespace

// The extern declarations in the header give these constants external linkage; without them a
// namespace-level const would be local to this file.
const ChartKind boolean{toBool, nullptr};
const ChartKind identity{same, nullptr};
const ChartKind level{toPercent, nullptr};
const ChartKind temperature{toCelsius, nullptr};
const ChartKind power{same, powerBaseline};

} // namespace ChartKinds

// kind is dereferenced without a check, so it must not be null. Neither kind nor base is copied:
// both must outlive the reader.
ChartDSrcReader::ChartDSrcReader(QObject *parent, const Description &description, const ChartKind *kind,
                                 const double *base)
    : QObject(parent)
    , m_description(description)
    , m_kind(kind)
    , m_base(base)
    , m_proxy(this)
{
}

// Writers are children of their views, so they are not deleted here.
ChartDSrcReader::~ChartDSrcReader() = default;

double ChartDSrcReader::baseline(double value, int baselineType) const
{
    if (!m_kind->baseline)
        return 0.0;
    return m_kind->baseline(value, m_base ? *m_base : 0.0, baselineType);
}

ChartDSrcWriter *ChartDSrcReader::addView(QObject *object)
{
    auto *view = qobject_cast<IChartView *>(object);
    if (!view || m_views.contains(view))
        return nullptr;
    const QUuid key = QUuid::createUuid();
    // The writer becomes a child of the view object and starts with the value known so far, so a
    // new view need not wait for the next update.
    auto *writer = new ChartDSrcWriter(object, this, key, m_current);
    m_views.insert(view, key);
    m_writers.insert(key, writer);
    // A view deleted without removeView takes its writer along: forget both.
    connect(writer, &QObject::destroyed, this, [this, view, key] {
        m_writers.remove(key);
        // After removeView and a second addView the same view has a new key. The late destruction
        // of the old writer must not remove that new entry, hence the comparison.
        if (m_views.value(view) == key)
            m_views.remove(view);
    });
    return writer;
}

bool ChartDSrcReader::removeView(QObject *object)
{
    auto *view = qobject_cast<IChartView *>(object);
    if (!view || !m_views.contains(view))
        return false;
    // Both entries go at once although the writer is deleted later, so the view can be added again
    // straight away and gets no more updates through the old writer.
    const QUuid key = m_views.take(view);
    ChartDSrcWriter *writer = m_writers.take(key);
    if (writer)
        writer->deleteLater();
    return true;
}

ChartDSrcWriter *ChartDSrcReader::writerOf(IChartView *view) const
{
    const auto found = m_views.constFind(view);
    return found == m_views.cend() ? nullptr : m_writers.value(found.value());
}

QVector<QPointer<ChartDSrcWriter>> ChartDSrcReader::guardedWriters() const
{
    // Guarded copies in key order: a writer's handling may delete writers.
    QVector<QPointer<ChartDSrcWriter>> writers;
    writers.reserve(m_writers.size());
    for (ChartDSrcWriter *writer : m_writers)
        writers.append(writer);
    return writers;
}

// Same lookup as writerOf, but starting from a plain object and logging a failure, for calls that
// expect the view to be shown.
ChartDSrcWriter *ChartDSrcReader::writerFor(QObject *object) const
{
    auto *view = qobject_cast<IChartView *>(object);
    if (!view) {
        qCritical() << "cannot cast to IChartView *";
        return nullptr;
    }
    ChartDSrcWriter *writer = writerOf(view);
    if (!writer)
        qCritical() << "Enexpected key";
    return writer;
}

int ChartDSrcReader::getBaselineType(QObject *view) const
{
    const ChartDSrcWriter *writer = writerFor(view);
    return writer ? writer->baselineType() : -1;
}

void ChartDSrcReader::setBaselineType(QObject *view, int type)
{
    ChartDSrcWriter *writer = writerFor(view);
    if (!writer)
        return;
    // The type must be stored first, because baselineChanged recomputes the curve from the
    // writer's current type.
    writer->setBaselineType(type);
    baselineChanged(qobject_cast<IChartView *>(view));
}

void ChartDSrcReader::onSessionStateChanged(Synchronizer::PendingSession::State state)
{
    // The state is kept whatever it is, but states other than Inactive and Active leave the charts
    // paused or running as they were.
    m_sessionState = int(state);
    if (state == Synchronizer::PendingSession::Inactive)
        emit setPause(true);
    else if (state == Synchronizer::PendingSession::Active)
        emit setPause(false);
}

void ChartDSrcReader::updateHistory(const QJsonObject &data, const QDateTime &time, const QUuid &key)
{
    if (key.isNull()) {
        for (const QPointer<ChartDSrcWriter> &writer : guardedWriters()) {
            if (writer)
                writer->updateHistory(data, time);
        }
        return;
    }
    if (ChartDSrcWriter *writer = m_writers.value(key))
        writer->updateHistory(data, time);
}

void ChartDSrcReader::updateCurrent(const QPair<qreal, bool> &value, const QDateTime &time, bool reset)
{
    // Stored before any writer is told, so a view added later starts from this value even if no
    // view is shown now.
    m_current.setStamp(time, value.second, false);
    m_current.value = convert(value.first);
    // A reset drops the writer's outstanding requests and loads its interval anew; the value
    // itself is then not passed to updateCurrent.
    const auto tell = [this, reset](ChartDSrcWriter *writer) {
        if (reset) {
            writer->clearPending();
            writer->intervalChanged(false);
        } else {
            writer->updateCurrent(m_current);
        }
    };
    // One view, the usual case, needs no guarded list: no writer follows it.
    if (m_writers.size() == 1) {
        tell(m_writers.first());
        return;
    }
    for (const QPointer<ChartDSrcWriter> &writer : guardedWriters()) {
        if (writer)
            tell(writer);
    }
}

double stepIntegral(const QMap<QDateTime, Bam::OptionalField<qreal>> &series, const QDateTime &from,
                    const QDateTime &to)
{
    std::vector<ChartStep> steps;
    steps.reserve(size_t(series.size()));
    for (auto it = series.cbegin(); it != series.cend(); ++it)
        steps.push_back({it.key().toMSecsSinceEpoch(), bool(it.value()), it.value() ? it.value()->value : 0.0});
    return stepIntegral(steps, from.toMSecsSinceEpoch(), to.toMSecsSinceEpoch());
}

PowerDS::PowerDS(QObject *parent, const Description &description, const double *base)
    : ChartDSrcReader(parent, description, &ChartKinds::power, base)
{
}

// Builds both step series from the writer's blocks and integrates them over the view's window.
// Without blocks nothing is emitted, so the last reported figures stand.
void PowerDS::dataUpdated(IChartView *view)
{
    const ChartDSrcWriter *writer = writerOf(view);
    if (!writer)
        return;
    const ChartBlocks &blocks = writer->blocks();
    if (blocks.isEmpty())
        return;
    // The drawn value and the reference, each a step series of the blocks and the tail.
    std::vector<ChartStep> series[2];
    const ChartBlocks::Field fields[2] = {ChartBlocks::Avg, ChartBlocks::Baseline};
    // Blocks carry an average, but the tail carries the last value, so the drawn series reads a
    // different field there.
    const ChartBlocks::Field tailFields[2] = {ChartBlocks::Last, ChartBlocks::Baseline};
    const ChartBlocks::Tail *tail = blocks.tail();
    for (int s = 0; s < 2; ++s) {
        std::vector<ChartStep> &steps = series[s];
        steps.reserve(size_t(blocks.size()) + 1);
        for (int i = 0; i < blocks.size(); ++i) {
            const bool has = blocks.has(i, fields[s]);
            steps.push_back({blocks.time(i), has, has ? blocks.value(i, fields[s]) : 0.0});
        }
        // An entry holds until the next one, so the tail's time ends the last block. As the latest
        // entry it adds no energy of its own.
        if (tail && tail->time.isValid()) {
            const bool has = tail->has(tailFields[s]);
            steps.push_back({tail->time.toMSecsSinceEpoch(), has,
                             has ? (s == 0 ? tail->last : tail->baseline) : 0.0});
        }
        sortSteps(steps);
    }
    const qint64 start = view->fvd().toMSecsSinceEpoch();
    const qint64 end = view->lvd().toMSecsSinceEpoch();
    // The integral is in value-seconds; 3600 turns it into value-hours. A constant 1000 over 7200
    // s gives 2000.
    const double consumed = stepIntegral(series[0], start, end) / 3600.0;
    const double full = stepIntegral(series[1], start, end) / 3600.0;
    if (auto *assistant = qobject_cast<ChartAssistant *>(parent()))
        emit assistant->economy(consumed, full);
}

// Baselines are rewritten before the integration, or the full figure would still follow the old
// type.
void PowerDS::baselineChanged(IChartView *view)
{
    ChartDSrcWriter *writer = writerOf(view);
    if (!writer)
        return;
    writer->recomputeBaselines();
    dataUpdated(view);
}

} // namespace Quor::Ferlo::Logic::Entities
