#pragma once

#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

// The base of the light and presence sensor objects: the on unit (state
// index 2, validity key 2) switched by a plain bool, and ISensorObject.
// Everything else a sensor only reports.
class SensorObject : public StateTableObject<EngineryObjTemplate<Bam::Attributes, bool>>,
                     public ISensorObject,
                     public Zenkot::JIFRLOn
{
public:
    SensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }

    void turnOn() override { m_on.setValue(true); }
    void turnOff() override { m_on.setValue(false); }
    bool isOn() const override { return m_on.stored().value; }
    bool isOff() const override { return !isOn(); }

protected:
    // A reported unit of the kind: read as int and kept as 16 bits, or as bool.
    void addNumber(Zenkot::FRLFUnit<quint16, 1> &unit, int classId, int index);
    void addFlag(Zenkot::FRLFUnit<bool, 1> &unit, int classId, int index);

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
};

// On and the measured luminosity.
class LightSensorObject : public SensorObject, public Zenkot::JIFRLLigtingSensor
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "LightSensorObject";

    LightSensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<quint16, 1> *currentLuminosity() override { return &m_luminosity; }

private:
    Zenkot::FRLFUnit<quint16, 1> m_luminosity;
};

// On, whether presence is detected, and the hold time.
class PresenceSensorObject : public SensorObject, public Zenkot::JIFRLPresenceSensor
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "PresenceSensorObject";

    PresenceSensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *currentPresence() override { return &m_presence; }
    Zenkot::FRLFUnit<quint16, 1> *holdTime() override { return &m_holdTime; }

private:
    Zenkot::FRLFUnit<bool, 1> m_presence;
    Zenkot::FRLFUnit<quint16, 1> m_holdTime;
};

} // namespace Quor::Ferlo::Logic::Entities
