/*
 * Turns the recorded blocks of one equipment channel into time-ordered points, finds the slice
 * that the view's window shows with its value range, and builds the line and fill vertices from
 * it. Loading points resets the slice, so the visible range has to be updated again before a
 * selection or a paint reads it. Points without a value stay in the list marked invalid and break
 * the line into runs. The view supplies the window, the y mapping and the graph type, where 0
 * means straight segments and other values mean steps.
 */
#include "engine/charts/graph.h"

#include "engine/charts/chartnodes.h"
#include "engine/charts/chartview.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/history/chartdsrcwriter.h"

#include <QDebug>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Engine::Charts {

using Logic::Entities::ChartAssistant;
using Logic::Entities::ChartDSrcReader;
using Logic::Entities::ChartDSrcWriter;

// Any value other than UPPER prints as Average.
QDebug operator<<(QDebug debug, Channel::Enum channel)
{
    // Restores the caller's stream settings on return, so nospace() does not leak into the rest of
    // its output.
    QDebugStateSaver saver(debug);
    debug.nospace() << (channel == Channel::UPPER ? "Upper" : "Average");
    return debug;
}

// The view becomes the QObject parent and so deletes the graph. Name, type and data type are read
// once here; without an assistant, or without its reader for the data type, the members keep their
// defaults.
Graph::Graph(ChartView *view, ChartAssistant *assistant, int channel, const QColor &colour)
    : QObject(view), m_view(view), m_assistant(assistant), m_channel(channel), m_borderColor(colour),
      m_fillColor(colour)
{
    // The fill starts at about half opacity (128 of 255), whatever alpha the given colour had; the
    // border keeps that alpha.
    m_fillColor.setAlpha(128);
    if (assistant) {
        if (const ChartDSrcReader *reader = assistant->chartDS())
            m_dataType = reader->dataType();
        m_name = assistant->name();
        m_type = assistant->type();
    }
}

Graph::~Graph() = default;

void Graph::setBorderColor(const QColor &colour)
{
    if (colour == m_borderColor)
        return;
    m_borderColor = colour;
    emit borderColorChanged();
}

// Takes the colour with its own alpha; the half opacity of the constructor is not applied again.
void Graph::setFillColor(const QColor &colour)
{
    if (colour == m_fillColor)
        return;
    m_fillColor = colour;
    emit fillColorChanged();
}

ChartDSrcReader *Graph::dataSource() const
{
    return m_assistant ? m_assistant->chartDS() : nullptr;
}

namespace {

using Logic::Entities::ChartBlocks;

// The blocks as records: each block and its data an object.
struct GraphRecordSource
{
    // Held by reference, so the blocks must outlive this object; buildPoints() finishes with it
    // before the caller returns.
    const Bam::TimeBlocks &blocks;
    bool upper;

    int size() const { return blocks.timeBlocks.size(); }
    QDateTime time(int i) const { return blocks.timeBlocks.at(i)->time; }
    // Null both for a block without data and for data without the wanted field, so one test covers
    // both cases.
    const Bam::OptionalField<qreal> *field(int i) const
    {
        const Bam::TimeBlockData *data = blocks.timeBlocks.at(i)->data.constData();
        if (!data)
            return nullptr;
        const Bam::OptionalField<qreal> &field = upper ? data->baseline : data->avg;
        return field ? &field : nullptr;
    }
    // Leaves *value untouched when it returns false.
    bool value(int i, double *value) const
    {
        const Bam::OptionalField<qreal> *f = field(i);
        if (f)
            *value = (*f)->value;
        return f;
    }
    // Looks at the average even when upper is set: a gap is judged by the average for both
    // channels.
    bool hasAvg(int i) const
    {
        const Bam::TimeBlockData *data = blocks.timeBlocks.at(i)->data.constData();
        return data && data->avg;
    }
    // Needs a block with data. buildPoints() asks for the length after value() succeeded, which
    // proves the data is there.
    qint32 len(int i) const { return blocks.timeBlocks.at(i)->data->len; }
    // False means there is no tail block. A tail that lacks the wanted field still returns true,
    // with valid false and value 0, and becomes an invalid point.
    bool tail(QDateTime *time, bool *valid, double *value) const
    {
        const Bam::TailBlock *tail = blocks.tailBlock.data();
        if (!tail)
            return false;
        // The average channel ends in the latest reading, not in an average.
        const Bam::OptionalField<qreal> &field = upper ? tail->baseline : tail->last;
        *time = tail->time;
        *valid = bool(field);
        *value = field ? field->value : 0.0;
        return true;
    }
};

// The writer's own columns.
struct GraphColumnSource
{
    const ChartBlocks &blocks;
    bool upper;

    int size() const { return blocks.size(); }
    // UTC matters to the displayed time, not to the order: the stored milliseconds already fix the
    // instant.
    QDateTime time(int i) const { return QDateTime::fromMSecsSinceEpoch(blocks.time(i), Qt::UTC); }
    bool value(int i, double *value) const
    {
        const ChartBlocks::Field field = upper ? ChartBlocks::Baseline : ChartBlocks::Avg;
        if (!blocks.has(i, field))
            return false;
        *value = blocks.value(i, field);
        return true;
    }
    bool hasAvg(int i) const { return blocks.has(i, ChartBlocks::Avg); }
    qint32 len(int i) const { return blocks.lens()[i]; }
    bool tail(QDateTime *time, bool *valid, double *value) const
    {
        const ChartBlocks::Tail *tail = blocks.tail();
        if (!tail)
            return false;
        const ChartBlocks::Field field = upper ? ChartBlocks::Baseline : ChartBlocks::Last;
        *time = tail->time;
        *valid = tail->has(field);
        *value = !*valid ? 0.0 : upper ? tail->baseline : tail->last;
        return true;
    }
};

// Gives a point at the start of each block, a second one where a value must be held up to a gap,
// and one for the tail. With blockMs 60000, a block at 10:00 of length 3 and value 5, followed by
// a block without average, yields 5 at 10:00, 5 at 10:03 and then an invalid point. The last block
// gets no hold point, because nothing follows it to show a gap.
template<typename Source>
void buildPoints(std::vector<GraphPoint> &points, const Source &source, qint64 blockMs)
{
    const int n = source.size();
    // The upper bound: two points per block and one tail, so the loop does not reallocate.
    points.reserve(size_t(n) * 2 + 1);
    for (int i = 0; i < n; ++i) {
        const QDateTime time = source.time(i);
        double v = 0;
        if (!source.value(i, &v)) {
            points.push_back({time, 0, false});
            continue;
        }
        points.push_back({time, v, true});
        // The value holds to the end of the block before a gap.
        if (i + 1 < n && !source.hasAvg(i + 1))
            points.push_back({time.addMSecs(qint64(source.len(i)) * blockMs), v, true});
    }
    QDateTime tailTime;
    bool valid = false;
    double value = 0;
    if (source.tail(&tailTime, &valid, &value))
        points.push_back({tailTime, value, valid});
    // Milliseconds are stored once here, so painting can place points without converting a
    // QDateTime for every vertex.
    for (GraphPoint &p : points)
        p.ms = p.dt.toMSecsSinceEpoch();
}

} // namespace

// Copies the values out of the writer, so new blocks reach the graph through another call. A null
// writer leaves it empty.
void Graph::setData(const ChartDSrcWriter *writer, int channel)
{
    // The visible range belongs to the old points until the next layout.
    m_points.clear();
    m_first = m_last = 0;
    if (!writer)
        return;
    buildPoints(m_points, GraphColumnSource{writer->blocks(), channel == Channel::UPPER}, writer->blockMs());
    fillGaps();
}

// The same as setData() for blocks held as records; the caller gives the block length unit, and
// the blocks are needed during the call only.
void Graph::setBlocks(const Bam::TimeBlocks *blocks, qint64 blockMs, int channel)
{
    m_points.clear();
    m_first = m_last = 0;
    if (!blocks)
        return;
    buildPoints(m_points, GraphRecordSource{*blocks, channel == Channel::UPPER}, blockMs);
    fillGaps();
}

// Gives invalid points the last valid value before them, and leading ones the first valid value:
// invalid, 3, invalid, 5 becomes 3, 3, 3, 5. They stay invalid and are not drawn, but
// computeMinMax() reads them without checking, and their placeholder 0 would stretch the range. If
// no point is valid the zeros remain.
void Graph::fillGaps()
{
    const auto firstValid = std::find_if(m_points.begin(), m_points.end(), [](const GraphPoint &p) { return p.valid; });
    if (firstValid == m_points.end())
        return;
    float carried = float(firstValid->value);
    for (GraphPoint &p : m_points) {
        if (p.valid)
            carried = float(p.value);
        else
            p.value = carried;
    }
}

// Needs points sorted by time for the binary searches. Both indices are inclusive and reach one
// point past the window, so lines run to its edges: with points at 0, 10, 20 and 30 s and a window
// from 12 to 18 s, the slice is points 1 to 2.
void Graph::updateVisibleRange(const QDateTime &fvd, const QDateTime &lvd)
{
    const unsigned n = unsigned(m_points.size());
    if (n == 0) {
        m_first = m_last = 0;
        return;
    }
    if (n == 1) {
        m_first = m_last = 0;
    } else {
        const auto byTime = [](const GraphPoint &p, const QDateTime &t) { return p.dt < t; };
        // The last point not after fvd.
        const auto afterFvd = std::upper_bound(m_points.begin(), m_points.end(), fvd,
                                               [](const QDateTime &t, const GraphPoint &p) { return t < p.dt; });
        const unsigned notAfter = unsigned(afterFvd - m_points.begin());
        // The cap at n - 2 leaves a following point for the first segment even when the window
        // starts after the last point.
        m_first = notAfter == 0 ? 0 : std::min(notAfter - 1, n - 2);
        // The first point not before lvd.
        const unsigned notBefore = unsigned(std::lower_bound(m_points.begin(), m_points.end(), lvd, byTime) - m_points.begin());
        m_last = std::clamp(notBefore, 1u, n - 1);
    }
    // Trims invalid points from the front. With no valid point in the slice, m_first can end up
    // past m_last, which marks it as empty.
    if (!m_points[m_first].valid) {
        unsigned i = m_first + 1;
        while (i <= m_last && !m_points[i].valid)
            ++i;
        m_first = std::min(i, n - 1);
    }
    if (m_last >= m_first && !m_points[m_last].valid && m_last > 0) {
        unsigned i = m_last - 1;
        while (i > 0 && !m_points[i].valid)
            --i;
        // Stops at most one below m_first, so an all-invalid slice ends with m_last < m_first
        // instead of reaching back to older points.
        m_last = std::max(i, m_first == 0 ? 0u : m_first - 1);
    }
    if (m_first < m_last)
        computeMinMax(fvd, lvd);
    else
        m_min = m_max = 0;
}

// Expects m_first < m_last, which updateVisibleRange() checks, so the neighbours read below exist.
// Types other than BOOL and DOUBLE leave the previous range in place.
void Graph::computeMinMax(const QDateTime &fvd, const QDateTime &lvd)
{
    switch (m_dataType) {
    case Type::BOOL:
        m_min = 0;
        m_max = 100;
        return;
    case Type::DOUBLE:
        break;
    default:
        return;
    }
    const auto widen = [this](double v) {
        m_min = std::min(m_min, v);
        m_max = std::max(m_max, v);
    };
    // A step holds the first point's value into the window, so that value counts in full even if
    // its time lies before the left edge.
    if (m_view->graphType() != 0) {
        m_min = m_max = m_points[m_first].value;
        // A step draws its jump to the last point's value at that point's
        // time: inside the window, that value is on screen too.
        const GraphPoint &last = m_points[m_last];
        if (last.valid && !(lvd < last.dt))
            widen(last.value);
    } else {
        // Straight lines count where they cross the window edges, not at the off-screen points:
        // from 10 at 0 s to 20 at 10 s, a window starting at 5 s counts 15.
        m_min = m_max = interpolate(m_points[m_first], m_points[m_first + 1], fvd);
        widen(interpolate(m_points[m_last - 1], m_points[m_last], lvd));
    }
    for (unsigned i = m_first + 1; i < m_last; ++i)
        widen(m_points[i].value);
}

// Works in whole seconds. Points less than a second apart give a zero span and return the first
// value, which avoids a division by zero.
double Graph::interpolate(const GraphPoint &p, const GraphPoint &q, const QDateTime &t)
{
    const qint64 span = p.dt.secsTo(q.dt);
    if (span == 0)
        return p.value;
    // Clamping holds the nearer end outside the segment: between 10 at 0 s and 20 at 10 s, 4 s
    // gives 14 and 15 s gives 20.
    const double f = std::clamp(double(p.dt.secsTo(t)) / double(span), 0.0, 1.0);
    return (1 - f) * p.value + f * q.value;
}

// Probes the visible slice at t. Outside it the selection just becomes invalid and keeps its old
// values; the signal is sent in both cases.
void Graph::selectAt(const QDateTime &t)
{
    m_selection.valid = false;
    if (!m_points.empty() && !(t < m_points[m_first].dt) && !(m_points[m_last].dt < t)) {
        unsigned idx = m_first;
        // Searches backwards for the last point strictly before t, and falls back to m_first when
        // t is its time. The test precedes the decrement, so the unsigned index is not used after
        // wrapping at 0. Exactly at a later point's time, a straight line gives that point's value
        // while a step still gives the one before the jump.
        for (unsigned i = m_last; i-- > m_first;) {
            if (m_points[i].dt < t) {
                idx = i;
                break;
            }
        }
        const GraphPoint &p = m_points[idx];
        double val = p.value;
        if (p.valid && m_view->graphType() == 0)
            val = idx + 1 < m_points.size() ? interpolate(p, m_points[idx + 1], t) : m_points.back().value;
        // The view's own selection must already hold the new x.
        m_selection.x = m_view->selection().x;
        m_selection.y = m_view->yForValue(val, m_dataType);
        m_selection.val = val;
        m_selection.dt = t;
        // Inside a gap the selection is active but not valid, and val is the carried value.
        m_selection.valid = p.valid;
        m_selection.active = true;
    }
    emit selectionChanged();
}

namespace {

using Vertex = QSGGeometry::Point2D;

// The window's device pixels over a view's item coordinates (no rotation):
// device = item * scale + offset on each axis.
struct PixelGrid
{
    double xScale = 1;
    double xOffset = 0;
    double yScale = 1;
    double yOffset = 0;

    // Maps two item points to the scene; their difference is the scale. An item at scene x 10,
    // unscaled, at a pixel ratio of 2 gets scale 2 and offset 20.
    static PixelGrid underItem(const QQuickItem *item)
    {
        const QPointF origin = item->mapToScene(QPointF(0, 0));
        const QPointF unit = item->mapToScene(QPointF(1, 1)) - origin;
        const double ratio = item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
        return {unit.x() * ratio, origin.x() * ratio, unit.y() * ratio, origin.y() * ratio};
    }
    // Moves v to the centre of its device pixel and back to item units: with scale 2 and offset
    // 20, 3.2 is device 26.4, centre 26.5, and returns 3.25. A scale of zero or less leaves v
    // alone, which also avoids dividing by zero.
    static double snap(double v, double scale, double offset)
    {
        return scale > 0 ? (std::floor(v * scale + offset) + 0.5 - offset) / scale : v;
    }
    double snapX(double x) const { return snap(x, xScale, xOffset); }
    double snapY(double y) const { return snap(y, yScale, yOffset); }
};

// Thins a run of connected screen points to what each pixel column shows:
// its first and last point, its highest and lowest with their neighbours
// (the very segments that draw the tips), and the two points around the
// column's centre, where the fill is sampled. The dropped points lie inside
// the column between kept ones, on a path over the same rows; zooming in
// keeps every point again.
class ColumnThinner
{
public:
    // Window device pixel of item x: (x * scale + offset).
    ColumnThinner(std::vector<Vertex> &out, double scale, double offset) : m_out(out), m_scale(scale), m_offset(offset)
    {
    }

    // Expects points in time order, so that a column, once left, does not come back.
    void add(float x, float y)
    {
        const Kept p{m_seq++, x, y};
        const double device = x * m_scale + m_offset;
        const double column = std::floor(device);
        if (!m_open || column != m_column) {
            // Must come before the resets below: m_last still holds the old column's last point.
            flush();
            m_open = true;
            m_column = column;
            m_first = m_top = m_bottom = p;
            for (Slot *slot : {&m_topBefore, &m_topAfter, &m_bottomBefore, &m_bottomAfter, &m_centreBefore, &m_centreAfter})
                slot->set = false;
            // The first point is highest and lowest at once, so the next one is the neighbour of
            // both. Its earlier neighbour needs no slot, being the kept last point of the column
            // before.
            m_awaitTop = m_awaitBottom = true;
            m_awaitCentre = false;
        } else {
            // Neighbours are filled in before the new extremes are tested; otherwise a new tip
            // would be taken as its own neighbour.
            if (m_awaitTop)
                m_topAfter = {p, true};
            if (m_awaitBottom)
                m_bottomAfter = {p, true};
            if (m_awaitCentre && device > m_column + 0.5)
                m_centreAfter = {p, true};
            m_awaitTop = m_awaitBottom = false;
            m_awaitCentre = m_awaitCentre && !m_centreAfter.set;
            // Smaller y is higher on screen. m_last is still the point before p here, as it is
            // updated at the end.
            if (y < m_top.y) {
                m_top = p;
                m_topBefore = {m_last, true};
                m_topAfter.set = false;
                m_awaitTop = true;
            }
            if (y > m_bottom.y) {
                m_bottom = p;
                m_bottomBefore = {m_last, true};
                m_bottomAfter.set = false;
                m_awaitBottom = true;
            }
        }
        if (device <= m_column + 0.5) {
            m_centreBefore = {p, true};
            m_centreAfter.set = false;
            m_awaitCentre = true;
        }
        m_last = p;
    }

    // Has to be called once more after the last add(), or the final column is lost. A repeated
    // call does nothing.
    void flush()
    {
        if (!m_open)
            return;
        m_open = false;
        // Four fixed points and up to six neighbours fill the ten places.
        Kept kept[10] = {m_first, m_top, m_bottom, m_last};
        int n = 4;
        for (const Slot *slot : {&m_topBefore, &m_topAfter, &m_bottomBefore, &m_bottomAfter, &m_centreBefore, &m_centreAfter}) {
            if (slot->set)
                kept[n++] = slot->point;
        }
        // One point can hold several roles, so sorting by sequence number restores the path order
        // and puts duplicates side by side. A column with a single point collects it several times
        // and writes it once.
        std::sort(kept, kept + n, [](const Kept &a, const Kept &b) { return a.seq < b.seq; });
        for (int i = 0; i < n; ++i) {
            if (i == 0 || kept[i].seq != kept[i - 1].seq)
                m_out.push_back({kept[i].x, kept[i].y});
        }
    }

private:
    struct Kept
    {
        unsigned seq;
        float x;
        float y;
    };
    struct Slot
    {
        Kept point;
        bool set;
    };

    std::vector<Vertex> &m_out;
    double m_scale;
    double m_offset;
    unsigned m_seq = 0;
    bool m_open = false;
    double m_column = 0;
    Kept m_first{}, m_last{}, m_top{}, m_bottom{};
    Slot m_topBefore{}, m_topAfter{}, m_bottomBefore{}, m_bottomAfter{}, m_centreBefore{}, m_centreAfter{};
    bool m_awaitTop = false;
    bool m_awaitBottom = false;
    bool m_awaitCentre = false;
};

} // namespace

// Rebuilds the geometry from the visible slice and returns whether the node differs from what it
// held.
bool Graph::updateNode(GraphSGNode *node) const
{
    // Screen points of the runs of valid points; a run of one draws nothing.
    std::vector<Vertex> vertices;
    // Each entry is the index just past a run's last vertex.
    std::vector<size_t> runEnds;
    const float h = float(m_view->height());
    // As ChartView::xForTime, in whole seconds from the first visible time.
    const qint64 origin = m_view->fvd().toMSecsSinceEpoch();
    const double span = m_view->spanSecs();
    const double scale = span > 0 ? m_view->width() / span : 0.0;
    // The origin is subtracted in 64-bit integers first; epoch milliseconds would lose their low
    // digits in a float.
    const auto xOf = [origin, scale](const GraphPoint &p) { return float(scale * double((p.ms - origin) / 1000)); };
    const auto yOf = [this](const GraphPoint &p) { return float(m_view->yForValue(p.value, m_dataType)); };
    const bool everyPoint = m_view->drawsEveryPoint();
    // Columns and rows of the window's device pixels, where the view lies in it.
    const PixelGrid grid = PixelGrid::underItem(m_view);
    if (m_first < m_last) {
        for (unsigned i = m_first; i <= m_last;) {
            if (!m_points[i].valid) {
                ++i;
                continue;
            }
            const size_t runStart = vertices.size();
            // A fresh thinner per run keeps points on either side of a gap from being merged.
            ColumnThinner thinner(vertices, grid.xScale, grid.xOffset);
            for (; i <= m_last && m_points[i].valid; ++i) {
                if (everyPoint)
                    vertices.push_back({xOf(m_points[i]), yOf(m_points[i])});
                else
                    thinner.add(xOf(m_points[i]), yOf(m_points[i]));
            }
            thinner.flush();
            // Thinning keeps the first and last point, so a run of two or more still has a
            // segment.
            if (vertices.size() - runStart < 2)
                vertices.resize(runStart);
            else
                runEnds.push_back(vertices.size());
        }
    }
    // On pixel centres, a point that moves within its pixel (the newest
    // point a second later, a value a hair higher) leaves the geometry as it
    // was: the node stays clean and the window draws no frame for it.
    for (Vertex &v : vertices)
        v.set(float(grid.snapX(v.x)), float(grid.snapY(v.y)));
    // A run of k points has k - 1 segments. Runs of 4 and 3 points give 7 - 2 = 5 segments: 30
    // fill vertices, and 10 line vertices when straight or 20 when stepped. The loop writes
    // through raw pointers, so these sizes must match what it emits.
    const int s = int(vertices.size() - runEnds.size());
    const bool straight = m_view->graphType() == 0;
    std::vector<Vertex> fill(size_t(6 * s));
    std::vector<Vertex> line(size_t((straight ? 2 : 4) * s));
    Vertex *f = fill.data();
    Vertex *l = line.data();
    size_t runStart = 0;
    for (const size_t runEnd : runEnds) {
        for (size_t i = runStart; i + 1 < runEnd; ++i) {
            const float x1 = vertices[i].x;
            const float y1 = vertices[i].y;
            const float x2 = vertices[i + 1].x;
            const float y2 = vertices[i + 1].y;
            // Steps hold the first value to the next point, then jump.
            const float yEnd = straight ? y2 : y1;
            (l++)->set(x1, y1);
            if (!straight) {
                (l++)->set(x2, y1);
                (l++)->set(x2, y1);
            }
            (l++)->set(x2, y2);
            (f++)->set(x1, y1);
            (f++)->set(x1, h);
            (f++)->set(x2, h);
            (f++)->set(x1, y1);
            (f++)->set(x2, h);
            (f++)->set(x2, yEnd);
        }
        runStart = runEnd;
    }
    // The results are joined with |= so that every setter runs; a short-circuiting || would skip
    // the rest after the first change.
    bool changed = node->setLineColor(m_borderColor);
    changed |= node->setFillColor(m_fillColor);
    changed |= node->setGridHeight(h);
    changed |= GraphSGNode::setVertices(node->fillNode(), fill);
    changed |= GraphSGNode::setVertices(node->lineNode(), line);
    return changed;
}

} // namespace Quor::Ferlo::Engine::Charts
