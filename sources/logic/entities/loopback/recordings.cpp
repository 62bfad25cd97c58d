/*
 * Loads or generates the value series that demo resources replay and keeps one copy of each per
 * process. Callers reach them through accessors that take the cache's mutex and call fill, which
 * does its work once per recording: it reads the file or builds a substitute, then stores series,
 * maximum and filled flag together. File samples are shifted to the clock's start and the
 * substitutes are built from it, so either source lines up with the running clock.
 */
#include "logic/entities/loopback/recordings.h"

#include "app/monotonicclock.h"
#include "json/jsonreaders.h"
#include "system/conversions.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <mutex>

namespace Quor::Ferlo::Logic::Entities {

using namespace HistorySamples;

namespace {

// Looked up on each call, so a clock the application installs later takes over from the private
// one, which is constructed once, at the first call that finds none.
const MonotonicClock &clock()
{
    if (const MonotonicClock *running = MonotonicClock::instance())
        return *running;
    static const MonotonicClock own;
    return own;
}

struct Cache
{
    std::mutex mutex;
    QString folder = QStringLiteral(":/JSONs/");
    Series series[RecordingCache::RecordingCount];
    quint32 maximum[RecordingCache::RecordingCount] = {};
    // Kept apart from series because an empty series is a valid result: testing for emptiness
    // would read an unparsable file again on every use.
    bool filled[RecordingCache::RecordingCount] = {};
};

Cache &cache()
{
    static Cache instance;
    return instance;
}

// Indexed by Recording, so the order must follow the enum: entry 6, GLightLbkData.json, belongs to
// Light.
const char *const fileNames[RecordingCache::RecordingCount] = {
    "TmpLbkData.json", "HumiLbkData.json", "PressLbkData.json", "FlapLbkData.json",
    "ValveLbkData.json", "OnOffLbkData.json", "GLightLbkData.json", "LightTotal.json",
    "LightSensors.json", "LightAttendance.json", "LightPercentage.json",
};

// Relies on the four lighting enumerators staying adjacent.
bool isLightingSubginery(RecordingCache::Recording recording)
{
    return recording >= RecordingCache::LightTotal && recording <= RecordingCache::LightPercentage;
}

// Under the cache's lock.
void fill(Cache &c, RecordingCache::Recording recording)
{
    if (c.filled[recording])
        return;
    Series series;
    QFile file(c.folder + QLatin1String(fileNames[recording]));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // After a failed parse the series is still empty and is cached like that. Nothing called
        // from here may take the cache's mutex, which is not recursive.
        RecordingCache::read(file, series);
    } else if (recording == RecordingCache::Light) {
        series = lightSchedule(baseDate(), loopbackStartTime(), RecordingCache::converter(recording));
    } else if (isLightingSubginery(recording)) {
        series.append(makeSample(loopbackStartTime(), 0, false));
    } else {
        series = fallbackCurve(loopbackStartTime(), RecordingCache::converter(recording));
    }
    quint32 maximum = 0;
    if (isLightingSubginery(recording)) {
        for (const Sample &sample : qAsConst(series)) {
            // Invalid samples do not count: 300 valid and 900 invalid give 300.
            if (sample.isValid())
                maximum = qMax(maximum, sample.value);
        }
    }
    c.series[recording] = series;
    c.maximum[recording] = maximum;
    c.filled[recording] = true;
}

} // namespace

QDateTime loopbackStartTime()
{
    return clock().startTime();
}

QDateTime loopbackNow()
{
    return clock().now();
}

namespace LoopbackUnits {

quint32 temperature(double x)
{
    return System::toHundredths(System::celsiusToKelvin(x));
}

quint32 hundredths(double x)
{
    return System::toHundredths(x);
}

// Goes through qint64 because converting a negative double straight to an unsigned type is
// undefined: -1.5 becomes -1, then 4294967295.
quint32 whole(double x)
{
    return quint32(qint64(std::trunc(x)));
}

} // namespace LoopbackUnits

QString RecordingCache::path(Recording recording)
{
    std::lock_guard<std::mutex> lock(cache().mutex);
    return cache().folder + QLatin1String(fileNames[recording]);
}

Converter RecordingCache::converter(Recording recording)
{
    switch (recording) {
    case Temperature:
        return LoopbackUnits::temperature;
    case Humidity:
    case AirValve:
    case WaterValve:
    case OnOff:
        return LoopbackUnits::hundredths;
    default:
        return LoopbackUnits::whole;
    }
}

// The copy is made before the lock is released, so no other thread can refill or reset the series
// meanwhile.
Series RecordingCache::series(Recording recording)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    fill(c, recording);
    return c.series[recording];
}

quint32 RecordingCache::maximum(Recording recording)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    fill(c, recording);
    return c.maximum[recording];
}

void RecordingCache::ensure(Recording recording)
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    fill(c, recording);
}

void RecordingCache::ensureAfterLoad()
{
    for (Recording recording : {Temperature, Light, LightTotal, LightSensors, LightAttendance, LightPercentage})
        ensure(recording);
}

bool RecordingCache::read(QIODevice &device, Series &series)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(device.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qCritical() << "recording" << error.errorString();
        return false;
    }
    const QJsonArray values = readJsonValue<QJsonArray>(document.object(), "values", true);
    if (values.isEmpty())
        return true;
    const QDateTime last = readJsonValue<QDateTime>(values.last().toObject(), "timeStamp", true);
    // With a last stamp of 10:00 and a clock start of 14:00 the offset is four hours, and a sample
    // of 09:30 lands on 13:30. Without a valid last stamp nothing is shifted.
    const qint64 offset = last.isValid() ? last.msecsTo(loopbackStartTime()) : 0;
    series.reserve(series.size() + values.size());
    for (const QJsonValue &element : values) {
        const QJsonObject object = element.toObject();
        const QDateTime time = readJsonValue<QDateTime>(object, "timeStamp", true);
        const bool valid = object.contains(QLatin1String("isValid")) ? readJsonValue<bool>(object, "isValid", false)
                                                                     : true;
        series.append(makeSample(time.addMSecs(offset), readJsonValue<quint32>(object, "value", true), valid));
    }
    return true;
}

// Recordings already filled stay as they are until reset. The slash is needed because file names
// are appended directly.
void RecordingCache::setFolder(const QString &folder)
{
    std::lock_guard<std::mutex> lock(cache().mutex);
    cache().folder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void RecordingCache::reset()
{
    Cache &c = cache();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (int i = 0; i < RecordingCount; ++i) {
        c.series[i] = Series();
        c.maximum[i] = 0;
        c.filled[i] = false;
    }
}

} // namespace Quor::Ferlo::Logic::Entities
