#pragma once

#include "logic/entities/loopback/loopbackresource.h"
#include "logic/entities/loopback/recordings.h"

namespace Quor::Ferlo::Logic::Entities {

// An enginery resource whose series starts as one of the recordings
// (loadRecording; every couple asks for it).
class RecordedLbkResource : public EngLbkResource
{
public:
    RecordedLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording,
                        RecordingCache::Recording recording);

    RecordingCache::Recording recording() const { return m_recording; }

private:
    RecordingCache::Recording m_recording;
};

// A sensor that walks randomly in steps of delta between two bounds, one
// step per autofill tick, turning at the bounds.
class RandomWalkLbkResource : public RecordedLbkResource
{
public:
    using RecordedLbkResource::RecordedLbkResource;

    // delta +-50 and a random start value pushed now, then the timer; once
    // the timer runs, a further start changes nothing.
    void startAutofill(int intervalMs) override;
    void autofillTick(const QDateTime &now) override;

    int delta() const { return m_delta; }

protected:
    // The start value for r (0..32766).
    virtual quint32 startValue(int r) const = 0;
    // Negates delta at the bounds.
    virtual void turn(quint32 current) = 0;

    int m_delta = 0;
};

// 10 to 30 degrees Celsius (in hundredths of a kelvin).
class TmpSensorLbkResource : public RandomWalkLbkResource
{
public:
    TmpSensorLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);

protected:
    quint32 startValue(int r) const override;
    void turn(quint32 current) override;
};

// 30 to 70 % (in hundredths).
class HumiSensorLbkResource : public RandomWalkLbkResource
{
public:
    HumiSensorLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);

protected:
    quint32 startValue(int r) const override;
    void turn(quint32 current) override;
};

// 2000 to 2700.
class PressSensorLbkResource : public RandomWalkLbkResource
{
public:
    PressSensorLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);

protected:
    quint32 startValue(int r) const override;
    void turn(quint32 current) override;
};

// Resources whose values come from their couple's motion or switching:
// no autofill ("autofilling disabled"). The history ends at the clock's
// start in the value the device starts with (a recording that ends
// otherwise gets that value at its last moment), and the couple records
// every value its device reaches, so a chart asked for later shows what the
// device did. Recording publishes nothing: the couple reports its state.
class PassiveLbkResource : public RecordedLbkResource
{
public:
    PassiveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording,
                       RecordingCache::Recording recording, quint32 startValue);
    void startAutofill(int intervalMs) override;

    // The device's value now, in the recording's scale; appended when the
    // history does not already end in it.
    void record(quint32 value);
};

// Positions in hundredths of a percent, as the couple's position unit.
class AirValveLbkResource : public PassiveLbkResource
{
public:
    AirValveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording,
                        quint16 startPosition = 0);
};

class WaterValveLbkResource : public PassiveLbkResource
{
public:
    WaterValveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording,
                          quint16 startPosition = 0);
};

// Duct fans and water pumps: on 100, off 0.
class OnOffLbkResource : public PassiveLbkResource
{
public:
    OnOffLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording,
                     bool startOn = false);

    static quint32 valueOf(bool on);
    void record(bool on) { PassiveLbkResource::record(valueOf(on)); }
};

// Switching and dimming lights take the light schedule; other lights keep an
// empty series. The base autofill applies (its tick does nothing).
class GLightingLbkResource : public EngLbkResource
{
public:
    GLightingLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);
};

// A lamp couple's light schedule resource (a child of the lamp), made on
// first use: a large site has a hundred thousand lamps, and only a subginery
// that aggregates them asks.
class LampChart
{
public:
    LampChart() = default;
    LampChart(const LampChart &) = delete;
    LampChart &operator=(const LampChart &) = delete;
    ~LampChart() { delete m_resource; }

    GLightingLbkResource *resource(QObject *lamp, bool useJsonPackets);

private:
    GLightingLbkResource *m_resource = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
