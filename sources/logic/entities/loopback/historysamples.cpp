/*
 * Makes and reshapes the time series behind the demo's charts. The generators compute plain
 * numbers, pass them through a converter to the stored form and give samples in time order; merge
 * adds several series into one, and the trim functions cut a series in place. The trims find their
 * cut by bisection and merge walks its inputs from front to back, so both need series sorted by
 * time.
 */
#include "logic/entities/loopback/historysamples.h"

#include "system/conversions.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Logic::Entities::HistorySamples {

namespace {

// Generated points in milliseconds since the epoch: comparing local
// date-times converts them each time, numbers do not.
struct Point
{
    qint64 ms;
    quint32 value;
};
using Points = QVector<Point>;

Series toSeries(const Points &points)
{
    Series series;
    series.reserve(points.size());
    for (const Point &point : points)
        series.append(makeSample(QDateTime::fromMSecsSinceEpoch(point.ms), point.value));
    return series;
}

// The time after the peak at which the falling curve reaches v.
qint64 tau(double v, double amplitude, qint64 quarterMs)
{
    // Solves amplitude * cos(t) = v for the time, a quarter period being a quarter turn: v = 0
    // gives one quarter, v = -amplitude two, and half the amplitude two thirds of one. v must lie
    // within the amplitude.
    return qint64(std::acos(v / amplitude) * 2.0 * double(quarterMs) / M_PI);
}

void appendPeriod(Points &points, double amplitude, double levelStep, qint64 quarterMs, qint64 peak,
                  const Converter &converter)
{
    const qint64 period = 4 * quarterMs;
    // Peak and trough get points only when they fall on a level themselves.
    const bool exact = std::fmod(amplitude, levelStep) == 0.0;
    const bool stepped = amplitude > levelStep;
    // The levels k * s strictly inside (0, A).
    int levels = 0;
    if (stepped) {
        while ((levels + 1) * levelStep < amplitude)
            ++levels;
    }
    auto add = [&](qint64 at, double v) { points.append({at, converter(v)}); };

    if (exact)
        add(peak, amplitude);
    for (int k = levels; k >= 1; --k)
        add(peak + tau(k * levelStep, amplitude, quarterMs), k * levelStep);
    add(peak + quarterMs, 0.0);
    for (int k = 1; k <= levels; ++k)
        add(peak + tau(-k * levelStep, amplitude, quarterMs), -k * levelStep);
    if (exact)
        add(peak + 2 * quarterMs, -amplitude);
    // The rising half mirrors the falling one about the trough, so its times are counted back from
    // the period's end; k runs down here to keep the points in time order.
    for (int k = levels; k >= 1; --k)
        add(peak + period - tau(-k * levelStep, amplitude, quarterMs), -k * levelStep);
    add(peak + 3 * quarterMs, 0.0);
    for (int k = 1; k <= levels; ++k)
        add(peak + period - tau(k * levelStep, amplitude, quarterMs), k * levelStep);
}

// Index of the first sample at or after t, or the size when there is none; firstAfter differs only
// in passing over samples at t itself.
int firstNotBefore(const Series &series, const QDateTime &t)
{
    return int(std::lower_bound(series.cbegin(), series.cend(), t,
                                [](const Sample &sample, const QDateTime &time) { return sample.timestamp() < time; })
               - series.cbegin());
}

int firstAfter(const Series &series, const QDateTime &t)
{
    return int(std::upper_bound(series.cbegin(), series.cend(), t,
                                [](const QDateTime &time, const Sample &sample) { return time < sample.timestamp(); })
               - series.cbegin());
}

} // namespace

Sample makeSample(const QDateTime &time, quint32 value, bool valid)
{
    Sample sample;
    sample.setStamp(time, valid, false);
    sample.value = value;
    return sample;
}

QDateTime baseDate()
{
    return QDateTime(QDate::fromString(QStringLiteral("2015-01-01"), Qt::ISODate), QTime(0, 0));
}

Series weekdaySchedule(double offValue, double onValue, const QTime &onTime, const QTime &offTime,
                       const QDateTime &from, const QDateTime &to, const Converter &converter)
{
    Series series;
    if (!from.isValid() || !to.isValid() || to < from)
        return series;
    const quint32 on = converter(onValue);
    const quint32 off = converter(offValue);
    // Calendar days: a day of 23 or 25 hours does not skip or repeat a date.
    const qint64 days = from.date().daysTo(to.date());
    for (qint64 k = 0; k <= days; ++k) {
        const QDate day = from.date().addDays(k);
        if (QDateTime(day, from.time()) > to)
            break;
        if (day.dayOfWeek() <= 5) {
            series.append(makeSample(QDateTime(day, onTime), on));
            series.append(makeSample(QDateTime(day, offTime), off));
        }
    }
    // The days were added whole, so the first and last can reach beyond the period.
    trimFront(series, from);
    trimBack(series, to);
    // The series has to begin at from, so that a reader finds a value there; a sample already
    // standing at that time is kept.
    if (series.isEmpty() || series.first().timestamp() != from) {
        const QTime time = from.time();
        series.prepend(makeSample(from, time >= onTime && time < offTime ? on : off));
    }
    // The schedule ends switched off: with to at noon on a working day, an off sample is added at
    // noon, or replaces the value of one already there.
    if (series.last().value != off) {
        if (series.last().timestamp() == to)
            series.last().value = off;
        else
            series.append(makeSample(to, off));
    }
    return series;
}

Series periodicCurve(double amplitude, double levelStep, qint64 quarterMs, qint64 phaseMs, const QDateTime &from,
                     const QDateTime &to, const Converter &converter)
{
    const qint64 period = 4 * quarterMs;
    if (period <= 0 || levelStep <= 0 || !from.isValid() || !to.isValid())
        return {};
    // Puts the first peak at or before from, at most one period back. The remainder keeps its
    // sign, so a positive one is moved back: a phase of 16 hours in a day's period becomes -8
    // hours. A peak after from would leave the beginning without points.
    qint64 offset = phaseMs % period;
    if (phaseMs > 0)
        offset -= period;
    const qint64 start = from.toMSecsSinceEpoch();
    const qint64 end = to.toMSecsSinceEpoch();
    const qint64 firstPeak = start + offset;

    Points points;
    for (qint64 peak = firstPeak; peak <= end; peak += period)
        appendPeriod(points, amplitude, levelStep, quarterMs, peak, converter);
    // The points are in time order, so the first one that passes the test marks the cut, here and
    // at the end.
    const auto front = std::find_if(points.begin(), points.end(), [start](const Point &p) { return p.ms >= start; });
    points.erase(points.begin(), front);
    const auto back = std::find_if(points.begin(), points.end(), [end](const Point &p) { return p.ms > end; });
    points.erase(back, points.end());
    if (points.isEmpty() || points.first().ms != start) {
        // No level is crossed exactly at the start, so the curve's own value there is computed and
        // rounded by quarter.
        const double v = amplitude * std::cos(2.0 * M_PI * double(start - firstPeak) / double(period));
        points.prepend({start, converter(quarter(v))});
    }
    return toSeries(points);
}

Series onePeriod(double amplitude, double levelStep, qint64 quarterMs, const QDateTime &peak,
                 const Converter &converter)
{
    if (quarterMs <= 0 || levelStep <= 0)
        return {};
    Points points;
    appendPeriod(points, amplitude, levelStep, quarterMs, peak.toMSecsSinceEpoch(), converter);
    return toSeries(points);
}

// Walks all inputs together by time; at each distinct time it adds up the values then in force.
// With 1 at 0 and 2 at 10 in one input and 10 at 5 in another, the result is invalid at 0, 11 at 5
// and 12 at 10.
Series merge(const QVector<const Series *> &inputs, bool averaged, const QVector<int> &weights)
{
    const int n = inputs.size();
    Series merged;
    if (n == 0)
        return merged;
    // Each sample's time converted once.
    QVector<QVector<qint64>> times(n);
    for (int i = 0; i < n; ++i) {
        times[i].reserve(inputs.at(i)->size());
        for (const Sample &sample : *inputs.at(i))
            times[i].append(sample.timestamp().toMSecsSinceEpoch());
    }
    QVector<int> position(n, 0);
    // The sample last reached in each input. Null means the input has not begun, which makes the
    // sum invalid.
    QVector<const Sample *> held(n, nullptr);
    while (true) {
        qint64 earliest = 0;
        int taking = -1;
        for (int i = 0; i < n; ++i) {
            if (position.at(i) < times.at(i).size() && (taking < 0 || times.at(i).at(position.at(i)) < earliest)) {
                earliest = times.at(i).at(position.at(i));
                taking = i;
            }
        }
        if (taking < 0)
            break;
        const Sample *at = nullptr;
        for (int i = 0; i < n; ++i) {
            // Inputs with a sample at the same time advance together, so that time gives one sum
            // and no half-updated one.
            if (position.at(i) < times.at(i).size() && times.at(i).at(position.at(i)) == earliest) {
                held[i] = &inputs.at(i)->at(position.at(i));
                if (!at)
                    at = held.at(i);
                ++position[i];
            }
        }
        bool valid = true;
        quint32 sum = 0;
        for (int i = 0; i < n && valid; ++i) {
            // Unsigned arithmetic wraps, so a negative difference stored as quint32 still lowers
            // the sum; fallbackCurve relies on this. Inputs beyond the list of weights count once.
            if (!held.at(i) || !held.at(i)->isValid())
                valid = false;
            else
                sum += quint32(i < weights.size() ? weights.at(i) : 1) * held.at(i)->value;
        }
        if (valid && averaged)
            sum /= quint32(n);
        // A sample that changes nothing is left out; two invalid ones count as equal whatever
        // their values.
        if (!merged.isEmpty()) {
            const Sample &last = merged.last();
            if (last.isValid() == valid && (!valid || last.value == sum))
                continue;
        }
        merged.append(makeSample(at->timestamp(), valid ? sum : 0, valid));
    }
    return merged;
}

// A sample exactly at t stays, as it does in trimBack.
void trimFront(Series &series, const QDateTime &t)
{
    series.erase(series.begin(), series.begin() + firstNotBefore(series, t));
}

void trimBack(Series &series, const QDateTime &t)
{
    series.erase(series.begin() + firstAfter(series, t), series.end());
}

// Limits only the part after from; samples up to and including from stay. The part may outgrow
// keepMs by a twenty-fourth before it is cut: with 24 hours to keep, nothing happens up to 25
// hours, then it goes back to 24. So the samples are not moved on every append.
void trimLive(Series &series, const QDateTime &from, qint64 keepMs)
{
    if (series.isEmpty())
        return;
    const int live = firstAfter(series, from);
    if (live >= series.size())
        return;
    const QDateTime last = series.last().timestamp();
    if (series.at(live).timestamp().msecsTo(last) <= keepMs + keepMs / 24)
        return;
    const int kept = firstNotBefore(series, last.addMSecs(-keepMs));
    series.erase(series.begin() + live, series.begin() + qMax(live, kept));
}

// Goes down to the quarter below, but the top quarter goes up to the whole number: 2.3 gives 2.25,
// 2.6 gives 2.5, 2.8 gives 3 and -1.3 gives -1.5.
double quarter(double x)
{
    const double f = std::floor(x);
    if (x < f + 0.25)
        return f;
    if (x < f + 0.5)
        return f + 0.25;
    if (x < f + 0.75)
        return f + 0.5;
    return std::ceil(x);
}

Series lightSchedule(const QDateTime &from, const QDateTime &to, const Converter &converter)
{
    return weekdaySchedule(0.0, 1.0, QTime(10, 0), QTime(18, 0), from, to, converter);
}

Series fallbackCurve(const QDateTime &to, const Converter &converter)
{
    constexpr qint64 hour = 3600 * 1000;
    constexpr qint64 day = 24 * hour;
    const QDateTime from = baseDate();
    const quint32 zero = converter(0.0);
    // The curves are added to a base that is already converted, so they must carry differences
    // only. Taking off the converter's zero keeps its offset from entering the sum again with each
    // curve.
    const Converter swing = [&converter, zero](double x) { return converter(x) - zero; };
    // The period is 24 hours, and the phase of 16 hours from midnight puts the peak at 16:00.
    const Series daily = periodicCurve(2.5, 0.5, 6 * hour, 16 * hour, from, to, swing);
    // Four quarters make 365.25 days; the phase is half of that, so the peak falls at the middle
    // of the year.
    const Series yearly = periodicCurve(1.5, 0.5, 7889400000LL, 15778800000LL, from, to, swing);
    Series base;
    // Days after the base date at which the base temperature changes. The first is 0, so all three
    // inputs have a sample at from and the merged curve is valid from its start.
    const int offsets[] = {0, 213, 393, 527, 761};
    const double temperatures[] = {22.0, 22.5, 22.0, 21.5, 22.0};
    for (int i = 0; i < 5; ++i)
        base.append(makeSample(from.addMSecs(offsets[i] * day),
                               System::toHundredths(System::celsiusToKelvin(temperatures[i]))));
    Series curve = merge({&daily, &yearly, &base}, false);
    // The base steps are added whether or not they lie before to, so the merged curve can run past
    // it.
    trimBack(curve, to);
    return curve;
}

} // namespace Quor::Ferlo::Logic::Entities::HistorySamples
