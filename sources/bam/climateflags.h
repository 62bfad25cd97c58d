#pragma once

#include <QFlags>
#include <QObject>

// Climate options whose members are single bits: a device reports the set it
// supports and a command picks one member. A set travels as an array of keys,
// a single member (in a protocol payload) as its key.
namespace Quor::Ferlo::Bam {

class LouverMode
{
    Q_GADGET
public:
    enum Enum : int { Manual = 1, Auto = 2, Horizontal = 4, Angle30 = 8, Angle45 = 16, Angle60 = 32, Vertical = 64 };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

class FanSpeedMode
{
    Q_GADGET
public:
    enum Enum : int { Manual = 1, Auto = 2, Low = 4, Medium = 8, High = 16, Top = 32 };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

class Mode
{
    Q_GADGET
public:
    enum Enum : int {
        Manual = 1,
        Auto = 2,
        Cooling = 4,
        Heating = 8,
        Drying = 16,
        Ventilation = 32,
        HeatPlus = 64,
        Stop = 128,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

class Preset
{
    Q_GADGET
public:
    enum Enum : int {
        Manual = 1,
        Auto = 2,
        Protection = 4,
        Day = 8,
        Night = 16,
        Standby = 32,
        Comfort = 64,
        Timer = 128,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

} // namespace Quor::Ferlo::Bam

Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Bam::LouverMode::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Bam::FanSpeedMode::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Bam::Mode::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Bam::Preset::Flags)
