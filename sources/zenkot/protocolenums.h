#pragma once

#include "json/jsonconverters.h"

#include <QObject>
#include <QString>

// The enumerated values that travel in protocol items: modes, states and
// commands of equipment and the parameters of DALI devices. On the wire a
// value is its key text; two enumerations drop a common key prefix there
// (enumKeyPrefix below), because their keys could not start with a digit.
namespace Quor::Ferlo::Zenkot {

class OperationMode
{
    Q_GADGET
public:
    enum Enum : int { Auto = 0, Winter = 1, Summer = 2 };
    Q_ENUM(Enum)
};

class ThermalMode
{
    Q_GADGET
public:
    enum Enum : int { None = 0, Ventilation = 1, Heating = 2, Cooling = 3 };
    Q_ENUM(Enum)
};

class FanSpeed
{
    Q_GADGET
public:
    enum Enum : int { Low = 0, Medium = 1, High = 2 };
    Q_ENUM(Enum)
};

class RunStatus
{
    Q_GADGET
public:
    enum Enum : int { None = 0, Stopped = 1, Working = 2, Blocked = 3 };
    Q_ENUM(Enum)
};

// Water air heater.
class WAHStatus
{
    Q_GADGET
public:
    enum Enum : int { None = 0, Stopped = 1, Working = 2, Warming = 3, Standby = 4 };
    Q_ENUM(Enum)
};

// Water air cooler.
class WACStatus
{
    Q_GADGET
public:
    enum Enum : int { None = 0, Stopped = 1, Working = 2, Standby = 3 };
    Q_ENUM(Enum)
};

class MotionFlapCommand
{
    Q_GADGET
public:
    enum Enum : int { Open = 0, Close = 1 };
    Q_ENUM(Enum)
};

class MotionFlapState
{
    Q_GADGET
public:
    enum Enum : int { Stopped = 0, Opening = 1, Closing = 2 };
    Q_ENUM(Enum)
};

class MotionShadingCommand
{
    Q_GADGET
public:
    enum Enum : int { Stop = 0, Open = 1, Close = 2 };
    Q_ENUM(Enum)
};

class MotionShadingState
{
    Q_GADGET
public:
    enum Enum : int { Stopped = 0, Opening = 1, Closing = 2 };
    Q_ENUM(Enum)
};

class RotationShadingCommand
{
    Q_GADGET
public:
    enum Enum : int { Stop = 0, CW = 1, CCW = 2 };
    Q_ENUM(Enum)
};

class RotationShadingState
{
    Q_GADGET
public:
    enum Enum : int { Stopped = 0, CW = 1, CCW = 2 };
    Q_ENUM(Enum)
};

class TuningType
{
    Q_GADGET
public:
    enum Enum : int { Combo = 0, Presence = 1, Luminosity = 2, Idle = 3 };
    Q_ENUM(Enum)
};

class OccupancyAction
{
    Q_GADGET
public:
    enum Enum : int { LastLevel = 0, MaxLevel = 1, Level = 2, Scene = 3 };
    Q_ENUM(Enum)
};

class VacancyAction
{
    Q_GADGET
public:
    enum Enum : int { MinLevel = 0, Level = 1, Scene = 2, Off = 3 };
    Q_ENUM(Enum)
};

class Profiles
{
    Q_GADGET
public:
    enum Enum : int { Profile1 = 0, Profile2 = 1, Profile3 = 2, Profile4 = 3, Profile5 = 4 };
    Q_ENUM(Enum)
};

class EmergencyMode
{
    Q_GADGET
public:
    enum Enum : int {
        Rest = 0,
        Normal = 1,
        Inhibit = 2,
        HardwiredInhibit = 3,
        Emergency = 4,
        ExtendedEmergency = 5,
        FunctionTest = 6,
        DurationTest = 7,
        Unknown = 8,
    };
    Q_ENUM(Enum)
};

// Mode of a DALI emergency light.
class ELMode
{
    Q_GADGET
public:
    enum Enum : int { Rest = 0, Normal = 1, Emergency = 2, ExtendedEmergency = 3, FunctionTest = 4, DurationTest = 5 };
    Q_ENUM(Enum)
};

// DALI fade time; the key gives tenths of a second (ft7 is 0.7 s).
class FadeTime
{
    Q_GADGET
public:
    enum Enum : int {
        ft0 = 0,
        ft7,
        ft10,
        ft14,
        ft20,
        ft28,
        ft40,
        ft57,
        ft80,
        ft113,
        ft160,
        ft226,
        ft320,
        ft453,
        ft640,
        ft905,
    };
    Q_ENUM(Enum)
};

// DALI fade rate, slowest first; the key gives tenths of steps per second.
// There is no rate for 15.
class FadeRate
{
    Q_GADGET
public:
    enum Enum : int {
        fr28 = 0,
        fr40,
        fr56,
        fr79,
        fr112,
        fr158,
        fr224,
        fr316,
        fr447,
        fr633,
        fr894,
        fr1270,
        fr1790,
        fr2530,
        fr3580,
    };
    Q_ENUM(Enum)
};

// DALI dimming curve.
class DMCurve
{
    Q_GADGET
public:
    enum Enum : int { Logarithmic = 0, Linear = 1 };
    Q_ENUM(Enum)
};

// Combined light sensor mode.
class CLMode
{
    Q_GADGET
public:
    enum Enum : int { Threshold = 0, Constant = 1 };
    Q_ENUM(Enum)
};

// Combined light sensor tuning speed; travels without "ts" ("10Hz").
class CLTuningSpeed
{
    Q_GADGET
public:
    enum Enum : int { ts10Hz = 0, ts5Hz, ts4Hz, ts2Hz, ts1Hz, ts1div2Hz, ts1div3Hz, ts1div5Hz };
    Q_ENUM(Enum)
};

// Combined presence sensor delay; travels without "d" ("30s").
class CPDelay
{
    Q_GADGET
public:
    enum Enum : int { d30s = 0, d1m, d2m, d5m, d10m, d15m, d30m, d60m };
    Q_ENUM(Enum)
};

// Last event of a DALI push button.
class PBEvent
{
    Q_GADGET
public:
    enum Enum : int {
        ButtonReleased = 0,
        ButtonPressed,
        ShortPress,
        DoublePress,
        LongPressStart,
        LongPressRepeat,
        LongPressStop,
        ButtonFree,
        ButtonStuck,
    };
    Q_ENUM(Enum)
};

// How a DALI input device identifies itself in its events.
class EventScheme
{
    Q_GADGET
public:
    enum Enum : int {
        esIndexAndType = 0,
        esAddressAndType,
        esAddressAndIndex,
        esLowestGroupAndType,
        esPrimaryGroupAndType,
    };
    Q_ENUM(Enum)
};

// State of one named alarm of an indicator.
class AlertStatus
{
    Q_GADGET
public:
    enum Enum : int { Normal = 0, Alarmed = 1, Accepted = 2, Unaccepted = 3 };
    Q_ENUM(Enum)
};

// Command about one named alarm.
class AlertCommand
{
    Q_GADGET
public:
    enum Enum : int { Reset = 0, Alarm = 1, Accept = 2 };
    Q_ENUM(Enum)
};

// The text E's keys begin with that does not travel on the wire; empty for
// every enumeration but two.
template<typename E>
QString enumKeyPrefix()
{
    return QString();
}
template<> inline QString enumKeyPrefix<CLTuningSpeed::Enum>() { return QStringLiteral("ts"); }
template<> inline QString enumKeyPrefix<CPDelay::Enum>() { return QStringLiteral("d"); }

} // namespace Quor::Ferlo::Zenkot

// Converters of the protocol enumerations: a string is looked up as a key
// after E's key prefix ("unknown key %1 of %2" and -1 when it is none, the
// prefix included in %1); any other kind is reported as "invalid type of
// <Name>::Enum" and gives 0, the first key (FadeRate: 14, fr3580; CLMode: 1,
// Constant).
namespace Quor::Ferlo {
#define FERLO_DECLARE_PROTOCOL_CONVERTER(Type)                                                                  \
    template<> Zenkot::Type::Enum fromJsonValue<Zenkot::Type::Enum>(const QJsonValue &value);
FERLO_DECLARE_PROTOCOL_CONVERTER(OperationMode)
FERLO_DECLARE_PROTOCOL_CONVERTER(ThermalMode)
FERLO_DECLARE_PROTOCOL_CONVERTER(FanSpeed)
FERLO_DECLARE_PROTOCOL_CONVERTER(RunStatus)
FERLO_DECLARE_PROTOCOL_CONVERTER(WAHStatus)
FERLO_DECLARE_PROTOCOL_CONVERTER(WACStatus)
FERLO_DECLARE_PROTOCOL_CONVERTER(MotionFlapCommand)
FERLO_DECLARE_PROTOCOL_CONVERTER(MotionFlapState)
FERLO_DECLARE_PROTOCOL_CONVERTER(MotionShadingCommand)
FERLO_DECLARE_PROTOCOL_CONVERTER(MotionShadingState)
FERLO_DECLARE_PROTOCOL_CONVERTER(RotationShadingCommand)
FERLO_DECLARE_PROTOCOL_CONVERTER(RotationShadingState)
FERLO_DECLARE_PROTOCOL_CONVERTER(TuningType)
FERLO_DECLARE_PROTOCOL_CONVERTER(OccupancyAction)
FERLO_DECLARE_PROTOCOL_CONVERTER(VacancyAction)
FERLO_DECLARE_PROTOCOL_CONVERTER(Profiles)
FERLO_DECLARE_PROTOCOL_CONVERTER(EmergencyMode)
FERLO_DECLARE_PROTOCOL_CONVERTER(ELMode)
FERLO_DECLARE_PROTOCOL_CONVERTER(FadeTime)
FERLO_DECLARE_PROTOCOL_CONVERTER(FadeRate)
FERLO_DECLARE_PROTOCOL_CONVERTER(DMCurve)
FERLO_DECLARE_PROTOCOL_CONVERTER(CLMode)
FERLO_DECLARE_PROTOCOL_CONVERTER(CLTuningSpeed)
FERLO_DECLARE_PROTOCOL_CONVERTER(CPDelay)
FERLO_DECLARE_PROTOCOL_CONVERTER(PBEvent)
FERLO_DECLARE_PROTOCOL_CONVERTER(EventScheme)
FERLO_DECLARE_PROTOCOL_CONVERTER(AlertStatus)
FERLO_DECLARE_PROTOCOL_CONVERTER(AlertCommand)
#undef FERLO_DECLARE_PROTOCOL_CONVERTER
} // namespace Quor::Ferlo
