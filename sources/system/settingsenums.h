#pragma once

#include <QObject>

// Enumerations of the client settings. Each is a gadget with one nested Enum,
// so its keys are known to the meta-object system and QML; the settings file
// stores the numbers.
namespace Quor::Ferlo::System {

// Where the open project runs from.
class ProjectSrc
{
    Q_GADGET
public:
    enum Enum { Demo = 0, MQTT = 1, Nesk = 2 };
    Q_ENUM(Enum)
};

// The brand whose texts and support contacts are shown.
class Oem
{
    Q_GADGET
public:
    enum Enum { Unknown = 0, Quorin = 1, Orvak = 2, Pavik = 3, Qelt = 4, Ydr = 5 };
    Q_ENUM(Enum)
};

// The value a lighting label shows.
class LightFilter
{
    Q_GADGET
public:
    enum Enum {
        Brightness = 0,
        Name = 1,
        Address = 2,
        DaliPhysicalMinLevel = 3,
        DaliMinMaxLevels = 4,
        DaliPowerOnLevel = 5,
        DaliSystemFailureLevel = 6,
        DaliGroups = 7,
        DaliFadeTime = 8,
        DaliFadeRate = 9,
        ColorTMP = 10,
        Emergency = 11,
        Unknown = 12,
    };
    Q_ENUM(Enum)
};

// The value a light-sensor label shows.
class LightSensFilter
{
    Q_GADGET
public:
    enum Enum { Address = 0, Name = 1, Groups = 2, State = 3, HoldTime = 4 };
    Q_ENUM(Enum)
};

// The value a lighting-area label shows.
class LightAreaFilter
{
    Q_GADGET
public:
    enum Enum {
        State = 0,
        Name = 1,
        TuningType = 2,
        PresenceActions = 3,
        TargetLuminocity = 4,
        Hysteresis = 5,
        TuningSpeed = 6,
    };
    Q_ENUM(Enum)
};

// How the journal grid shows rows it did not ask for.
class UnexpectedRowView
{
    Q_GADGET
public:
    enum Enum { Drop = 0, Hide = 1, Show = 2 };
    Q_ENUM(Enum)
};

// When the journal grid shows its subginery column.
class SubgineryColumnView
{
    Q_GADGET
public:
    enum Enum { HideIfSingleValue = 0, HideAlways = 1, ShowAlways = 2 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::System
