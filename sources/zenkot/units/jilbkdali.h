/*
 * Presents DALI couples to the descriptor fillers as read-only values. A filler starts from an
 * ILbkProviderCouple, cross-casts to the interfaces it needs and copies what the const getters
 * return; strings, byte arrays and vectors come back by value, so the copies outlive the couple.
 * The optional parts of control gear come as pointers instead and must be tested for null. The
 * interfaces broadly mirror the client-side ones, with plain values in place of units.
 */
#pragma once

#include "bam/recordoptions.h"
#include "zenkot/busdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/idxval.h"
#include "zenkot/units/jilbkdiscovery.h"

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QVector>

// Gateway-side interfaces of DALI managers and devices: what the descriptor
// fillers read when the bus unit describes a couple during a scan.
namespace Quor::Ferlo::Zenkot {

// Marks the couples of DALI bus managers; nothing to call.
class JILbkDaliManager
{
public:
    // Also makes the class polymorphic, without which a dynamic cast starting from a pointer to it
    // would not compile.
    virtual ~JILbkDaliManager() {}
};

class JILbkDaliDevice
{
public:
    virtual BusAddress busAddress() const = 0;
    virtual ~JILbkDaliDevice() {}
};

// One device-type byte per type the device reports.
class JILbkDaliTypeInfo
{
public:
    // The size is the number of types: a device with types 6 and 8 gives two bytes. Elements are
    // plain char, which may be signed, so convert to quint8 before comparing; 255 could otherwise
    // read as -1.
    virtual QByteArray types() const = 0;
    virtual ~JILbkDaliTypeInfo() {}
};

class JILbkDaliEL
{
public:
    virtual quint8 chargeLevel() const = 0;
    virtual ELMode::Enum emergencyMode() const = 0;
    virtual quint8 emergencyLevel() const = 0;
    virtual quint8 emergencyMinLevel() const = 0;
    virtual quint8 emergencyMaxLevel() const = 0;
    virtual quint8 daysBetweenFunctionTest() const = 0;
    virtual quint8 weeksBetweenDurationTest() const = 0;
    // QFlags holds a combination of bits, so test single conditions with testFlag() and not by
    // comparing the whole value.
    virtual QFlags<ELEmergencyStatus::Enum> emergencyStatus() const = 0;
    virtual QFlags<ELHardwiredSettings::Enum> hardwiredSettings() const = 0;
    virtual QFlags<ELFailureStatus::Enum> failureStatus() const = 0;
    virtual quint16 durationTestResult() const = 0;
    virtual quint16 ratedDuration() const = 0;
    virtual uint untilNextFunctionTest() const = 0;
    virtual uint untilNextDurationTest() const = 0;
    virtual ~JILbkDaliEL() {}
};

class JILbkDaliTW
{
public:
    virtual quint16 temperature() const = 0;
    virtual quint16 warmest() const = 0;
    virtual quint16 coolest() const = 0;
    virtual ~JILbkDaliTW() {}
};

class JILbkDaliRGBWAF
{
public:
    virtual quint8 channelsCount() const = 0;
    virtual ~JILbkDaliRGBWAF() {}
};

// DALI-1 control gear; the parts exist only on devices of their kind.
class JILbkDaliLighting : public JILbkDiscovery
{
public:
    virtual quint8 currentLevelRaw() const = 0;
    virtual quint8 physicalMinLevelRaw() const = 0;
    virtual quint8 minLevelRaw() const = 0;
    virtual quint8 maxLevelRaw() const = 0;
    virtual quint8 powerOnLevelRaw() const = 0;
    virtual quint8 systemFailureLevelRaw() const = 0;
    // Each entry names its own scene, so go by its index and not by its position: {3, 200} gives
    // scene 3 the level 200 wherever it stands. A default-made entry is {0, 0} and looks just like
    // a real one for scene 0, so don't leave placeholders in the list.
    virtual QVector<IdxVal<quint8>> sceneLevelsRaw() const = 0;
    // Here the value is the membership: {5, true} says the gear is in group 5, and {5, false} that
    // it is not. Test the value too, not just the presence of an entry.
    virtual QVector<IdxVal<bool>> groups() const = 0;
    virtual FadeTime::Enum fadeTime() const = 0;
    virtual FadeRate::Enum fadeRate() const = 0;
    virtual DMCurve::Enum dimmingCurve() const = 0;
    // The default fits gear without an emergency part; a device that has one overrides this. The
    // pointer refers to const data, so callers can read the part but not change it.
    virtual const JILbkDaliEL *emergency() const { return nullptr; }
    virtual const JILbkDaliTW *tunableWhite() const { return nullptr; }
    virtual const JILbkDaliRGBWAF *rgbwaf() const { return nullptr; }
};

class JILbkDaliCombiSens : public JILbkDiscovery
{
public:
    // The client-side counterpart of this field takes 255 as no group, so a caller should not use
    // the number as a group index before checking for it.
    virtual quint8 targetGroup() const = 0;
};

// Never deleted through this interface: no virtual destructor.
class JILbkDaliCombiLight
{
public:
    virtual CLMode::Enum mode() const = 0;
    virtual CLTuningSpeed::Enum tuningSpeed() const = 0;
    virtual quint16 targetLuminosity() const = 0;
    virtual quint16 currentLuminosity() const = 0;

protected:
    // Protected and non-virtual: outside code can't delete through this interface, and the
    // complete object has to be destroyed by way of its own type or another base.
    ~JILbkDaliCombiLight() {}
};

// Never deleted through this interface: no virtual destructor.
class JILbkDaliCombiPresence
{
public:
    virtual CPDelay::Enum delay() const = 0;
    virtual quint8 sensitivity() const = 0;
    // The raw level is a byte and targetLevel() a double. They are separate getters, and nothing
    // here fixes a conversion, so read the one that is needed instead of deriving it from the
    // other.
    virtual quint8 targetLevelRaw() const = 0;
    virtual double targetLevel() const = 0;

protected:
    ~JILbkDaliCombiPresence() {}
};

class JILbkDali2Desc
{
public:
    virtual quint8 operationMode() const = 0;
    // Uses the same index and value pairs as the groups of DALI-1 control gear, so one routine can
    // handle both lists.
    virtual QVector<IdxVal<bool>> groups() const = 0;
    virtual quint16 instancesNumber() const = 0;
    virtual ~JILbkDali2Desc() {}
};

// Covers the settings shared by instances of different types; what is special to a sensor or
// button comes from a separate interface on the same object, found by another cast.
class JILbkDali2Instance : public JILbkDiscovery
{
public:
    virtual quint8 group0() const = 0;
    virtual quint8 group1() const = 0;
    virtual quint8 group2() const = 0;
    virtual quint8 resolution() const = 0;
    virtual bool enabled() const = 0;
    virtual quint16 rawEvent() const = 0;
    virtual EventScheme::Enum eventScheme() const = 0;
    virtual quint8 eventPriority() const = 0;
    virtual quint8 instanceIndex() const = 0;
    virtual quint8 instanceType() const = 0;
    // One byte per feature type, and empty when there are none.
    virtual QByteArray featureTypes() const = 0;
};

class JILbkDali2LightSensor
{
public:
    // The filter type is specific to the light sensor; the presence sensor and the push button
    // return flags of other enumerations, whose bits must not be mixed with these.
    virtual QFlags<LSEventFilter::Enum> eventFilter() const = 0;
    virtual quint8 deadTime() const = 0;
    virtual quint8 reportTime() const = 0;
    virtual quint8 hysteresis() const = 0;
    virtual quint8 hysteresisMin() const = 0;
    virtual quint16 currentLuminosity() const = 0;
    virtual ~JILbkDali2LightSensor() {}
};

class JILbkDali2PresenceSensor
{
public:
    virtual QFlags<PSEventFilter::Enum> eventFilter() const = 0;
    virtual quint8 deadTime() const = 0;
    virtual quint8 reportTime() const = 0;
    virtual quint8 holdTime() const = 0;
    // A reading, whereas the getters above it return settings, so it may differ from one call to
    // the next while they stay the same.
    virtual bool currentPresence() const = 0;
    virtual ~JILbkDali2PresenceSensor() {}
};

// The times are raw bytes from 0 to 255. The minimum getters are separate from the settings they
// limit, and the interface itself doesn't enforce that a setting is at least its minimum.
class JILbkDali2PushButton
{
public:
    virtual QFlags<BtnEventFilter::Enum> eventFilter() const = 0;
    virtual quint8 shortTime() const = 0;
    virtual quint8 shortTimeMin() const = 0;
    virtual quint8 doubleTime() const = 0;
    virtual quint8 doubleTimeMin() const = 0;
    virtual quint8 repeatTime() const = 0;
    virtual quint8 stuckTime() const = 0;
    virtual PBEvent::Enum lastEvent() const = 0;
    virtual ~JILbkDali2PushButton() {}
};

class JILbkVantoroInfo
{
public:
    virtual QString version() const = 0;
    virtual ~JILbkVantoroInfo() {}
};

class JILbkOstrelDaliInfo
{
public:
    virtual QString gtin() const = 0;
    virtual QString gtinOem() const = 0;
    virtual QString serial() const = 0;
    virtual QString serialOem() const = 0;
    virtual QString firmwareVersion() const = 0;
    virtual QString hardwareVersion() const = 0;
    // A bare byte, apart from the BusAddress that JILbkDaliDevice returns; the two types don't mix
    // without a conversion.
    virtual quint8 address() const = 0;
    virtual ~JILbkOstrelDaliInfo() {}
};

// Group and device are returned whatever the binding kind is, so read binding() first and then
// decide which of the numbers applies.
class JILbkOstrelDaliBinder
{
public:
    virtual Bam::BusBinding::Enum binding() const = 0;
    virtual quint8 bindingGroup() const = 0;
    virtual quint8 bindingDevice() const = 0;
    virtual ~JILbkOstrelDaliBinder() {}
};

} // namespace Quor::Ferlo::Zenkot
