#pragma once

#include "logic/entities/loopback/historysamples.h"

#include <QString>

class QIODevice;

namespace Quor::Ferlo::Logic::Entities {

// The application clock's start and now, from the running application's
// clock, or from one of this process's own when none is installed (tools
// and tests that build a gateway model without the application).
QDateTime loopbackStartTime();
QDateTime loopbackNow();

// The unit conversions of the loopback resources (user units to wire).
namespace LoopbackUnits {
// Degrees Celsius to hundredths of a kelvin.
quint32 temperature(double x);
// Percent (or any level) to hundredths.
quint32 hundredths(double x);
// Truncated toward zero; below zero as its unsigned image.
quint32 whole(double x);
} // namespace LoopbackUnits

// The value recordings demo mode replays, one process-wide series per file,
// loaded (or generated) on first use and shared by value with every resource
// that uses it. A recording ends exactly at the clock's start: its samples
// are shifted by the distance from its last sample to that moment.
//
// A file that cannot be opened is replaced: the light recording (never
// shipped) by the weekday schedule, a lighting-subginery recording by one
// invalid sample at the clock's start, any other by the fallback curve. A
// file that does not parse, or lacks "values", gives an empty series.
//
// Thread-safe: the archive loader's threads and the gateway model's thread
// fill it; a filled recording is not read again until reset.
class RecordingCache
{
public:
    enum Recording {
        Temperature,
        Humidity,
        Pressure,
        AirValve,
        WaterValve,
        OnOff,
        Light,
        LightTotal,
        LightSensors,
        LightAttendance,
        LightPercentage,
        RecordingCount
    };

    // The resource path, e.g. ":/JSONs/TmpLbkData.json".
    static QString path(Recording recording);
    static HistorySamples::Converter converter(Recording recording);

    // The series (filled first when needed), a shared copy.
    static HistorySamples::Series series(Recording recording);
    // The largest valid value of a lighting-subginery recording; 0 for the others.
    static quint32 maximum(Recording recording);
    static void ensure(Recording recording);
    // After every archive read: temperature, the light schedule and the four
    // lighting-subginery recordings.
    static void ensureAfterLoad();

    // Appends the samples of a recording document read from device,
    // shifted to end at the clock's start; false (nothing appended) when
    // the text does not parse as an object.
    static bool read(QIODevice &device, HistorySamples::Series &series);

    // Where the files are looked for (default ":/JSONs/"); for tools and tests.
    static void setFolder(const QString &folder);
    // Empties the cache, so the next use loads again (tests, a re-based clock).
    static void reset();
};

} // namespace Quor::Ferlo::Logic::Entities
