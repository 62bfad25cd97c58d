/*
 * Computes the tick positions and labels of the chart axes from a ChartView's time span and value
 * range. recompute drives the work: it lets the subclass's computePoints rebuild m_points and
 * signals only when the result differs. The time axes place ticks or captions by interval, while
 * the value axes place theirs by the view's minimum and maximum or by fixed tenths of the height.
 */
#include "engine/charts/axes.h"

#include "engine/charts/chartview.h"
#include "engine/ferloui.h"
#include "logic/entities/history/chartassistant.h"
#include "system/conversions.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace Quor::Ferlo::Engine::Charts {

using Logic::Entities::ChartDSrcReader;

Axis::Axis(QQuickItem *parent) : QQuickItem(parent) {}

Axis::~Axis() = default;

void Axis::recompute(Interval::Enum interval, ChartView *view)
{
    std::vector<AxisPoint> before;
    // The swap keeps the old points for the comparison below and hands computePoints an empty
    // list.
    before.swap(m_points);
    computePoints(interval, view);
    if (m_points != before)
        emit pointsChanged();
}

void TimeAxis::setShowLabels(bool value)
{
    if (value == m_showLabels)
        return;
    m_showLabels = value;
    emit showLabelsChanged();
}

namespace {

QDateTime midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

void XAxisBottom::computePoints(Interval::Enum interval, ChartView *view)
{
    // The default locale is fetched again on each run, so a changed language shows at the next
    // recompute.
    m_locale = QLocale();
    m_points.clear();
    const QDateTime start = view->fvd();
    if (!start.isValid())
        return;
    const QDateTime end = view->lvd();
    const qint64 span = start.secsTo(end);
    // An empty or reversed span gets scale 0 instead of a division by zero.
    const double scale = span > 0 ? width() / double(span) : 0.0;
    QDateTime t;
    std::function<QDateTime(const QDateTime &)> step;
    std::function<QString(const QDateTime &)> label;
    const auto clock = [](const QDateTime &at) { return at.time().toString(QStringLiteral("hh:mm")); };
    const auto day = [](const QDateTime &at) { return at.date().toString(QStringLiteral("d")); };
    // Each case rounds the start down to a whole unit, so ticks fall on round times, and the loop
    // below skips those before the start. For an hour from 10:20 to 11:20 on a width of 600, t
    // begins at 10:00, which is skipped; 11:00 lies 2400 s in and lands at 2400 * 600 / 3600 =
    // 400.
    switch (interval) {
    case Interval::Hour:
        t = QDateTime(start.date(), QTime(start.time().hour(), 0));
        step = [](const QDateTime &at) { return at.addSecs(3600); };
        label = clock;
        break;
    case Interval::Day:
        t = midnight(start.date());
        step = [](const QDateTime &at) { return at.addSecs(21600); };
        label = clock;
        break;
    case Interval::Week:
        t = midnight(start.date());
        step = [](const QDateTime &at) { return at.addDays(1); };
        label = day;
        break;
    case Interval::Month:
        t = midnight(QDate(start.date().year(), start.date().month(), 1));
        // The four-day step runs on across the month's end: 29 January is followed by 2 February.
        step = [](const QDateTime &at) { return at.addDays(4); };
        label = day;
        break;
    case Interval::Year:
        t = midnight(QDate(start.date().year(), 1, 1));
        step = [](const QDateTime &at) { return at.addMonths(3); };
        label = [this](const QDateTime &at) {
            return m_locale.standaloneMonthName(at.date().month(), QLocale::LongFormat);
        };
        break;
    case Interval::Undefined:
    case Interval::Custom:
        break;
    }
    // Undefined and Custom leave step empty, and calling an empty std::function would throw. A
    // tick exactly at the end is still included.
    if (step && end.isValid()) {
        for (; !(end < t); t = step(t)) {
            if (!(t < start))
                add(double(start.secsTo(t)) * scale, label(t));
        }
    }
}

void XAxisTop::computePoints(Interval::Enum interval, ChartView *view)
{
    m_locale = QLocale();
    m_points.clear();
    const QDateTime fvd = view->fvd();
    if (!fvd.isValid())
        return;
    const QDateTime lvd = view->lvd();
    const double w = width();
    // One caption in the middle, or two split at the boundary b.
    const auto captions = [&](bool same, const QString &single, const QDateTime &b, const QString &before,
                              const QString &after) {
        if (same) {
            add(w / 2, single);
            return;
        }
        // Each caption is centred in its own part: with w = 600 and the boundary at 200, they
        // stand at 100 and 400.
        const double x = view->xForTime(b);
        add(x / 2, before);
        add((w + x) / 2, after);
    };
    const auto dayCaption = [this](const QDate &date) { return m_locale.toString(date, QStringLiteral("d MMMM")); };
    const auto monthName = [this](int month) { return m_locale.standaloneMonthName(month, QLocale::LongFormat); };
    switch (interval) {
    case Interval::Hour:
    case Interval::Day: {
        // The boundary is the midnight that begins the last day: a view from 4 May 18:00 to 5 May
        // 18:00 splits where 5 May starts.
        const QDateTime b = midnight(lvd.date());
        captions(fvd.date().day() == lvd.date().day(), dayCaption(fvd.date()), b, dayCaption(fvd.date()),
                 dayCaption(b.date()));
        break;
    }
    case Interval::Week:
    case Interval::Month: {
        // The boundary is the first of the last month, and the left caption names the month before
        // it. From 28 December to 3 January that is December, since addMonths also crosses the
        // year.
        const QDateTime b = midnight(QDate(lvd.date().year(), lvd.date().month(), 1));
        captions(fvd.date().month() == lvd.date().month(), monthName(lvd.date().month()), b,
                 monthName(b.date().addMonths(-1).month()), monthName(b.date().month()));
        break;
    }
    case Interval::Year: {
        const QDateTime b = midnight(QDate(lvd.date().year(), 1, 1));
        captions(fvd.date().year() == lvd.date().year(), QString::number(fvd.date().year()), b,
                 QString::number(fvd.date().year()), QString::number(b.date().year()));
        break;
    }
    case Interval::Custom: {
        const QString format = QStringLiteral("d MMM yyyy");
        add(0, m_locale.toString(fvd.date(), format));
        add(w, m_locale.toString(lvd.date(), format));
        break;
    }
    case Interval::Undefined:
        break;
    }
}

void YAxisLeft::computePoints(Interval::Enum, ChartView *view)
{
    m_points.clear();
    const float min = float(view->yMin());
    const float max = float(view->yMax());
    const float range = max - min;
    const float d = magnitude(range);
    const float g = range / (10 * d);
    // The step is 0.2, 0.5 or 1 times d, depending on how much of 10 * d the range fills. If d is
    // 10 and the range 40, g is 0.4 and the step 5.
    float step = g <= 0.2f ? 0.2f * d : g <= 0.5f ? 0.5f * d : d;
    if (step < 0.1f)
        step = 0.1f;
    // Ticks within a twentieth of the range from either end are left out, because the end points
    // get labels of their own there. For 0 to 40 the margin is 2, so a tick at 0 or 40 is dropped
    // and one at 5 stays.
    const float margin = range / 20;
    const float end = d * std::ceil(max / d);
    const QLocale locale;
    const int places = std::max(decimals(range) - 1, 0);
    const auto text = [&](double v) { return locale.toString(v, 'f', places); };
    // The walk runs in single precision while that moves on; where t + step
    // rounds back to t it goes on in double precision.
    float single = d * std::floor(min / d);
    double t = single;
    bool inSingle = true;
    // MaxTicks bounds the steps walked, including those that add no point.
    for (int i = 0; i < MaxTicks && t < double(end); ++i) {
        if (t > double(min + margin) && t < double(max - margin))
            add(view->yForValue(t, ChartDSrcReader::DOUBLE), text(t));
        if (inSingle) {
            const float next = single + step;
            // At 16777216 a float cannot take up a step of 0.5, so next equals single and the walk
            // would stand still without the switch to double.
            if (next != single) {
                single = next;
                t = single;
                continue;
            }
            inSingle = false;
        }
        t += double(step);
    }
    const auto endPoint = [&](double v) {
        add(view->yForValue(v, ChartDSrcReader::DOUBLE), text(System::truncateToTenths(v)));
    };
    endPoint(min);
    // A flat view gets the one end point only.
    if (!view->isFlat())
        endPoint(max);
}

void YPercentAxis::computePoints(Interval::Enum, ChartView *view)
{
    bool hasPercent = false;
    for (const Logic::Entities::ChartAssistant *assistant : view->assistants()) {
        const ChartDSrcReader *reader = assistant ? assistant->chartDS() : nullptr;
        hasPercent = hasPercent || (assistant && assistant->show() && reader && reader->dataType() == ChartDSrcReader::PERCENT);
    }
    // The eleven points are set in every case; without a shown percent reader just their labels
    // are empty. Positions run from the bottom up: at height 200, 30 percent is at 200 * 0.7 =
    // 140.
    m_points.assign(11, AxisPoint());
    const QLocale locale;
    for (int i = 0; i <= 10; ++i) {
        m_points[size_t(i)].pos = view->height() * (1 - i / 10.0);
        m_points[size_t(i)].label = hasPercent ? locale.toString(i * 10) : QString();
    }
}

void YTemperatureAxis::computePoints(Interval::Enum, ChartView *view)
{
    m_points.clear();
    const auto &graphs = view->graphs();
    // Without a visible segment in a DOUBLE graph the axis stays empty.
    const bool any = std::any_of(graphs.begin(), graphs.end(), [](const Graph *graph) {
        return graph->hasVisibleSegment() && graph->dataType() == ChartDSrcReader::DOUBLE;
    });
    if (any) {
        const QLocale locale;
        const float min = float(view->yMin());
        const float max = float(view->yMax());
        if (view->isFlat()) {
            add(view->yForValue(min, ChartDSrcReader::DOUBLE), locale.toString(min, 'f', 1));
        } else {
            for (int i = 0; i <= 10; ++i) {
                // The range is cut into ten equal parts with both ends labelled: 18 to 23 gives
                // 18.00, 18.50 and so on up to 23.00, in the locale's format.
                const float v = min + float(i) * (max - min) / 10;
                add(view->yForValue(v, ChartDSrcReader::DOUBLE), locale.toString(v, 'f', 2));
            }
        }
    }
}

} // namespace Quor::Ferlo::Engine::Charts
