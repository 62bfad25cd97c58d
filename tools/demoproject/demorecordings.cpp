// The value recordings demo mode replays: sensor and valve logs on the
// 2252.649 s grid of their logger, on/off schedules every 12 h and the
// lighting logs on a 4-minute grid, each with its fixed count, span and range.
#include "demoproject.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace DemoProject {

namespace {

constexpr qint64 minute = 60 * 1000;
constexpr qint64 hour = 60 * minute;
constexpr qint64 day = 24 * hour;
constexpr qint64 loggerStep = 2252649; // ms

// Recordings hold local wall-clock texts; they are computed in UTC so the
// build machine's zone never enters them, and written in the C locale so its
// digits do not either.
QDateTime at(int year, int month, int dayOfMonth, int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(year, month, dayOfMonth), QTime(h, m, s, ms), Qt::UTC);
}

// Fixed-seed numbers; the mapping to ranges is ours, so every platform draws the same.
class Random
{
public:
    explicit Random(quint32 seed) : m_engine(seed) {}
    double unit() { return m_engine() / 4294967296.0; }
    double between(double a, double b) { return a + (b - a) * unit(); }
    int below(int n) { return int(m_engine() % quint32(n)); }

private:
    std::mt19937 m_engine;
};

struct Sample
{
    QDateTime time;
    double raw;
};

// Keeps `keep` of the grid points start + k * step (k = 0 .. count-1): never
// the excluded ones, always the pinned ones and both ends, the others
// dropped at random.
QVector<QDateTime> pickGrid(const QDateTime &start, qint64 step, int count, int keep, Random &random,
                            const std::function<bool(const QDateTime &)> &excluded,
                            const std::function<bool(const QDateTime &)> &pinned)
{
    QVector<QDateTime> candidates;
    QVector<int> droppable;
    for (int k = 0; k < count; ++k) {
        const QDateTime time = start.addMSecs(k * step);
        if (k != 0 && k != count - 1 && excluded(time))
            continue;
        if (k != 0 && k != count - 1 && !pinned(time))
            droppable.append(candidates.size());
        candidates.append(time);
    }
    const int drop = candidates.size() - keep;
    Q_ASSERT(drop >= 0 && drop <= droppable.size());
    // A partial Fisher-Yates shuffle picks the dropped ones.
    for (int i = 0; i < drop; ++i)
        std::swap(droppable[i], droppable[i + random.below(droppable.size() - i)]);
    QVector<bool> dropped(candidates.size(), false);
    for (int i = 0; i < drop; ++i)
        dropped[droppable.at(i)] = true;
    QVector<QDateTime> result;
    for (int i = 0; i < candidates.size(); ++i)
        if (!dropped.at(i))
            result.append(candidates.at(i));
    return result;
}

QString stampText(const QDateTime &time)
{
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

bool never(const QDateTime &)
{
    return false;
}

// Spreads the raw values over [low, high] in steps of `step`, so the smallest
// becomes low and the largest high exactly.
QByteArray render(const QVector<Sample> &samples, quint32 low, quint32 high, quint32 step)
{
    double min = samples.first().raw;
    double max = min;
    for (const Sample &s : samples) {
        min = qMin(min, s.raw);
        max = qMax(max, s.raw);
    }
    const double steps = double(high - low) / step;
    QJsonArray values;
    for (const Sample &s : samples) {
        const double position = max > min ? (s.raw - min) / (max - min) : 0;
        const quint32 value = low + quint32(std::lround(position * steps)) * step;
        values.append(QJsonObject{{QStringLiteral("timeStamp"), stampText(s.time)},
                                  {QStringLiteral("value"), qint64(value)}});
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("values"), values}}).toJson(QJsonDocument::Compact);
}

double hourOfDay(const QDateTime &time)
{
    return time.time().msecsSinceStartOfDay() / double(hour);
}

bool workday(const QDateTime &time)
{
    return time.date().dayOfWeek() <= 5;
}

// The logger of the sensor recordings -------------------------------------

const QDateTime loggerStart = at(2016, 3, 17, 16, 43, 11, 831);
constexpr int loggerPoints = 2236; // to 2016-05-14 23:14:22.346

// The hour that most European clocks skip on 2016-03-27 has no local time.
bool skippedHour(const QDateTime &time)
{
    return time.date() == QDate(2016, 3, 27) && time.time().hour() == 2;
}

QVector<Sample> sample(const QVector<QDateTime> &times, const std::function<double(const QDateTime &, double)> &f)
{
    QVector<Sample> samples;
    const qint64 span = times.first().msecsTo(times.last());
    for (const QDateTime &time : times)
        samples.append({time, f(time, double(times.first().msecsTo(time)) / span)});
    return samples;
}

double daily(const QDateTime &time, double peakHour)
{
    return std::cos(2 * M_PI * (hourOfDay(time) - peakHour) / 24);
}

// 12 h schedules: on at 08:00, off at 20:00, from 2016-12-01 to 2016-12-15.
QByteArray schedule(double on)
{
    QJsonArray values;
    for (int d = 1; d <= 15; ++d)
        for (int h : {8, 20})
            values.append(QJsonObject{
                {QStringLiteral("timeStamp"), stampText(at(2016, 12, d, h, 0))},
                {QStringLiteral("value"), h == 8 ? on : 0}});
    return QJsonDocument(QJsonObject{{QStringLiteral("values"), values}}).toJson(QJsonDocument::Compact);
}

} // namespace

QVector<File> recordings()
{
    Random random(20161201);
    // Temperature, humidity, pressure and air valve share the logger's 981 readings.
    const QVector<QDateTime> logged = pickGrid(loggerStart, loggerStep, loggerPoints, 981, random, skippedHour, never);
    const QVector<QDateTime> valveLogged =
        pickGrid(loggerStart, loggerStep, loggerPoints, 1148, random, skippedHour, never);

    double walk = 0;
    const QVector<Sample> temperature = sample(logged, [&](const QDateTime &t, double season) {
        walk = qBound(-1.5, walk + random.between(-0.4, 0.4), 1.5);
        return 12 + 14 * season + 5 * daily(t, 16) + walk;
    });
    const QVector<Sample> humidity = sample(logged, [&](const QDateTime &t, double season) {
        return 55 - 10 * season - 8 * daily(t, 16) + random.between(-2, 2);
    });
    double pressure = 0;
    const QVector<Sample> pressures = sample(logged, [&](const QDateTime &t, double) {
        pressure = qBound(-20.0, pressure + random.between(-1, 1), 20.0);
        return pressure + 3 * daily(t, 10);
    });
    const QVector<Sample> flap = sample(logged, [&](const QDateTime &t, double season) {
        const double h = hourOfDay(t);
        return workday(t) && h >= 8 && h < 20 ? 20 + 15 * season + random.between(0, 5) : 0;
    });
    const QVector<Sample> valve = sample(valveLogged, [&](const QDateTime &t, double season) {
        return qMax(0.0, 18 - 16 * season - 4 * daily(t, 16) + random.between(-2, 2));
    });

    // The lighting logs: every 4 minutes from 2016-12-01 00:00.
    const QDateTime lightStart = at(2016, 12, 1, 0, 0);
    const int lightPoints = 15 * 24 * 15; // to 2016-12-15 23:56
    auto daytime = [](const QDateTime &t) { return hourOfDay(t) >= 8 && hourOfDay(t) <= 20; };
    auto dayEnds = [](const QDateTime &t) { return t.time() == QTime(8, 0) || t.time() == QTime(20, 0); };

    const QVector<Sample> total = sample(pickGrid(lightStart, 4 * minute, lightPoints, 5231, random, never, never),
                                         [&](const QDateTime &t, double) {
                                             const double h = hourOfDay(t);
                                             if (h < 7 || h >= 20)
                                                 return 900 + random.between(0, 40);
                                             const double level = workday(t) ? 1500 : 250;
                                             return 900 + level * std::sin(M_PI * (h - 7) / 13) + random.between(0, 60);
                                         });
    // The light sensors report by day only: 08:00 to 20:00, then 12 h of silence.
    const QVector<Sample> sensors = sample(
        pickGrid(lightStart, 4 * minute, 14 * 24 * 15 + 20 * 15 + 1, 2621, random,
                 [&](const QDateTime &t) { return !daytime(t); }, dayEnds),
        [&](const QDateTime &t, double) {
            const double h = hourOfDay(t);
            return 200 + 600 * std::sin(M_PI * qBound(0.0, (h - 8) / 12, 1.0)) * random.between(0.7, 1.0);
        });
    const QVector<Sample> attendance = sample(pickGrid(lightStart, 4 * minute, lightPoints, 5135, random, never, never),
                                              [&](const QDateTime &t, double) {
                                                  const double h = hourOfDay(t);
                                                  if (h < 8 || h >= 19)
                                                      return 100 + random.between(0, 20);
                                                  return (workday(t) ? 500 : 150) + random.between(0, 200);
                                              });

    return {
        {QStringLiteral("TmpLbkData.json"), render(temperature, 27915, 30815, 50)},
        {QStringLiteral("HumiLbkData.json"), render(humidity, 2025, 3815, 5)},
        {QStringLiteral("PressLbkData.json"), render(pressures, 2025, 3815, 1)},
        {QStringLiteral("FlapLbkData.json"), render(flap, 0, 3515, 5)},
        {QStringLiteral("ValveLbkData.json"), render(valve, 0, 3235, 5)},
        {QStringLiteral("OnOffLbkData.json"), schedule(100)},
        {QStringLiteral("LightTotal.json"), render(total, 900, 2459, 1)},
        {QStringLiteral("LightSensors.json"), render(sensors, 190, 809, 1)},
        {QStringLiteral("LightAttendance.json"), render(attendance, 100, 800, 1)},
        {QStringLiteral("LightPercentage.json"), schedule(850)},
    };
}

} // namespace DemoProject
