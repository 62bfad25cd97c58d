/*
 * Describes DALI objects to client code as sets of units, most of them paired with a setter by
 * PAVIK_JIFRL_SETTABLE. A filler finds the interface by a dynamic cast and calls the setter, which
 * fetches the unit through its own accessor and stores the value there as confirmed. Units without
 * a setter have to be written through the unit itself. Device features are split into small
 * interfaces that an object combines, while the optional parts of control gear are handed out as
 * pointers.
 */
#pragma once

#include "zenkot/busdata.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/jifrldiscovery.h"
#include "zenkot/units/jifrlsetter.h"

// Client-side interfaces of DALI managers and devices. Their units have no
// QML properties (channel kind 0) except discovery; the hardware inspector
// and the bus-scan mediator fill them from device descriptors through the
// setters, without sending anything.
namespace Quor::Ferlo::Zenkot {

class JIFRLDaliManager
{
public:
    virtual FRLBusFUnit *bus() = 0;
    virtual ~JIFRLDaliManager() {}
};

// The address is returned by value and is not a unit, so this interface offers neither a setter
// nor a change notification for it.
class JIFRLDaliDevice
{
public:
    virtual BusAddress busAddress() const = 0;
    virtual ~JIFRLDaliDevice() {}
};

class JIFRLDaliTypeInfo
{
public:
    // Expands to the pure accessor types() and a virtual setTypes(). The setter dereferences
    // types() without a check, so the implementing object must have created the unit before a
    // setter is called; the same holds for the other setters made by this macro.
    PAVIK_JIFRL_SETTABLE(types, Types, FRLValVectorFUnit<quint8, 0>)
    virtual ~JIFRLDaliTypeInfo() {}
};

// Declares accessors only, so whoever fills these values works on the units directly. The flag
// units can hold several conditions at once, whereas emergencyMode holds one enumeration value.
class JIFRLDaliEL
{
public:
    virtual FRLFUnit<quint8, 0> *chargeLevel() = 0;
    virtual FRLEnumFUnit<ELMode::Enum, 0> *emergencyMode() = 0;
    virtual FRLFUnit<quint8, 0> *emergencyLevel() = 0;
    virtual FRLFUnit<quint8, 0> *emergencyMinLevel() = 0;
    virtual FRLFUnit<quint8, 0> *emergencyMaxLevel() = 0;
    virtual FRLFUnit<quint8, 0> *daysBetweenFunctionTest() = 0;
    virtual FRLFUnit<quint8, 0> *weeksBetweenDurationTest() = 0;
    virtual FRLFlagsFUnit<ELEmergencyStatus::Enum, 0> *emergencyStatus() = 0;
    virtual FRLFlagsFUnit<ELHardwiredSettings::Enum, 0> *hardwiredSettings() = 0;
    virtual FRLFlagsFUnit<ELFailureStatus::Enum, 0> *failureStatus() = 0;
    virtual FRLFUnit<quint16, 0> *durationTestResult() = 0;
    virtual FRLFUnit<quint16, 0> *ratedDuration() = 0;
    virtual FRLFUnit<uint, 0> *untilNextFunctionTest() = 0;
    virtual FRLFUnit<uint, 0> *untilNextDurationTest() = 0;
    virtual ~JIFRLDaliEL() {}
};

class JIFRLDaliTW
{
public:
    virtual FRLFUnit<quint16, 0> *temperature() = 0;
    // Don't treat warmest and coolest as minimum and maximum without regard to the unit of
    // measure: 2700 K is lower than 6500 K, but in mireds the same colours are about 370 and 154,
    // so the order turns round.
    virtual FRLFUnit<quint16, 0> *warmest() = 0;
    virtual FRLFUnit<quint16, 0> *coolest() = 0;
    virtual ~JIFRLDaliTW() {}
};

class JIFRLDaliRGBWAF
{
public:
    virtual FRLFUnit<quint8, 0> *channelsCount() = 0;
    virtual ~JIFRLDaliRGBWAF() {}
};

// DALI-1 control gear. The emergency, tunable-white and RGBWAF parts exist
// only on devices of those kinds, once the model has made them: null until then.
class JIFRLDaliLighting : public JIFRLDiscovery
{
public:
    // The only unit declared in this class without a setter; the settings below it can each be
    // stored with one call.
    virtual FRLFUnit<quint8, 0> *currentLevelRaw() = 0;
    PAVIK_JIFRL_SETTABLE(physicalMinLevelRaw, PhysicalMinLevelRaw, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(minLevelRaw, MinLevelRaw, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(maxLevelRaw, MaxLevelRaw, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(powerOnLevelRaw, PowerOnLevelRaw, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(systemFailureLevelRaw, SystemFailureLevelRaw, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(sceneLevelsRaw, SceneLevelsRaw, FRLIdxValVectorFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(groups, Groups, FRLIdxValVectorFUnit<bool, 0>)
    PAVIK_JIFRL_SETTABLE(fadeTime, FadeTime, FRLEnumFUnit<FadeTime::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(fadeRate, FadeRate, FRLEnumFUnit<FadeRate::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(dimmingCurve, DimmingCurve, FRLEnumFUnit<DMCurve::Enum, 0>)
    virtual JIFRLDaliEL *emergency() { return nullptr; }
    // Null by default, so a device class without this part needs no override. Callers must test
    // the pointer, unlike the unit accessors, which never return null.
    virtual JIFRLDaliTW *tunableWhite() { return nullptr; }
    virtual JIFRLDaliRGBWAF *rgbwaf() { return nullptr; }
};

// targetGroup 255 means no group.
class JIFRLDaliCombiSens : public JIFRLDiscovery
{
public:
    // DALI groups are numbered 0 to 15, so the marker 255 can't collide with a real group. The
    // setter passes it on like any other number.
    PAVIK_JIFRL_SETTABLE(targetGroup, TargetGroup, FRLNValFUnit<quint8, 0>)
};

// Never deleted through this interface: no virtual destructor.
class JIFRLDaliCombiLight
{
public:
    // The target has a setter but currentLuminosity() has none, so setting a target leaves the
    // current reading as it was.
    PAVIK_JIFRL_SETTABLE(mode, Mode, FRLEnumFUnit<CLMode::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(tuningSpeed, TuningSpeed, FRLEnumFUnit<CLTuningSpeed::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(targetLuminosity, TargetLuminosity, FRLFUnit<quint16, 0>)
    virtual FRLFUnit<quint16, 0> *currentLuminosity() = 0;

protected:
    // Protected, so a delete through a pointer to this interface doesn't compile outside the class
    // family, while a derived object can still destroy its base part.
    ~JIFRLDaliCombiLight() {}
};

// Never deleted through this interface: no virtual destructor.
class JIFRLDaliCombiPresence
{
public:
    // The raw target level and the double target level are two separate units. Setting one doesn't
    // convert or update the other, so a filler that has both values must call both setters.
    PAVIK_JIFRL_SETTABLE(delay, Delay, FRLEnumFUnit<CPDelay::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(sensitivity, Sensitivity, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(targetLevelRaw, TargetLevelRaw, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(targetLevel, TargetLevel, FRLFUnit<double, 0>)

protected:
    ~JIFRLDaliCombiPresence() {}
};

// Its groups() has the same signature as the one in JIFRLDaliLighting; a class that inherited both
// would serve them with a single override and thus a single unit.
class JIFRLDali2Desc
{
public:
    PAVIK_JIFRL_SETTABLE(operationMode, OperationMode, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(groups, Groups, FRLIdxValVectorFUnit<bool, 0>)
    PAVIK_JIFRL_SETTABLE(instancesNumber, InstancesNumber, FRLFUnit<quint16, 0>)
    virtual ~JIFRLDali2Desc() {}
};

// Holds what is common to instances of different types. The sensor and button interfaces below
// don't derive from it, so an object can combine one of them with this class without getting a
// second JIFRLDiscovery base.
class JIFRLDali2Instance : public JIFRLDiscovery
{
public:
    PAVIK_JIFRL_SETTABLE(group0, Group0, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(group1, Group1, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(group2, Group2, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(resolution, Resolution, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(enabled, Enabled, FRLFUnit<bool, 0>)
    PAVIK_JIFRL_SETTABLE(rawEvent, RawEvent, FRLFUnit<quint16, 0>)
    PAVIK_JIFRL_SETTABLE(eventScheme, EventScheme, FRLEnumFUnit<EventScheme::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(eventPriority, EventPriority, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(instanceIndex, InstanceIndex, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(instanceType, InstanceType, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(featureTypes, FeatureTypes, FRLValVectorFUnit<quint8, 0>)
};

class JIFRLDali2LightSensor
{
public:
    // The filter's flag type differs from those of the presence sensor and the push button, so one
    // class can't directly override eventFilter() for two of these interfaces.
    PAVIK_JIFRL_SETTABLE(eventFilter, EventFilter, FRLFlagsFUnit<LSEventFilter::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(deadTime, DeadTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(reportTime, ReportTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(hysteresis, Hysteresis, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(hysteresisMin, HysteresisMin, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(currentLuminosity, CurrentLuminosity, FRLFUnit<quint16, 0>)
    virtual ~JIFRLDali2LightSensor() {}
};

class JIFRLDali2PresenceSensor
{
public:
    PAVIK_JIFRL_SETTABLE(eventFilter, EventFilter, FRLFlagsFUnit<PSEventFilter::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(deadTime, DeadTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(reportTime, ReportTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(holdTime, HoldTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(currentPresence, CurrentPresence, FRLFUnit<bool, 0>)
    virtual ~JIFRLDali2PresenceSensor() {}
};

class JIFRLDali2PushButton
{
public:
    PAVIK_JIFRL_SETTABLE(eventFilter, EventFilter, FRLFlagsFUnit<BtnEventFilter::Enum, 0>)
    PAVIK_JIFRL_SETTABLE(shortTime, ShortTime, FRLFUnit<quint8, 0>)
    virtual FRLFUnit<quint8, 0> *shortTimeMin() = 0;
    // Written out by hand because the macro's setter goes through writeLocalValue, while this one
    // uses the unit's typed store. With 10 it calls store with a null request id, a null time, the
    // value 10 and three false arguments.
    virtual void setShortTimeMin(const quint8 &value) { storeLocalValue(*shortTimeMin(), value); }
    PAVIK_JIFRL_SETTABLE(doubleTime, DoubleTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(doubleTimeMin, DoubleTimeMin, FRLFUnit<quint8, 0>)
    virtual FRLFUnit<quint8, 0> *repeatTime() = 0;
    // Takes the same path as setShortTimeMin. A change to storeLocalValue therefore affects these
    // two setters in this class, and a change to writeLocalValue affects the others.
    virtual void setRepeatTime(const quint8 &value) { storeLocalValue(*repeatTime(), value); }
    PAVIK_JIFRL_SETTABLE(stuckTime, StuckTime, FRLFUnit<quint8, 0>)
    PAVIK_JIFRL_SETTABLE(lastEvent, LastEvent, FRLEnumFUnit<PBEvent::Enum, 0>)
    virtual ~JIFRLDali2PushButton() {}
};

class JIFRLVantoroInfo
{
public:
    PAVIK_JIFRL_SETTABLE(version, Version, FRLFUnit<QString, 0>)
    virtual ~JIFRLVantoroInfo() {}
};

// The numbers are kept as text, so leading zeros survive.
class JIFRLOstrelDaliInfo
{
public:
    PAVIK_JIFRL_SETTABLE(gtin, Gtin, FRLFUnit<QString, 0>)
    PAVIK_JIFRL_SETTABLE(gtinOem, GtinOem, FRLFUnit<QString, 0>)
    PAVIK_JIFRL_SETTABLE(serial, Serial, FRLFUnit<QString, 0>)
    PAVIK_JIFRL_SETTABLE(serialOem, SerialOem, FRLFUnit<QString, 0>)
    PAVIK_JIFRL_SETTABLE(firmwareVersion, FirmwareVersion, FRLFUnit<QString, 0>)
    PAVIK_JIFRL_SETTABLE(hardwareVersion, HardwareVersion, FRLFUnit<QString, 0>)
    virtual ~JIFRLOstrelDaliInfo() {}
};

// Binding kind, group and device are three units, not one compound value. Nothing in the interface
// ties their updates together, so a reader may see one changed before the others.
class JIFRLOstrelDaliBinder
{
public:
    virtual FRLEnumFUnit<Bam::BusBinding::Enum, 0> *binding() = 0;
    virtual FRLFUnit<quint8, 0> *bindingGroup() = 0;
    virtual FRLFUnit<quint8, 0> *bindingDevice() = 0;
    virtual ~JIFRLOstrelDaliBinder() {}
};

} // namespace Quor::Ferlo::Zenkot
