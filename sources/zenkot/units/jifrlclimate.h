/*
 * Gives client code abstract access to the function units of climate, ventilation and water
 * objects. An accessor hands out a pointer to a unit, and values and their state are then read
 * from the unit; the interfaces hold no data themselves. A live object inherits the interfaces
 * that match its functions, and callers find them by dynamic cast. The group interfaces use
 * channel kind 2 and the single-device ones kind 1, so units of the two sorts are different types
 * and can't be exchanged.
 */
#pragma once

#include "zenkot/units/frlinstances.h"

// Client-side interfaces of climate, air and water equipment. The units of
// a subginery (the climate group) carry an inconsistency flag: channel kind 2.
namespace Quor::Ferlo::Zenkot {

class JIFRLThermoregulatorsManager
{
public:
    virtual FRLFUnit<bool, 2> *trsOn() = 0;
    virtual ~JIFRLThermoregulatorsManager() {}
};

class JIFRLHeatedFloorsManager
{
public:
    virtual FRLFUnit<bool, 2> *hfsOn() = 0;
    virtual ~JIFRLHeatedFloorsManager() {}
};

class JIFRLClimaticFansManager
{
public:
    virtual FRLFUnit<bool, 2> *fansOn() = 0;
    virtual ~JIFRLClimaticFansManager() {}
};

// The set-point and modes of one thermoregulator (C 1) or of a whole climate
// group (C 2); one template keeps the two interfaces alike.
template<int C>
class JIFRLClimaticThermoTemplate
{
public:
    // The value type is unsigned, so a negative set-point can't be represented: -1 converted to
    // quint16 becomes 65535.
    virtual FRLFUnit<quint16, C> *targetTemp() = 0;
    virtual FRLEnumFUnit<Bam::Preset::Enum, C> *preset() = 0;
    virtual FRLEnumFUnit<Bam::Mode::Enum, C> *mode() = 0;
    virtual FRLEnumFUnit<Bam::FanSpeedMode::Enum, C> *fsMode() = 0;
    virtual FRLEnumFUnit<Bam::LouverMode::Enum, C> *lvMode() = 0;
    virtual ~JIFRLClimaticThermoTemplate() {}
};

// A class of its own, not an alias: an object must derive from this class, not just from the
// template instance, for a cast to it to succeed.
class JIFRLClimaticThermoControl : public JIFRLClimaticThermoTemplate<1>
{
};

// The two template instances are unrelated types, so a group is not found by a cast to
// JIFRLClimaticThermoControl, nor a single thermoregulator by a cast to this class.
class JIFRLClimaticThermoManager : public JIFRLClimaticThermoTemplate<2>
{
};

class JIFRLThermoSensor
{
public:
    virtual FRLFUnit<quint16, 1> *temperature() = 0;
    virtual ~JIFRLThermoSensor() {}
};

class JIFRLHumiditySensor
{
public:
    virtual FRLFUnit<quint16, 1> *humidity() = 0;
    virtual ~JIFRLHumiditySensor() {}
};

class JIFRLSensorAlerts
{
public:
    virtual FRLFUnit<bool, 1> *failure() = 0;
    virtual ~JIFRLSensorAlerts() {}
};

class JIFRLDifferentialPressureSensor
{
public:
    // Signed, unlike the quint16 levels around it, so a drop in the opposite direction can be held
    // as a negative number.
    virtual FRLFUnit<short, 1> *pressureDrop() = 0;
    virtual ~JIFRLDifferentialPressureSensor() {}
};

class JIFRLEngine
{
public:
    virtual FRLFUnit<uint, 1> *runningTime() = 0;
    virtual FRLFUnit<bool, 1> *overheat() = 0;
    virtual ~JIFRLEngine() {}
};

// Also reachable as a JIFRLEngine, whose virtual destructor it inherits. The base is not virtual,
// so an object that also inherited JIFRLEngine by another path would make a cast to JIFRLEngine
// ambiguous, and it would yield null.
class JIFRLDuctFan : public JIFRLEngine
{
public:
    virtual FRLFUnit<uint, 1> *converterFrequency() = 0;
    virtual FRLFUnit<uint, 1> *converterAmperage() = 0;
    virtual FRLFUnit<quint16, 1> *velocityLevel() = 0;
};

class JIFRLPressureFeedback
{
public:
    virtual FRLFUnit<bool, 1> *noPressureDrop() = 0;
    virtual ~JIFRLPressureFeedback() {}
};

class JIFRLValve
{
public:
    virtual FRLFUnit<quint16, 1> *positionLevel() = 0;
    virtual ~JIFRLValve() {}
};

class JIFRLFlap : public JIFRLValve
{
public:
    virtual FRLEnumFUnit<MotionFlapState::Enum, 1> *motion() = 0;
};

class JIFRLFilter
{
public:
    virtual FRLFUnit<bool, 1> *dirty() = 0;
    virtual ~JIFRLFilter() {}
};

class JIFRLWaterHeatExchanger
{
public:
    virtual FRLFUnit<bool, 1> *freezingThreat() = 0;
    virtual ~JIFRLWaterHeatExchanger() {}
};

class JIFRLWaterAirCooler : public JIFRLWaterHeatExchanger
{
public:
    virtual FRLEnumFUnit<WACStatus::Enum, 1> *status() = 0;
};

class JIFRLWaterAirHeater : public JIFRLWaterHeatExchanger
{
public:
    // Differs from the cooler's status() only in its return type, so one class can't override both
    // directly.
    virtual FRLEnumFUnit<WAHStatus::Enum, 1> *status() = 0;
};

class JIFRLElectricHeater
{
public:
    virtual FRLFUnit<quint16, 1> *powerLevel() = 0;
    virtual FRLFUnit<bool, 1> *overheat() = 0;
    virtual ~JIFRLElectricHeater() {}
};

class JIFRLActiveRecuperator
{
public:
    virtual FRLFUnit<bool, 1> *on() = 0;
    virtual FRLFUnit<quint16, 1> *recuperationLevel() = 0;
    virtual ~JIFRLActiveRecuperator() {}
};

class JIFRLBypassRecuperator
{
public:
    virtual FRLFUnit<quint16, 1> *bypassLevel() = 0;
    virtual ~JIFRLBypassRecuperator() {}
};

// Independent of JIFRLClimaticThermoTemplate: it has its own mode enumerations and single-device
// units, and code looking for the climatic interfaces won't find an object that has only this one.
class JIFRLElectricThermoControl
{
public:
    virtual FRLFUnit<quint16, 1> *targetTemperature() = 0;
    virtual FRLEnumFUnit<OperationMode::Enum, 1> *operationMode() = 0;
    virtual FRLEnumFUnit<ThermalMode::Enum, 1> *thermalMode() = 0;
    virtual FRLEnumFUnit<FanSpeed::Enum, 1> *fanSpeed() = 0;
    virtual FRLFUnit<bool, 1> *failure() = 0;
    virtual FRLEnumFUnit<RunStatus::Enum, 1> *status() = 0;
    virtual FRLFUnit<bool, 1> *scheduled() = 0;
    virtual FRLFUnit<bool, 1> *remote() = 0;
    virtual FRLFUnit<bool, 1> *noInputVoltage() = 0;
    virtual ~JIFRLElectricThermoControl() {}
};

class JIFRLWaterMeter
{
public:
    virtual FRLFUnit<uint, 1> *volume() = 0;
    virtual ~JIFRLWaterMeter() {}
};

} // namespace Quor::Ferlo::Zenkot
