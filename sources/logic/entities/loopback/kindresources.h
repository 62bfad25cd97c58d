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
// no autofill ("autofilling disabled").
class PassiveLbkResource : public RecordedLbkResource
{
public:
    using RecordedLbkResource::RecordedLbkResource;
    void startAutofill(int intervalMs) override;
};

class AirValveLbkResource : public PassiveLbkResource
{
public:
    AirValveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);
};

class WaterValveLbkResource : public PassiveLbkResource
{
public:
    WaterValveLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);
};

// Duct fans and water pumps.
class OnOffLbkResource : public PassiveLbkResource
{
public:
    OnOffLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);
};

// Switching and dimming lights take the light schedule; other lights keep an
// empty series. The base autofill applies (its tick does nothing).
class GLightingLbkResource : public EngLbkResource
{
public:
    GLightingLbkResource(QObject *parent, const LoopbackUnitMap &unitMap, bool useJsonPackets, bool loadRecording);
};

} // namespace Quor::Ferlo::Logic::Entities
