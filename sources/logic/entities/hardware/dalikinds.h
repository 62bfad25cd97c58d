#pragma once

#include "bam/entitykinds.h"

#include <array>

namespace Quor::Ferlo::Logic::Entities {

// The unit numbers of DALI-1 control gear: a unit's class id is the gear's
// device class id plus its number.
namespace DaliGearUnit {
enum : int {
    Types = 12,
    Discovery = 13,
    CurrentLevelRaw = 14,
    PhysicalMinLevelRaw = 16,
    MinLevelRaw = 18,
    MaxLevelRaw = 20,
    PowerOnLevelRaw = 22,
    SystemFailureLevelRaw = 24,
    SceneLevelsRaw = 26,
    Groups = 28,
    FadeTime = 29,
    FadeRate = 30,
    DimmingCurve = 31,
    Gtin = 41,
    Serial = 42,
    GtinOem = 43,
    SerialOem = 44,
    FirmwareVersion = 45,
    HardwareVersion = 46,
    Binding = 81,
    BindingDevice = 82,
    BindingGroup = 83,
    // The tunable-white part: the first of temperature, warmest, coolest.
    TemperatureDali = 91,
    TemperatureOstrel = 96,
    ChannelsCount = 91,
};
// What every DALI gear has, in the order both sides hold it.
constexpr std::array<int, 13> lighting = {Types,           Discovery,          CurrentLevelRaw, PhysicalMinLevelRaw,
                                          MinLevelRaw,     MaxLevelRaw,        PowerOnLevelRaw, SystemFailureLevelRaw,
                                          SceneLevelsRaw,  Groups,             FadeTime,        FadeRate,
                                          DimmingCurve};
// Identity and binding of a plain DALI or Ostrel gear.
constexpr std::array<int, 9> identity = {Gtin,           GtinOem,        Serial,       SerialOem,    FirmwareVersion,
                                         HardwareVersion, Binding,        BindingGroup, BindingDevice};
// The emergency part, in the order of its interface.
constexpr std::array<int, 14> emergency = {91, 92, 70, 71, 72, 73, 74, 93, 94, 95, 96, 97, 98, 99};
} // namespace DaliGearUnit

// A provider type served as DALI-1 control gear, with its device class id
// and the part its device type adds.
struct DaliGearKind
{
    enum Part { NoPart, TunableWhite, Rgbwaf, Emergency };

    Bam::ProviderType::Enum type;
    int classId;
    Part part;
    // TunableWhite: the number of its temperature unit.
    int temperatureUnit;
};

// Null for a type that is not DALI-1 gear.
const DaliGearKind *daliGearKind(Bam::ProviderType::Enum type);
// The class id a part's unit numbers add to when built for type (for the
// tunable-white part that of its temperature unit, its units numbered 0, 1,
// 2 from there), or 0: the tunable-white part of a type without one. The
// colour and emergency parts have their kinds' ids whatever the type.
int daliPartClassId(DaliGearKind::Part part, Bam::ProviderType::Enum type);

// The unit numbers the DALI-2 instance kinds add (the common ones are
// Dali2Unit's), in the order both sides hold them.
namespace Dali2KindUnit {
constexpr std::array<int, 6> lightSensor = {29, 30, 31, 32, 33, 62};
constexpr std::array<int, 5> presenceSensor = {29, 30, 31, 32, 62};
constexpr std::array<int, 8> pushButton = {29, 30, 31, 32, 33, 34, 35, 62};
} // namespace Dali2KindUnit

// A provider type served as a DALI-2 input instance.
struct Dali2Kind
{
    enum Instance { LightSensor, PresenceSensor, PushButton };

    Bam::ProviderType::Enum type;
    int classId;
    Instance instance;
};

// The device class id of a DALI-2 instance of kind instance and provider
// type type: 0 when the sensor kinds meet a type of another kind; the push
// button always has its one class.
int dali2ClassId(Dali2Kind::Instance instance, Bam::ProviderType::Enum type);

} // namespace Quor::Ferlo::Logic::Entities
