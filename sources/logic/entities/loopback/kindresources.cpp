/*
 * Gives the demo's device resources their starting series and their later values. A walking sensor
 * pushes a random start value in startAutofill, and at a tick it lets turn settle the direction
 * before it adds the step to the current value. A passive resource ends its history at the clock's
 * start with the device's own value; from then on record adds what its couple reports, under the
 * lock of the store that history answers share. Lights take a fixed schedule at construction, and
 * LampChart puts off making such a resource until it is asked for one.
 */
#include "logic/entities/loopback/kindresources.h"

#include "logic/entities/engineryshell.h"
#include "system/conversions.h"

#include <QDebug>

#include <mutex>

namespace Quor::Ferlo::Logic::Entities {

using namespace HistorySamples;

RecordedLbkResource::RecordedLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                         bool loadRecording, RecordingCache::Recording recording)
    : EngLbkResource(parent, unitMap, useJsonPackets, RecordingCache::converter(recording)), m_recording(recording)
{
    if (loadRecording)
        setSeries(RecordingCache::series(recording));
}

void RandomWalkLbkResource::startAutofill(int intervalMs)
{
    // Every client that connects starts the demo again: a walk under way
    // keeps going, one step per period, rather than jump to a new start.
    if (autofillInterval() > 0)
        return;
    // The remainder is 0 or 1, so the factor is -1 or 1 and the step becomes -50 or 50 hundredths.
    m_delta = System::toHundredthsSigned(((System::randomValue() % 2) * 2 - 1) * 0.5);
    // Pushed before the timer is armed, because the first tick steps on from current().
    pushValue(makeSample(loopbackNow(), startValue(System::randomValue()), true));
    EngLbkResource::startAutofill(intervalMs);
}

void RandomWalkLbkResource::autofillTick(const QDateTime &now)
{
    const quint32 value = current().value;
    // Turning comes before stepping, so a walk that has reached a bound moves back in this very
    // tick: humidity at 7000 with a step of 50 turns and goes to 6950.
    turn(value);
    // As an unsigned number a step of -50 is 2^32 - 50, and the sum wraps round to value - 50.
    pushValue(makeSample(now, value + quint32(m_delta), true));
}

TmpSensorLbkResource::TmpSensorLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                           bool loadRecording)
    : RandomWalkLbkResource(parent, unitMap, useJsonPackets, loadRecording, RecordingCache::Temperature)
{
}

quint32 TmpSensorLbkResource::startValue(int r) const
{
    // Whole degrees from 10 to 29: r = 45 gives 5 + 10 = 15.
    return LoopbackUnits::temperature((r % 20) + 10);
}

void TmpSensorLbkResource::turn(quint32 current)
{
    // The sign is tested as well, so a walk at a bound that already heads inward is not turned
    // outward again.
    if (current <= LoopbackUnits::temperature(10) && m_delta < 0)
        m_delta = -m_delta;
    if (current >= LoopbackUnits::temperature(30) && m_delta > 0)
        m_delta = -m_delta;
}

HumiSensorLbkResource::HumiSensorLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                             bool loadRecording)
    : RandomWalkLbkResource(parent, unitMap, useJsonPackets, loadRecording, RecordingCache::Humidity)
{
}

quint32 HumiSensorLbkResource::startValue(int r) const
{
    // 30 to 69 percent: r = 75 gives 35 + 30 = 65, stored as 6500.
    return LoopbackUnits::hundredths((r % 40) + 30);
}

void HumiSensorLbkResource::turn(quint32 current)
{
    if (current <= 3000 && m_delta < 0)
        m_delta = -m_delta;
    if (current >= 7000 && m_delta > 0)
        m_delta = -m_delta;
}

PressSensorLbkResource::PressSensorLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                               bool loadRecording)
    : RandomWalkLbkResource(parent, unitMap, useJsonPackets, loadRecording, RecordingCache::Pressure)
{
}

quint32 PressSensorLbkResource::startValue(int r) const
{
    return quint32(r % 700 + 2000);
}

void PressSensorLbkResource::turn(quint32 current)
{
    // A start need not be a multiple of the step, so the walk can pass a bound by less than one
    // step before it turns: 2010 falls to 1960, then rises to 2010.
    if (current <= 2000) {
        if (m_delta < 0)
            m_delta = -m_delta;
    } else if (current > 2699 && m_delta > 0) {
        m_delta = -m_delta;
    }
}

PassiveLbkResource::PassiveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                       bool loadRecording, RecordingCache::Recording recording, quint32 startValue)
    : RecordedLbkResource(parent, unitMap, useJsonPackets, loadRecording, recording)
{
    const Sample start = makeSample(loopbackStartTime(), startValue, true);
    Series history = series();
    // Nothing recorded at or after the clock's start (a recording ends there).
    trimBack(history, start.timestamp());
    // trimBack keeps a sample stamped exactly at the start, so that one is replaced; appending
    // would put two samples at one time.
    if (!history.isEmpty() && history.last().timestamp() == start.timestamp())
        history.last() = start;
    else
        history.append(start);
    setSeries(history);
    // record compares with current(), so reporting the start value again adds nothing.
    setCurrent(start);
}

void PassiveLbkResource::startAutofill(int)
{
    qCritical() << "autofilling disabled";
}

void PassiveLbkResource::record(quint32 value)
{
    if (current().isValid() && current().value == value)
        return;
    Sample sample;
    {
        // The stamp is chosen and the sample stored under one lock, so no answer can come between
        // the two steps.
        std::lock_guard<std::mutex> lock(store()->mutex);
        sample = afterAnswers(*store(), makeSample(loopbackNow(), value, true));
        Series &history = store()->data;
        // The series stays in time order whatever the clock did.
        if (!history.isEmpty() && history.last().timestamp() >= sample.timestamp()) {
            // The new value takes over the last stamp and replaces that sample: after one at 5000
            // ms, a value at 4990 is stored at 5000. The stamp only moves later here, so it stays
            // behind the answered span.
            sample.setStamp(history.last().timestamp(), true, false);
            history.last() = sample;
        } else {
            history.append(sample);
        }
    }
    setCurrent(sample);
}

AirValveLbkResource::AirValveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                         bool loadRecording, quint16 startPosition)
    : PassiveLbkResource(parent, unitMap, useJsonPackets, loadRecording, RecordingCache::AirValve, startPosition)
{
}

WaterValveLbkResource::WaterValveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                             bool loadRecording, quint16 startPosition)
    : PassiveLbkResource(parent, unitMap, useJsonPackets, loadRecording, RecordingCache::WaterValve, startPosition)
{
}

OnOffLbkResource::OnOffLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                   bool loadRecording, bool startOn)
    : PassiveLbkResource(parent, unitMap, useJsonPackets, loadRecording, RecordingCache::OnOff, valueOf(startOn))
{
}

quint32 OnOffLbkResource::valueOf(bool on)
{
    return on ? 100 : 0;
}

GLightingLbkResource::GLightingLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets,
                                           bool loadRecording)
    : EngLbkResource(parent, unitMap, useJsonPackets, RecordingCache::converter(RecordingCache::Light))
{
    // The kind is read once, here, so the parent must already know its type; a parent that is no
    // EngineryShell leaves the series empty.
    const auto *light = dynamic_cast<const EngineryShell *>(parent);
    if (loadRecording && light
        && (light->type() == Bam::EngineryType::SwitchingLight || light->type() == Bam::EngineryType::DimmingLight))
        setSeries(RecordingCache::series(RecordingCache::Light));
}

GLightingLbkResource *LampChart::resource(QObject *lamp, bool useJsonPackets)
{
    // The empty unit map means this resource neither publishes nor answers requests; it just
    // supplies its series. Later calls return the first resource whatever their arguments. Both
    // the lamp and ~LampChart would delete it, so the LampChart must go before the lamp's QObject
    // part does, as a member of the lamp will.
    if (!m_resource)
        m_resource = new GLightingLbkResource(lamp, {}, useJsonPackets, true);
    return m_resource;
}

} // namespace Quor::Ferlo::Logic::Entities
