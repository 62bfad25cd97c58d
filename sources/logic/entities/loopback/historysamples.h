#pragma once

#include "zenkot/units/storedvalue.h"

#include <QDateTime>
#include <QTime>
#include <QVector>

#include <functional>

// Value series computed instead of recorded: the weekday on/off schedule of
// the lights, the stepped cosine curves that stand in for a missing
// recording, and the merge that sums (or averages) series held at their last
// values. Every series is in ascending time order; generated samples are
// valid. Pure functions, callable from any thread.
namespace Quor::Ferlo::Logic::Entities::HistorySamples {

using Sample = StoredValueBase<quint32>;
using Series = QVector<Sample>;
// A value in user units to the stored (wire) encoding.
using Converter = std::function<quint32(double)>;

Sample makeSample(const QDateTime &time, quint32 value, bool valid = true);

// "2015-01-01", local midnight: where every generated series starts.
QDateTime baseDate();

// Monday to Friday: on at onTime, off at offTime, in [from, to]; starts
// with a sample at from (on when from's time of day is in [onTime, offTime),
// whatever the day) and always ends switched off.
Series weekdaySchedule(double offValue, double onValue, const QTime &onTime, const QTime &offTime,
                       const QDateTime &from, const QDateTime &to, const Converter &converter);

// A * cos(2 pi (t - peak) / 4Q) quantized to multiples of levelStep, with its
// peaks at from + phase + k * 4Q, cut to [from, to], starting with a sample
// at from.
Series periodicCurve(double amplitude, double levelStep, qint64 quarterMs, qint64 phaseMs, const QDateTime &from,
                     const QDateTime &to, const Converter &converter);

// One period from the peak at peak: a sample wherever the quantized value
// changes (20 samples for A 2.5, step 0.5).
Series onePeriod(double amplitude, double levelStep, qint64 quarterMs, const QDateTime &peak,
                 const Converter &converter);

// The stepwise sum (or, averaged, the integer mean) of the inputs held at
// their last values, weighted when weights are given (one per input), with
// a sample only where the result changes; invalid until every input has had
// its first sample. Sums wrap as unsigned 32-bit numbers, so values below
// zero in two's complement add correctly.
Series merge(const QVector<const Series *> &inputs, bool averaged, const QVector<int> &weights = {});

// Removes leading samples earlier than t / trailing samples later than t.
void trimFront(Series &series, const QDateTime &t);
void trimBack(Series &series, const QDateTime &t);
// Bounds the live part of a series (its samples stamped after from) to the
// keepMs before its last sample. It trims once that part spans a
// twenty-fourth more than keepMs, so a value rarely moves the series.
void trimLive(Series &series, const QDateTime &from, qint64 keepMs);

// x to a multiple of 0.25: fractions below 0.25, 0.5 and 0.75 give f, f +
// 0.25 and f + 0.5; from 0.75 up the next whole number.
double quarter(double x);

// The light schedule: off 0, on 1 from 10:00 to 18:00 on weekdays.
Series lightSchedule(const QDateTime &from, const QDateTime &to, const Converter &converter);

// The stand-in for a missing enginery recording: a daily swing (2.5, peak at
// 16:00) and a yearly swing (1.5, peak in early July) in steps of 0.5 on a
// room temperature of 22 to 22.5 degrees Celsius, from the base date to to.
// The swings go through converter as differences (converter(x) -
// converter(0)), so an offset the converter adds (kelvin) counts once; the
// base temperatures are in hundredths of a kelvin whatever the kind.
Series fallbackCurve(const QDateTime &to, const Converter &converter);

} // namespace Quor::Ferlo::Logic::Entities::HistorySamples
