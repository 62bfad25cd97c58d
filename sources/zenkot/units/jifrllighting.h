/*
 * Exposes the units of lamps, lighting groups, sensors and lighting areas to client code. An
 * object inherits the interfaces of its functions; a caller casts to one, takes a unit from an
 * accessor and works with that unit. The dimmers share a brightness base, so code that needs just
 * the level can handle all of them alike. The interfaces registered at the end can be found by
 * qobject_cast too, the others by dynamic cast.
 */
#pragma once

#include "zenkot/units/jifrldiscovery.h"

#include <QObject>

namespace Quor::Ferlo::Zenkot {

class JIFRLOn
{
public:
    virtual FRLFUnit<bool, 1> *on() = 0;
    virtual ~JIFRLOn() {}
};

// A separate unit, not the negation of JIFRLOn: the interfaces don't link the two values, so a
// false off() doesn't prove that on() is true.
class JIFRLOff
{
public:
    virtual FRLFUnit<bool, 1> *off() = 0;
    virtual ~JIFRLOff() {}
};

class JIFRLScenesManager
{
public:
    // Has the same signature as level() in JIFRLRawDimmer; a class inheriting both would answer
    // both with one unit.
    virtual FRLFUnit<quint8, 1> *level() = 0;
    virtual FRLFUnit<bool, 1> *scene1On() = 0;
    virtual FRLFUnit<bool, 1> *scene2On() = 0;
    virtual ~JIFRLScenesManager() {}
};

class JIFRLLightSensorsManager
{
public:
    virtual FRLFUnit<bool, 1> *lssOn() = 0;
    virtual FRLFUnit<bool, 1> *lssOff() = 0;
    virtual ~JIFRLLightSensorsManager() {}
};

class JIFRLPresenceSensorsManager
{
public:
    virtual FRLFUnit<bool, 1> *pssOn() = 0;
    virtual FRLFUnit<bool, 1> *pssOff() = 0;
    virtual ~JIFRLPresenceSensorsManager() {}
};

class JIFRLPowerMeter
{
public:
    virtual FRLFUnit<int, 1> *power() = 0;
    virtual ~JIFRLPowerMeter() {}
};

// One brightness level; the colour dimmers add their colour unit to it.
class JIFRLRawDimmer
{
public:
    virtual FRLFUnit<quint8, 1> *level() = 0;
    virtual ~JIFRLRawDimmer() {}
};

// The colour dimmers derive from JIFRLRawDimmer non-virtually. An object that inherited two of
// them would hold two level bases, and a dynamic cast to JIFRLRawDimmer would be ambiguous and
// give null.
class JIFRLRGBDimmer : public JIFRLRawDimmer
{
public:
    virtual FRLFUnit<QRGBBase, 1> *color() = 0;
};

class JIFRLRGBWDimmer : public JIFRLRawDimmer
{
public:
    // Same name as in JIFRLRGBDimmer but another value type, so code must know which dimmer it has
    // before it reads the colour.
    virtual FRLFUnit<QRGBWhite, 1> *color() = 0;
};

class JIFRLTWDimmer : public JIFRLRawDimmer
{
public:
    virtual FRLFUnit<quint16, 1> *temperature() = 0;
};

class JIFRLScenarioSwitch
{
public:
    virtual FRLFUnit<quint8, 1> *index() = 0;
    virtual ~JIFRLScenarioSwitch() {}
};

class JIFRLEmerLigting
{
public:
    // Uses a different unit template from the plain values next to it, so it can't be passed where
    // an FRLFUnit is expected by exact type.
    virtual FRLNValFUnit<quint16, 1> *chargeLevel() = 0;
    virtual FRLEnumFUnit<EmergencyMode::Enum, 1> *mode() = 0;
    virtual FRLFUnit<bool, 1> *functionAutoTestOn() = 0;
    virtual FRLFUnit<QTestInfo, 1> *lastFunctionTestInfo() = 0;
    virtual FRLFUnit<bool, 1> *durationAutoTestOn() = 0;
    virtual FRLFUnit<QTestInfo, 1> *lastDurationTestInfo() = 0;
    virtual ~JIFRLEmerLigting() {}
};

class JIFRLLigtingSensor
{
public:
    virtual FRLFUnit<quint16, 1> *currentLuminosity() = 0;
    virtual ~JIFRLLigtingSensor() {}
};

class JIFRLPresenceSensor
{
public:
    virtual FRLFUnit<bool, 1> *currentPresence() = 0;
    virtual FRLFUnit<quint16, 1> *holdTime() = 0;
    virtual ~JIFRLPresenceSensor() {}
};

class JIFRLLightingArea : public JIFRLDiscovery
{
public:
    virtual FRLFUnit<bool, 1> *pause() = 0;
    virtual FRLEnumFUnit<TuningType::Enum, 1> *tuningType() = 0;
    // The action, level and scene are separate units, and the accessors return non-null whatever
    // the action is. A non-null level or scene therefore doesn't show that the action uses it; the
    // vacancy trio below works the same way.
    virtual FRLEnumFUnit<OccupancyAction::Enum, 1> *occupancyAction() = 0;
    virtual FRLFUnit<double, 1> *occupancyLevel() = 0;
    virtual FRLFUnit<quint8, 1> *occupancyScene() = 0;
    virtual FRLEnumFUnit<VacancyAction::Enum, 1> *vacancyAction() = 0;
    virtual FRLFUnit<double, 1> *vacancyLevel() = 0;
    virtual FRLFUnit<quint8, 1> *vacancyScene() = 0;
    virtual FRLFUnit<quint16, 1> *tarLuminosity() = 0;
    virtual FRLFUnit<quint16, 1> *hysteresis() = 0;
    virtual FRLFUnit<double, 1> *tuningSpeed() = 0;
    virtual FRLFUnit<bool, 1> *presence() = 0;
    virtual FRLFUnit<quint16, 1> *luminosity() = 0;
    virtual FRLFUnit<quint16, 1> *holdTime() = 0;
    virtual FRLEnumFUnit<Profiles::Enum, 1> *currentProfile() = 0;
    // All profiles travel as one JSON value, as do the buttons. To alter one entry, a caller has
    // to copy the object, change the copy and submit it whole.
    virtual FRLFUnit<QJsonObject, 1> *profiles() = 0;
    virtual FRLFUnit<QJsonArray, 1> *buttons() = 0;
};

} // namespace Quor::Ferlo::Zenkot

// The lighting objects answer these names in qt_metacast, so a cast by
// interface name finds a lamp's units.
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLOn, "Zenkot::JIFRLOn")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLPowerMeter, "Zenkot::JIFRLPowerMeter")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLRawDimmer, "Zenkot::JIFRLRawDimmer")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLRGBDimmer, "Zenkot::JIFRLRGBDimmer")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLRGBWDimmer, "Zenkot::JIFRLRGBWDimmer")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLTWDimmer, "Zenkot::JIFRLTWDimmer")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLScenarioSwitch, "Zenkot::JIFRLScenarioSwitch")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLEmerLigting, "Zenkot::JIFRLEmerLigting")
