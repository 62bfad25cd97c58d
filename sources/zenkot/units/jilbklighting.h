/*
 * Abstract getters for the lighting functions, split small so that a couple implements just what
 * its device has. The dimmers form a chain: the group level at the root, then the device's own
 * level, then colour or colour temperature in the leaves, so code that needs brightness alone can
 * take any of them as JILbkRawDimmer. The area interface adds its settings and readings to the
 * discovery flag it inherits.
 */
#pragma once

#include "app/rgbtypes.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/jilbkdiscovery.h"

#include <QJsonArray>
#include <QJsonObject>

namespace Quor::Ferlo::Zenkot {

class JILbkOn
{
public:
    virtual bool on() const = 0;
    virtual ~JILbkOn() {}
};

class JILbkOff
{
public:
    virtual bool off() const = 0;
    virtual ~JILbkOff() {}
};

// The gateway keeps the two scene switches of a lighting group as numbers.
class JILbkScenesManager
{
public:
    virtual quint8 level() const = 0;
    virtual quint8 scene1On() const = 0;
    virtual quint8 scene2On() const = 0;
    virtual ~JILbkScenesManager() {}
};

class JILbkLightSensorsManager
{
public:
    virtual bool lssOn() const = 0;
    virtual bool lssOff() const = 0;
    virtual ~JILbkLightSensorsManager() {}
};

class JILbkPresenceSensorsManager
{
public:
    virtual bool pssOn() const = 0;
    virtual bool pssOff() const = 0;
    virtual ~JILbkPresenceSensorsManager() {}
};

// Declared for symmetry with the client; no couple measures power.
class JILbkPowerMeter
{
public:
    virtual int power() const = 0;
    virtual ~JILbkPowerMeter() {}
};

class JILbkGroupOn
{
public:
    virtual bool groupOn() const = 0;
    virtual ~JILbkGroupOn() {}
};

// Usable wherever a JILbkGroupOn is expected; the virtual destructor comes from that base.
class JILbkScenarioSwitch : public JILbkGroupOn
{
public:
    virtual quint8 index() const = 0;
};

// A dimmer keeps the level its group was sent apart from its own brightness.
class JILbkGroupLevel
{
public:
    virtual quint8 groupLevel() const = 0;
    virtual ~JILbkGroupLevel() {}
};

// The inheritance is not virtual, so a class deriving from two of the dimmers below would hold two
// separate JILbkGroupLevel parts.
class JILbkRawDimmer : public JILbkGroupLevel
{
public:
    virtual quint8 level() const = 0;
};

class JILbkRGBDimmer : public JILbkRawDimmer
{
public:
    virtual QRGBBase color() const = 0;
};

// color() here and in JILbkRGBDimmer differ in return type alone, so no one class can override
// both.
class JILbkRGBWDimmer : public JILbkRawDimmer
{
public:
    virtual QRGBWhite color() const = 0;
};

class JILbkTWDimmer : public JILbkRawDimmer
{
public:
    virtual quint16 temperature() const = 0;
};

class JILbkEmerLigting
{
public:
    virtual quint16 chargeLevel() const = 0;
    virtual EmergencyMode::Enum mode() const = 0;
    virtual bool functionAutoTestOn() const = 0;
    virtual bool durationAutoTestOn() const = 0;
    virtual ~JILbkEmerLigting() {}
};

class JILbkLigtingSensor
{
public:
    virtual quint16 currentLuminosity() const = 0;
    virtual ~JILbkLigtingSensor() {}
};

class JILbkPresenceSensor
{
public:
    virtual bool currentPresence() const = 0;
    virtual quint16 holdTime() const = 0;
    virtual ~JILbkPresenceSensor() {}
};

class JILbkLightingArea : public JILbkDiscovery
{
public:
    virtual bool pause() const = 0;
    virtual TuningType::Enum tuningType() const = 0;
    virtual OccupancyAction::Enum occupancyAction() const = 0;
    // Area levels are double, whereas a dimmer's level() is quint8 and holds whole steps from 0 to
    // 255, so a value passed between them needs converting.
    virtual double occupancyLevel() const = 0;
    virtual quint8 occupancyScene() const = 0;
    virtual VacancyAction::Enum vacancyAction() const = 0;
    virtual double vacancyLevel() const = 0;
    virtual quint8 vacancyScene() const = 0;
    virtual quint16 tarLuminosity() const = 0;
    virtual quint16 hysteresis() const = 0;
    virtual double tuningSpeed() const = 0;
    virtual bool presence() const = 0;
    virtual quint16 luminosity() const = 0;
    virtual quint16 holdTime() const = 0;
    virtual Profiles::Enum currentProfile() const = 0;
    virtual QJsonObject profiles() const = 0;
    virtual QJsonArray buttons() const = 0;
};

} // namespace Quor::Ferlo::Zenkot
