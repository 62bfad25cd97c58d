/*
 * Lets gateway code read the present values of climate, air and water equipment. In contrast to
 * the client side, the getters are const and return plain values instead of units, so a caller
 * gets a snapshot without time stamp, validity or notification. A provider couple implements the
 * interfaces of its functions, and they are reached by cross-casting from ILbkProviderCouple.
 * Nothing can be changed through them.
 */
#pragma once

#include "bam/climateflags.h"
#include "zenkot/protocolenums.h"

// Gateway-side interfaces of climate, air and water equipment. Where the
// client keeps a motion state, the gateway keeps the last command.
namespace Quor::Ferlo::Zenkot {

// Returns a bare bool for the group; the inconsistency flag that the client's unit carries has no
// place in this result.
class JILbkThermoregulatorsManager
{
public:
    virtual bool trsOn() const = 0;
    virtual ~JILbkThermoregulatorsManager() {}
};

class JILbkHeatedFloorsManager
{
public:
    virtual bool hfsOn() const = 0;
    virtual ~JILbkHeatedFloorsManager() {}
};

class JILbkClimaticFansManager
{
public:
    virtual bool fansOn() const = 0;
    virtual ~JILbkClimaticFansManager() {}
};

// A single interface suffices here: with plain return values there is no channel kind to vary, so
// no template as on the client side.
class JILbkClimaticThermoControl
{
public:
    virtual quint16 targetTemp() const = 0;
    virtual Bam::Preset::Enum preset() const = 0;
    virtual Bam::Mode::Enum mode() const = 0;
    virtual Bam::FanSpeedMode::Enum fsMode() const = 0;
    virtual Bam::LouverMode::Enum lvMode() const = 0;
    virtual ~JILbkClimaticThermoControl() {}
};

class JILbkSensorAlerts
{
public:
    virtual bool failure() const = 0;
    virtual ~JILbkSensorAlerts() {}
};

class JILbkEngine
{
public:
    virtual uint runningTime() const = 0;
    // The same signature as in JILbkElectricHeater, so in a class that inherited both, one
    // override would answer for both.
    virtual bool overheat() const = 0;
    virtual ~JILbkEngine() {}
};

class JILbkDuctFan : public JILbkEngine
{
public:
    virtual uint converterFrequency() const = 0;
    virtual uint converterAmperage() const = 0;
    virtual quint16 velocityLevel() const = 0;
};

class JILbkPressureFeedback
{
public:
    virtual bool noPressureDrop() const = 0;
    virtual ~JILbkPressureFeedback() {}
};

class JILbkValve
{
public:
    virtual quint16 positionLevel() const = 0;
    virtual ~JILbkValve() {}
};

class JILbkFlap : public JILbkValve
{
public:
    // A command is not a state: it tells what was last asked of the flap, not whether the flap has
    // got there. MotionFlapCommand and the client's MotionFlapState are different enumerations, so
    // convert between them explicitly, not by number.
    virtual MotionFlapCommand::Enum motion() const = 0;
};

class JILbkFilter
{
public:
    virtual bool dirty() const = 0;
    virtual ~JILbkFilter() {}
};

class JILbkWaterHeatExchanger
{
public:
    virtual bool freezingThreat() const = 0;
    virtual ~JILbkWaterHeatExchanger() {}
};

// A cooler is also found as a JILbkWaterHeatExchanger, so freezing can be checked without knowing
// whether the object cools or heats.
class JILbkWaterAirCooler : public JILbkWaterHeatExchanger
{
public:
    virtual WACStatus::Enum status() const = 0;
};

class JILbkWaterAirHeater : public JILbkWaterHeatExchanger
{
public:
    virtual WAHStatus::Enum status() const = 0;
};

class JILbkElectricHeater
{
public:
    virtual quint16 powerLevel() const = 0;
    virtual bool overheat() const = 0;
    virtual ~JILbkElectricHeater() {}
};

class JILbkActiveRecuperator
{
public:
    virtual bool on() const = 0;
    virtual quint16 recuperationLevel() const = 0;
    virtual ~JILbkActiveRecuperator() {}
};

class JILbkBypassRecuperator
{
public:
    virtual quint16 bypassLevel() const = 0;
    virtual ~JILbkBypassRecuperator() {}
};

// The values are separate calls, so a caller that needs a consistent set must make sure that the
// object doesn't change between them.
class JILbkElectricThermoControl
{
public:
    virtual quint16 targetTemperature() const = 0;
    virtual OperationMode::Enum operationMode() const = 0;
    virtual ThermalMode::Enum thermalMode() const = 0;
    virtual FanSpeed::Enum fanSpeed() const = 0;
    virtual bool failure() const = 0;
    virtual RunStatus::Enum status() const = 0;
    virtual bool scheduled() const = 0;
    virtual bool remote() const = 0;
    virtual bool noInputVoltage() const = 0;
    virtual ~JILbkElectricThermoControl() {}
};

class JILbkWaterMeter
{
public:
    virtual uint volume() const = 0;
    virtual ~JILbkWaterMeter() {}
};

} // namespace Quor::Ferlo::Zenkot
