/*
 * Shows graphs over a time window and keeps layout, selection and painting in step with it. The
 * window is a start, m_state->fvd, and a length that follows from m_interval. Data arrive through
 * one writer per assistant: its signal leads to dataChanged(), which refills the graphs, and
 * updateGeometry() then derives the value range, the scale, the selections and the axis ticks and
 * asks for a repaint. Slides and the following of the newest point go through animateTo(), whose
 * steps come back through setFirstVisible(). The view owns the assistants it is given and deletes
 * them in release().
 */
#include "engine/charts/chartview.h"

#include "engine/charts/chartnodes.h"
#include "engine/ferloui.h"
#include "engine/swipehelper.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/history/chartdsrcwriter.h"
#include "system/conversions.h"
#include "system/coreoptions.h"

#include <QMetaType>
#include <QQuickWindow>
#include <QTouchEvent>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Quor::Ferlo::Engine::Charts {

using Logic::Entities::ChartAssistant;
using Logic::Entities::ChartDSrcReader;
using Logic::Entities::ChartDSrcWriter;

namespace {

// A drag slides once it passes two layout cells; without a layout (no
// window yet) the default cell of 48 pixels stands in.
float slideThreshold()
{
    const FerloUI *ui = FerloUI::instance();
    return ui ? ui->size(2.0f) : 2.0f * 48.0f;
}

constexpr double RevealMs = 500;

// Decides when a range counts as a single level. The scale is then 0, which keeps tiny noise from
// being stretched over the whole height and avoids a division by almost nothing.
bool flat(double x)
{
    return System::truncateToTenths(x) == 0;
}

} // namespace

// ---------------------------------------------------------------------------

XAxisAnimation::XAxisAnimation(ChartView *view) : QAbstractAnimation(view), m_view(view) {}

void XAxisAnimation::setRange(const QDateTime &from, const QDateTime &to)
{
    m_from = from;
    m_to = to;
}

void XAxisAnimation::updateCurrentTime(int ms)
{
    // Interpolates in seconds between the two starts. From 08:00 to 12:00, half of DurationMs
    // gives 0.5 of 14,400 seconds and a start at 10:00, so the window is off its boundaries while
    // the slide runs; at full time it lands on m_to.
    const double progress = double(ms) / DurationMs;
    const qint64 secs = m_from.secsTo(m_to);
    m_view->setFirstVisible(m_from.addSecs(qint64(double(secs) * progress)));
}

// ---------------------------------------------------------------------------

ChartView::ChartView(QQuickItem *parent)
    : QQuickItem(parent), m_animation(this), m_state(new ChartViewState)
{
    // Update() requests no repaint while the view is hidden, so becoming visible has to lay it out
    // and ask for one.
    connect(this, &QQuickItem::visibleChanged, this, &ChartView::updateGeometry);
    connect(this, &QQuickItem::widthChanged, this, &ChartView::updateGeometry);
    connect(this, &QQuickItem::widthChanged, this, &ChartView::startWaitingWriters);
    connect(this, &QQuickItem::heightChanged, this, &ChartView::updateGeometry);
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::graphTypeChanged, this, &ChartView::startExpand);
    setAcceptedMouseButtons(Qt::AllButtons);
    setInterval(Interval::Hour);
    setFlag(ItemHasContents);
}

ChartView::~ChartView()
{
    // The state goes last: release() can emit graphsChanged, and a slot that asks the view for its
    // window reads m_state.
    release();
    delete m_state;
}

// --- window ----------------------------------------------------------------

QDateTime ChartView::alignToInterval(const QDateTime &t) const
{
    // An invalid time stands for now. That is how showCurrentPeriod(), and a dataSpan() without
    // points, lead to the present window.
    const QDateTime at = t.isValid() ? t : QDateTime::currentDateTime();
    const QDate date = at.date();
    switch (m_interval) {
    case Interval::Hour:
        // Windows of this interval start at multiples of four hours: 14:37 gives 4 * (14 / 4) = 12
        // in integer division, so 12:00.
        return QDateTime(date, QTime(4 * (at.time().hour() / 4), 0));
    case Interval::Day:
    case Interval::Custom:
        return QDateTime(date, QTime(0, 0));
    case Interval::Week:
        // dayOfWeek() is 1 on Monday, so a Wednesday, 3, goes back two days.
        return QDateTime(date.addDays(1 - date.dayOfWeek()), QTime(0, 0));
    case Interval::Month:
        return QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0));
    case Interval::Year:
        return QDateTime(QDate(date.year(), 1, 1), QTime(0, 0));
    case Interval::Undefined:
        break;
    }
    return QDateTime();
}

QDateTime ChartView::lvd() const
{
    const QDateTime &fvd = m_state->fvd;
    if (!fvd.isValid())
        return QDateTime();
    // The end is the moment the next period starts. From Day upwards the steps follow the
    // calendar, so February, or a day on which the clocks change, gets its true length and
    // spanSecs() varies from window to window.
    switch (m_interval) {
    case Interval::Hour:
        return fvd.addSecs(14400);
    case Interval::Day:
        return fvd.addDays(1);
    case Interval::Week:
        return fvd.addDays(7);
    case Interval::Month:
        return fvd.addMonths(1);
    case Interval::Year:
        return fvd.addYears(1);
    case Interval::Custom:
        // A Custom interval set without dates spans one day.
        return fvd.addDays(std::max(m_customDays, 1));
    case Interval::Undefined:
        break;
    }
    return QDateTime();
}

double ChartView::spanSecs() const
{
    const QDateTime end = lvd();
    // Without a valid end the length is 0, and xForTime() tests for that before it divides.
    return end.isValid() ? double(m_state->fvd.secsTo(end)) : 0.0;
}

void ChartView::showCurrentPeriod()
{
    animateTo(QDateTime());
    Update();
}

void ChartView::setInterval(int value)
{
    if (value < Interval::Undefined || value > Interval::Custom) {
        qWarning() << "Chart interval out of range:" << value;
        return;
    }
    if (value == m_interval)
        return;
    m_interval = Interval::Enum(value);
    // The old start is kept as the hint for the new window: from Week to Day the view shows the
    // Monday that opened the week, and from Month to Week the week that holds the 1st.
    m_state->fvd = alignToInterval(m_state->fvd);
    emit fvdChanged();
    emit intervalChanged(false);
    Update();
}

void ChartView::setInterval(QDate startDt, QDate endDt)
{
    m_interval = Interval::Custom;
    m_state->fvd = QDateTime(startDt, QTime(0, 0));
    // A chosen period has to stay put: with alignEnd set, the next dataChanged() would slide to
    // the newest point.
    setAlignEnd(false);
    // Both dates are included: the 3rd and the 5th are two days apart but span three.
    m_customDays = int(startDt.daysTo(endDt)) + 1;
    emit intervalChanged(false);
    emit fvdChanged();
    Update();
}

// Zooms around the time under centerX. The start moves by the gap between that time and the one
// the same fraction has in the new span. In a Day from 00:00, a quarter across is 06:00; in a
// four-hour window a quarter is 01:00, so the start moves five hours to 05:00 and is aligned to
// 04:00. The alignment means the anchor need not stay exactly under centerX.
void ChartView::zoomTo(Interval::Enum newInterval, int centerX)
{
    if (newInterval == m_interval)
        return;
    // Without a width the fraction is 0, and the window's start serves as the anchor.
    const float f = width() > 0 ? float(centerX) / float(width()) : 0.0f;
    const QDateTime anchor = m_state->fvd.addSecs(qint64(spanSecs() * f));
    // spanSecs() depends on m_interval, so the anchor has to be computed before this assignment
    // and p after it.
    m_interval = newInterval;
    const QDateTime p = m_state->fvd.addSecs(qint64(spanSecs() * f));
    m_state->fvd = alignToInterval(m_state->fvd.addSecs(p.secsTo(anchor)));
    emit fvdChanged();
    emit intervalChanged(false);
    Update();
}

void ChartView::zoomOut(int centerX)
{
    if (SwipeHelper *helper = SwipeHelper::instance())
        helper->startTracking(true);
    // Year is the upper end: from there the target equals the present interval and zoomTo()
    // returns. A Custom window goes to Year too.
    zoomTo(Interval::Enum(std::min(int(m_interval) + 1, int(Interval::Year))), centerX);
}

void ChartView::zoomIn(int centerX)
{
    if (SwipeHelper *helper = SwipeHelper::instance())
        helper->startTracking(true);
    Interval::Enum target = Interval::Enum(std::max(int(m_interval) - 1, int(Interval::Hour)));
    // Custom is a free length and not a step of the scale, so zooming in from it also leads to
    // Year.
    if (m_interval == Interval::Custom)
        target = Interval::Year;
    zoomTo(target, centerX);
}

bool ChartView::isAnimating() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void ChartView::animateTo(const QDateTime &target)
{
    // A request made during a slide is dropped, not queued. While alignEnd is set, the next
    // dataChanged() asks again.
    if (isAnimating())
        return;
    // The window start sits on a boundary, the newest point hardly ever: the
    // window that holds the target is the one to compare.
    const QDateTime dest = alignToInterval(target);
    if (m_state->fvd == dest)
        return;
    // Without a valid start there is nothing to slide from: both ends are dest, and the first step
    // sets it.
    const QDateTime from = m_state->fvd.isValid() ? m_state->fvd : dest;
    m_animation.setRange(from, dest);
    m_animation.start();
}

void ChartView::setFirstVisible(const QDateTime &t)
{
    // Layout runs before the signals, so their slots find the scale and ticks of the new window.
    // The selection below is refreshed even for an unchanged start, since with alignEnd it depends
    // on the data as well.
    if (t != m_state->fvd) {
        m_state->fvd = t;
        updateGeometry();
        emit graphMoved(false, m_state->alignEnd);
        emit fvdChanged();
    }
    updateSelection();
}

QDateTime ChartView::slideTarget(const QDateTime &from, int d) const
{
    // Calendar steps keep an aligned start on its boundary: one month back from 1 March is 1
    // February, while a shift by the seconds of March would miss it.
    switch (m_interval) {
    case Interval::Hour:
        return from.addSecs(qint64(d * spanSecs()));
    case Interval::Day:
        return from.addDays(d);
    case Interval::Week:
        return from.addDays(7 * d);
    case Interval::Month:
        return from.addMonths(d);
    case Interval::Year:
        return from.addYears(d);
    case Interval::Custom:
        return from.addDays(qint64(d) * m_customDays);
    case Interval::Undefined:
        break;
    }
    return QDateTime();
}

void ChartView::slideGraph(bool bForward)
{
    const QDateTime t = slideTarget(m_state->fvd, bForward ? 1 : -1);
    const QDateTime end = t.addSecs(qint64(spanSecs()));
    const auto span = dataSpan();
    // Slides only when the neighbouring window overlaps the data. Going forward from 08:00-12:00
    // with the newest point at 13:10, the target 12:00-16:00 starts before that point and ends
    // after it, so the view slides and also begins to follow new data.
    if (t < span.second && span.first < end)
        animateTo(t);
    // Comes after the slide has started, so that the animateTo() inside setAlignEnd() finds it
    // running and returns.
    setAlignEnd(span.second < end);
}

void ChartView::setAlignEnd(bool value)
{
    if (value != m_state->alignEnd) {
        m_state->alignEnd = value;
        emit alignEndChanged();
        Update();
    }
    // Outside the test for a change: setting the flag again still brings the view back to the
    // newest point.
    if (m_state->alignEnd)
        animateTo(dataSpan().second);
}

QPair<QDateTime, QDateTime> ChartView::dataSpan() const
{
    QDateTime first;
    QDateTime last;
    for (const Graph *graph : m_graphs) {
        // Only the first and last points are read, so a graph's points must be in time order. If
        // no graph has points, both ends of the result are invalid.
        const auto &points = graph->points();
        if (points.empty())
            continue;
        if (!first.isValid() || points.front().dt < first)
            first = points.front().dt;
        if (!last.isValid() || last < points.back().dt)
            last = points.back().dt;
    }
    // The store keeps UTC; the view's own times are local.
    return {first.toLocalTime(), last.toLocalTime()};
}

// --- y layout and mapping --------------------------------------------------

bool ChartView::isFlat() const
{
    return flat(m_state->yMax - m_state->yMin);
}

void ChartView::updateGeometry()
{
    // min starts high and max low, so the first DOUBLE graph with a visible segment replaces both.
    // BOOL and PERCENT graphs have fixed scales in yForValue() and do not widen the range.
    double min = 999999999;
    double max = -999999999;
    bool anyDouble = false;
    const QDateTime first = m_state->fvd;
    const QDateTime last = lvd();
    for (Graph *graph : m_graphs) {
        graph->updateVisibleRange(first, last);
        if (graph->hasVisibleSegment() && graph->dataType() == Graph::Type::DOUBLE) {
            min = std::min(min, graph->min());
            max = std::max(max, graph->max());
            anyDouble = true;
        }
    }
    ChartViewState &s = *m_state;
    if (m_yFullSize) {
        s.bottomMargin = flat(max - min) ? 0.5 : 0;
        s.rangeFraction = flat(max - min) ? 0 : 1.0;
    } else if (!anyDouble) {
        min = max = 0;
    } else if (m_bottomFixed) {
        min = 0;
        // With a fixed bottom, zero lies on the lower edge and the maximum at 95 percent of the
        // height: on 200 pixels a maximum of 50 gives 200 * 0.95 / 50 = 3.8 pixels per unit.
        if (!flat(max)) {
            s.bottomMargin = 0;
            s.rangeFraction = 0.95;
        } else if (max > 0) {
            // A positive level too small to scale is drawn at mid-height and a zero level along
            // the bottom, which keeps the two apart.
            s.bottomMargin = 0.5;
            s.rangeFraction = 0;
        } else {
            s.bottomMargin = 0;
            s.rangeFraction = 0.5;
        }
    } else if (flat(max - min)) {
        s.bottomMargin = 0.5;
        s.rangeFraction = 0;
    } else {
        // Leaves 5 percent of the height free below and above. For values from 10 to 30 on 200
        // pixels the scale is 200 * 0.9 / 20 = 9, which puts 10 at y = 189 and 30 at y = 9.
        s.bottomMargin = 0.05;
        s.rangeFraction = 0.9;
    }
    s.yMin = min;
    s.yMax = max;
    // With a scale of 0 the value drops out of yForValue(), and bottomMargin alone places the
    // line.
    s.yScale = flat(s.yMax - s.yMin) ? 0 : height() * s.rangeFraction / (s.yMax - s.yMin);
    updateGraphSelections();
    if (!m_graphs.empty()) {
        for (Axis *axis : {m_topAxis, m_bottomAxis, m_leftAxis, m_rightAxis}) {
            if (axis)
                axis->recompute(m_interval, this);
        }
    }
    Update();
}

double ChartView::yForValue(double value, Graph::Type type) const
{
    const double h = height();
    // The drawn types all end one pixel up: a BOOL that is off and 0 percent lie at height - 1,
    // while a BOOL that is on and 100 percent lie at -1, which the clip in updatePaintNode()
    // leaves room for.
    switch (type) {
    case Graph::Type::BOOL:
        return h - (value > 0 ? h : 0) - 1;
    case Graph::Type::DOUBLE:
        return h - ((value - m_state->yMin) * m_state->yScale + h * m_state->bottomMargin) - 1;
    case Graph::Type::PERCENT:
        return h * (100 - value) / 100 - 1;
    case Graph::Type::NULLT:
        break;
    }
    return 0;
}

double ChartView::xForTime(const QDateTime &t) const
{
    const double span = spanSecs();
    // Times outside the window are not clamped: they map below 0 or beyond the width.
    return span > 0 ? width() * double(m_state->fvd.secsTo(t)) / span : 0.0;
}

// --- selection -------------------------------------------------------------

void ChartView::selectX(double x)
{
    m_selection.x = std::clamp(x, 0.0, 1.0);
    updateSelection();
    setAlignEnd(false);
}

void ChartView::updateSelection()
{
    if (m_state->alignEnd) {
        QDateTime last = dataSpan().second;
        if (!last.isValid())
            last = QDateTime::currentDateTime();
        const qint64 span = m_state->fvd.secsTo(lvd());
        // While following, the selection sits on the newest point: one hour into a four-hour
        // window it is 3,600 / 14,400 = 0.25. The clamp matters during a slide, when that point
        // can lie outside the window.
        const double x = span != 0 ? std::clamp(double(m_state->fvd.secsTo(last)) / double(span), 0.0, 1.0) : 0.0;
        if (x != m_selection.x) {
            m_selection.x = x;
            emit selectionChanged();
        }
    }
    // x is a fraction of the window, so the same x stands for another time once the start or the
    // span changes.
    m_selection.dt = m_state->fvd.addSecs(qint64(spanSecs() * m_selection.x));
    updateGraphSelections();
    Update();
}

void ChartView::updateGraphSelections()
{
    if (m_graphs.empty())
        return;
    // The points are in UTC and t is local, but QDateTime compares moments, so neither needs
    // converting.
    const QDateTime t = m_state->fvd.addSecs(qint64(spanSecs() * m_selection.x));
    for (Graph *graph : m_graphs)
        graph->selectAt(t);
    // The value, y and validity of the selection come from the last graph, and are filled only
    // when there are at least two.
    if (m_graphs.size() >= 2) {
        const Graph *graph = m_graphs.back();
        const auto &points = graph->points();
        m_selection.valid = false;
        if (!points.empty() && !(t < points[graph->first()].dt) && !(points[graph->last()].dt < t)) {
            unsigned chosen = graph->first();
            // Finds the latest point strictly before t: with points at 10:00, 10:10 and 10:20, a t
            // of 10:15 picks 10:10, and a t of exactly 10:10 picks 10:00. last() needs no test, as
            // t is not after it. The comparison comes before the decrement, so a first() of 0 ends
            // the loop before a wrapped index is used.
            for (unsigned i = graph->last(); i-- > graph->first();) {
                if (points[i].dt < t) {
                    chosen = i;
                    break;
                }
            }
            const GraphPoint &p = points[chosen];
            m_selection.val = p.value;
            m_selection.valid = p.valid;
            m_selection.y = yForValue(p.value, graph->dataType());
        }
    }
    emit selectionChanged();
}

// --- assistants and graphs -------------------------------------------------

bool ChartView::validIndex(int idx, const char *operation) const
{
    // A null entry counts as missing: forgetAssistant() leaves one behind so that the other
    // assistants keep their indexes.
    if (idx >= 0 && size_t(idx) < m_assistants.size() && m_assistants[size_t(idx)])
        return true;
    qWarning().nospace() << "Chart " << operation << ": no assistant at " << idx << " (" << m_assistants.size()
                         << " given)";
    return false;
}

void ChartView::setAssistants(const Assistants &list)
{
    if (list == m_assistants)
        return;
    // The assistants of the old list are stopped and scheduled for deletion here, which is why an
    // equal list has to return before this.
    release();
    m_assistants = list;
    // An assistant deleted by its owner takes its graphs and writer along.
    for (ChartAssistant *assistant : m_assistants) {
        // The connections are kept so that release() can cut them; otherwise the later deletion of
        // old assistants would call forgetAssistant() on the next list.
        if (assistant)
            m_assistantGuards << connect(assistant, &QObject::destroyed, this, &ChartView::forgetAssistant);
    }
    emit assistantsChanged();
}

void ChartView::show(int idx, int ch, QColor colour)
{
    if (!validIndex(idx, "show"))
        return;
    ChartAssistant *assistant = m_assistants[size_t(idx)];
    // One graph for each pair of assistant and channel: a repeated show() returns before it
    // reaches start().
    for (const Graph *graph : m_graphs) {
        if (graph->assistant() == assistant && graph->channel() == ch)
            return;
    }
    // The channels of one assistant share a writer. When there is none to be had, the graph is
    // still added but dataChanged() gives it no points.
    if (!m_writers.contains(assistant)) {
        ChartDSrcReader *reader = assistant->chartDS();
        ChartDSrcWriter *writer = reader ? reader->addView(this) : nullptr;
        if (writer) {
            connect(writer, &ChartDSrcWriter::timeBlocksChanged, this, &ChartView::dataChanged);
            m_writers.insert(assistant, writer);
            writer->startLive();
            // A page laid out after its chart was shown (a bar's delegate
            // on completion) has no width yet: the writer sized its request
            // to nothing.
            if (!(width() > 0))
                m_waiting.append(assistant);
        }
    }
    m_graphs.push_back(new Graph(this, assistant, ch, colour));
    updateSelection();
    emit graphsChanged();
    assistant->start();
}

void ChartView::startWaitingWriters()
{
    if (!(width() > 0) || m_waiting.isEmpty())
        return;
    // The list is emptied before the loop, so an assistant appended during it waits for the next
    // change of width.
    const QList<ChartAssistant *> waiting = std::exchange(m_waiting, {});
    for (ChartAssistant *assistant : waiting) {
        ChartDSrcWriter *writer = m_writers.value(assistant);
        if (!writer)
            continue;
        // The restart that sent nothing would take the first answer as its own and drop it.
        writer->clearPending();
        writer->startLive();
    }
}

void ChartView::dropWriter(ChartAssistant *assistant)
{
    // Calls into the assistant further down, which must therefore still be alive;
    // forgetAssistant() cannot use this method and halts the writer itself.
    m_waiting.removeAll(assistant);
    ChartDSrcWriter *writer = m_writers.take(assistant);
    if (!writer)
        return;
    writer->halt();
    disconnect(writer, &ChartDSrcWriter::timeBlocksChanged, this, &ChartView::dataChanged);
    if (ChartDSrcReader *reader = assistant->chartDS())
        reader->removeView(this);
}

void ChartView::hide(int idx, int ch)
{
    if (!validIndex(idx, "hide"))
        return;
    ChartAssistant *assistant = m_assistants[size_t(idx)];
    // Partitioning keeps the graphs to delete intact behind gone, where std::remove_if would leave
    // unspecified pointers. It also keeps the order of the rest, on which the choice of the last
    // graph for the selection depends.
    const auto gone = std::stable_partition(m_graphs.begin(), m_graphs.end(), [&](const Graph *graph) {
        return !(graph->assistant() == assistant && graph->channel() == ch);
    });
    for (auto it = gone; it != m_graphs.end(); ++it)
        delete *it;
    m_graphs.erase(gone, m_graphs.end());
    updateSelection();
    emit graphsChanged();
    // keys() returns a copy, so dropWriter() can take entries out during the loop. A writer goes
    // only when its assistant has no graph left.
    for (ChartAssistant *shown : m_writers.keys()) {
        const bool hasGraph = std::any_of(m_graphs.begin(), m_graphs.end(),
                                          [shown](const Graph *graph) { return graph->assistant() == shown; });
        if (!hasGraph)
            dropWriter(shown);
    }
    assistant->stop();
    dataChanged();
}

void ChartView::release()
{
    // The order counts. Dropping a writer needs its assistant alive, so that comes first; the
    // guards are cut before the assistants are scheduled for deletion; and deleteLater() keeps
    // them alive until control returns to the event loop, after the graphs are gone.
    for (ChartAssistant *assistant : m_writers.keys())
        dropWriter(assistant);
    m_writers.clear();
    for (const QMetaObject::Connection &guard : qAsConst(m_assistantGuards))
        disconnect(guard);
    m_assistantGuards.clear();
    for (ChartAssistant *assistant : m_assistants) {
        if (!assistant)
            continue;
        assistant->stop();
        assistant->deleteLater();
    }
    // No graph may keep an assistant that is about to go.
    const bool hadGraphs = !m_graphs.empty();
    for (Graph *graph : m_graphs)
        delete graph;
    m_graphs.clear();
    m_assistants.clear();
    if (hadGraphs)
        emit graphsChanged();
}

void ChartView::forgetAssistant(QObject *object)
{
    // destroyed is emitted by ~QObject, when the ChartAssistant part no longer exists. The pointer
    // serves only for comparison and lookup; no method may be called through it.
    auto *assistant = static_cast<ChartAssistant *>(object);
    m_waiting.removeAll(assistant);
    // Its reader goes with it: the writer, a child of this view, is ours to delete.
    if (ChartDSrcWriter *writer = m_writers.take(assistant)) {
        writer->halt();
        writer->deleteLater();
    }
    const auto gone = std::stable_partition(m_graphs.begin(), m_graphs.end(),
                                            [assistant](const Graph *graph) { return graph->assistant() != assistant; });
    const bool removed = gone != m_graphs.end();
    for (auto it = gone; it != m_graphs.end(); ++it)
        delete *it;
    m_graphs.erase(gone, m_graphs.end());
    std::replace(m_assistants.begin(), m_assistants.end(), assistant, static_cast<ChartAssistant *>(nullptr));
    if (removed) {
        emit graphsChanged();
        updateGeometry();
    }
}

void ChartView::dataChanged()
{
    for (Graph *graph : m_graphs) {
        // A graph whose assistant has no writer keeps the points it has.
        if (const ChartDSrcWriter *writer = m_writers.value(graph->assistant()))
            graph->setData(writer, graph->channel());
    }
    updateGeometry();
    // animateTo() compares whole windows, so this slides only when the newest point enters another
    // one: in an Hour window from 12:00 a point at 13:10 changes nothing, while one at 16:01 moves
    // the start to 16:00.
    if (m_state->alignEnd)
        animateTo(dataSpan().second);
}

// --- properties ------------------------------------------------------------

void ChartView::setTopAxis(Axis *axis)
{
    // No ticks are computed here: a new axis gets them at the next updateGeometry(), provided
    // there are graphs.
    m_topAxis = axis;
    emit topAxisChanged();
}

void ChartView::setBottomAxis(Axis *axis)
{
    m_bottomAxis = axis;
    emit bottomAxisChanged();
}

void ChartView::setLeftAxis(Axis *axis)
{
    m_leftAxis = axis;
    emit leftAxisChanged();
}

void ChartView::setRightAxis(Axis *axis)
{
    if (axis == m_rightAxis)
        return;
    m_rightAxis = axis;
    emit rightAxisChanged();
}

void ChartView::setBottomFixed(bool value)
{
    if (value == m_bottomFixed)
        return;
    // The setter lays nothing out itself, unlike setGraphType(); updateGeometry() reads the flag
    // on its next run.
    m_bottomFixed = value;
    emit bottomFixedChanged();
}

void ChartView::setYFullSize(bool value)
{
    if (value == m_yFullSize)
        return;
    m_yFullSize = value;
    emit yFullSizeChanged();
}

void ChartView::setGraphType(int value)
{
    if (value == m_graphType)
        return;
    m_graphType = value;
    emit graphTypeChanged();
    updateGeometry();
}

void ChartView::setLineColor(const QColor &colour)
{
    if (colour == m_lineColor)
        return;
    m_lineColor = colour;
    emit lineColorChanged();
}

void ChartView::setDrawsEveryPoint(bool value)
{
    if (value == m_everyPoint)
        return;
    m_everyPoint = value;
    Update();
}

void ChartView::startExpand()
{
    // Starts the reveal over: updatePaintNode() widens the clip by this timer's time and clears
    // the flag after RevealMs.
    m_state->revealing = true;
    m_state->revealTimer.restart();
    Update();
}

void ChartView::Update()
{
    // Set even while the view is hidden, and it stays set; until then updatePaintNode() hands back
    // its node unfilled.
    m_state->hasContent = true;
    if (isVisible())
        update();
}

// --- input -----------------------------------------------------------------

void ChartView::pressAt(const QPoint &p)
{
    m_state->pressed = true;
    m_state->pressX = p.x();
    m_state->pressY = p.y();
    const auto span = dataSpan();
    const bool before = span.first.isValid() && span.first < m_state->fvd;
    const QDateTime end = lvd();
    const bool after = end.isValid() && span.second.isValid() && end < span.second;
    SwipeHelper *helper = SwipeHelper::instance();
    if (!helper)
        return;
    if (before || after)
        helper->showAt(mapToScene(p));
    // The sides are crossed because a drag to the left leads to later times: data after the window
    // feed the left hint, data before it the right one.
    helper->showLeft(after);
    helper->showRight(before);
}

void ChartView::moveTo(const QPoint &p)
{
    if (!m_state->pressed)
        return;
    if (SwipeHelper *helper = SwipeHelper::instance())
        helper->trackMove(mapToScene(p));
    if (!m_graphs.empty() && std::abs(m_state->pressX - p.x()) > slideThreshold()) {
        slideGraph(m_state->pressX > p.x());
        m_state->pressed = false;
    }
}

void ChartView::releasePress()
{
    m_state->pressed = false;
    if (SwipeHelper *helper = SwipeHelper::instance())
        helper->startTracking(true);
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    pressAt(event->localPos().toPoint());
    // An item that does not accept the press loses the mouse grab, and with it the moves and the
    // release.
    event->accept();
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    moveTo(event->localPos().toPoint());
    event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    Q_UNUSED(event)
    releasePress();
}

// --- painting --------------------------------------------------------------

QSGNode *ChartView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<ChartSGNode *>(oldNode);
    if (!node)
        node = new ChartSGNode;
    if (!m_state->hasContent || !isVisible())
        return node;
    // Only what changed is marked dirty: a pass that changes no pixel leaves
    // the scene graph clean, and the window draws no frame for it.
    node->setGraphCount(int(m_graphs.size()));
    for (size_t i = 0; i < m_graphs.size(); ++i)
        m_graphs[i]->updateNode(node->graphNode(int(i)));
    // m_revealClock, when set, replaces the timer as the source of the elapsed milliseconds.
    const qint64 elapsed = m_revealClock ? m_revealClock() : m_state->revealTimer.elapsed();
    const double progress = m_state->revealing ? std::min(double(elapsed) / RevealMs, 1.0) : 1.0;
    // The corners are inclusive: at half progress a width of 300 gives a right corner of 149 and
    // so 150 visible pixels. The top is at -1 because yForValue() can return that.
    node->setClipRect(QRect(QPoint(0, -1), QPoint(int(width() * progress) - 1, int(height() + 2) - 2)));
    node->updateFrame(QRectF(0, 0, width(), height()), m_bottomAxis ? &m_bottomAxis->pointsRef() : nullptr,
                      m_leftAxis ? &m_leftAxis->pointsRef() : nullptr, m_lineColor);
    // An unfinished pass asks for another one. The pass that reaches 1.0 has already set the full
    // width, so the repaints end with it.
    if (m_state->revealing) {
        if (progress >= 1.0)
            m_state->revealing = false;
        else
            Update();
    }
    return node;
}

// ---------------------------------------------------------------------------

Chart::Chart(QQuickItem *parent) : ChartView(parent) {}

void Chart::setUseGestures(bool value)
{
    if (value == m_useGestures)
        return;
    m_useGestures = value;
    emit useGesturesChanged();
}

void Chart::touchEvent(QTouchEvent *event)
{
    if (event->type() == QEvent::TouchBegin) {
        m_touchStarted = true;
        if (!m_useGestures) {
            // Qt can turn a touch that nobody accepts into mouse events, which ChartView handles
            // on its own.
            event->ignore();
            return;
        }
    } else if (!m_useGestures || !m_touchStarted) {
        // Reached after a zoom too, since that clears m_touchStarted: a pinch zooms once, and the
        // rest of it is ignored until the next TouchBegin.
        event->ignore();
        return;
    }
    event->accept();
    const auto &points = event->touchPoints();
    if (points.size() == 1) {
        const QTouchEvent::TouchPoint &point = points.first();
        switch (point.state()) {
        case Qt::TouchPointPressed:
            pressAt(point.startPos().toPoint());
            break;
        case Qt::TouchPointMoved:
            moveTo(point.lastPos().toPoint());
            break;
        case Qt::TouchPointReleased:
            releasePress();
            break;
        default:
            break;
        }
    } else if (points.size() == 2) {
        const QTouchEvent::TouchPoint &a = points.at(0);
        const QTouchEvent::TouchPoint &b = points.at(1);
        if (a.state() == Qt::TouchPointReleased || b.state() == Qt::TouchPointReleased)
            return;
        // Only the horizontal distance counts, time being the x axis. Fingers that start 100
        // pixels apart zoom in beyond 150 and out below 50; in between nothing happens.
        const double d0 = std::abs(a.startPos().x() - b.startPos().x());
        const double d1 = std::abs(a.lastPos().x() - b.lastPos().x());
        const int centre = int((a.lastPos().x() + b.lastPos().x()) / 2);
        if (d1 > 1.5 * d0) {
            zoomIn(centre);
            m_touchStarted = false;
        } else if (d1 < 0.5 * d0) {
            zoomOut(centre);
            m_touchStarted = false;
        }
    }
}

// ---------------------------------------------------------------------------

namespace {

// Null pointers stay in the list, so its indexes match those that show() and hide() take.
template<typename T>
QVariantList toList(const std::vector<T *> &list)
{
    QVariantList out;
    for (T *item : list)
        out << QVariant::fromValue(item);
    return out;
}

} // namespace

// Can be called repeatedly: Qt refuses a second converter for the same pair of types with a
// warning, and the checks avoid that.
void registerChartViewTypes()
{
    using Assistants = ChartView::Assistants;
    qRegisterMetaType<Assistants>();
    qRegisterMetaType<ChartView::Graphs>();
    qRegisterMetaType<Selection>("Quor::Ferlo::Engine::Charts::Selection");
    qRegisterMetaType<AxisPoint>();
    qRegisterMetaType<std::vector<AxisPoint>>();
    // QML hands lists over as variant lists; entries that are no assistant are dropped.
    if (!QMetaType::hasRegisteredConverterFunction<QVariantList, Assistants>()) {
        QMetaType::registerConverter<QVariantList, Assistants>([](const QVariantList &list) {
            Assistants out;
            for (const QVariant &v : list) {
                // A dropped entry leaves no gap, so later assistants move up and their indexes
                // differ from those in the QML list.
                if (auto *assistant = qobject_cast<ChartAssistant *>(v.value<QObject *>()))
                    out.push_back(assistant);
            }
            return out;
        });
    }
    if (!QMetaType::hasRegisteredConverterFunction<Assistants, QVariantList>())
        QMetaType::registerConverter<Assistants, QVariantList>(&toList<ChartAssistant>);
}

} // namespace Quor::Ferlo::Engine::Charts
