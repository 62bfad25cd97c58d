/*
 * Fixes the numbers and key names by which project records state their kind. Entity records hold
 * these enumerations as their type, which decides the attributes class, and Enginery derives its
 * display group from numeric ranges of them. Most lists count up implicitly, so an enumerator
 * inserted in the middle shifts the ones after it. The conversions declared at the end must be
 * seen before their first use, or the general template would be instantiated instead.
 */
#pragma once

#include "json/jsonconverters.h"

#include <QObject>

// The kinds of the project's entities. Key names are the words of the project
// files and of QML; values are part of the file format. Unknown keys read as -1
// in every kind, SubgineryType included (its own Unknown is 16).
namespace Quor::Ferlo::Bam {

// One bit per project section; History and AlarmsMap tag live entities only.
// There is no key for 1024.
class EntityType
{
    // Gives the class a meta-object without making it a QObject; Q_ENUM below depends on it.
    Q_GADGET
public:
    // The fixed int type makes each int a valid value, so -1 can be held even by enumerations that
    // name no such member.
    enum Enum : int {
        Server = 1,
        Manager = 2,
        Provider = 4,
        Enginery = 8,
        Subginery = 16,
        Model = 32,
        Location = 64,
        User = 128,
        CustomType = 256,
        CustomValue = 512,
        // The bits continue at 2048 (1 << 11) after 512 (1 << 9). A new section needs a bit of its
        // own so that sets stay unambiguous: Server and Manager together are 3.
        Vertex = 2048,
        Index = 4096,
        History = 8192,
        AlarmsMap = 16384,
    };
    // Registers the key names with the meta-object, which allows lookup between strings and values
    // at run time.
    Q_ENUM(Enum)
};

class ServerType
{
    Q_GADGET
public:
    // Entity records start with type 0, so a server whose type has not been read yet looks like
    // Nesk, not Unknown.
    enum Enum : int { Unknown = -1, Nesk = 0, Tolvex = 1 };
    Q_ENUM(Enum)
};

class ManagerType
{
    Q_GADGET
public:
    // Counts up from Teletask (0) to Modbus (18); new kinds belong at the end, where they leave
    // the other numbers alone.
    enum Enum : int {
        Unknown = -1,
        Teletask = 0,
        Eib,
        Hdl,
        Tis,
        Rubezh08,
        CoolMasterNet,
        Zway,
        Dali,
        Vantoro,
        OstrelDali,
        Mercury,
        Obrik,
        Ews,
        Knx,
        Bolid,
        Gorvil,
        Animeo,
        Script,
        Modbus,
    };
    Q_ENUM(Enum)
};

class SubgineryType
{
    Q_GADGET
public:
    // Unknown is 16 just because it follows Gas (15), so a group added before it changes its
    // number. Enginery::subgineryType() returns Heating, Cooling, Electricity or Gas only when a
    // generic descriptor names them.
    enum Enum : int {
        Lighting = 0,
        Access,
        Multiroom,
        Water,
        Climate,
        Handling,
        Alarm,
        Mechanics,
        Coworking,
        Air,
        Shading,
        Generics,
        Heating,
        Cooling,
        Electricity,
        Gas,
        Unknown,
    };
    Q_ENUM(Enum)
};

class FirmwareType
{
    Q_GADGET
public:
    // There is no Unknown member: an unrecognised key, read as -1, equals neither value, so code
    // that branches on this needs a default case.
    enum Enum : int { Commercial = 0, Demo = 1 };
    Q_ENUM(Enum)
};

class EngineryType
{
    Q_GADGET
public:
    // The order matters beyond the file format, because Enginery::subgineryType() maps runs of
    // these numbers to groups. The numbers in the trailing comments help to check those runs.
    enum Enum : int {
        Unknown = -1,
        SwitchingLight = 0,
        DimmingLight,
        TunableWhiteLight,
        RgbLight,
        RgbwLight,
        DynamicLight,
        LightSensor,
        PresenceSensor,
        LightingArea,
        EmergencyUnit,
        Door, // 10
        Turnstile,
        AudioRenderer,
        VideoRenderer,
        Pool,
        ColdWaterMeter,
        HotWaterMeter,
        WasteWaterMeter,
        TemperatureSensor,
        Thermoregulator,
        Fan, // 20
        HeatedFloor,
        Stove,
        Panel,
        Camera,
        DoorPhone,
        Scenario,
        // PushSensor (27) lies between the Handling and Alarm runs, and MotionSensor (31) just
        // after Alarm; both are grouped as Unknown.
        PushSensor,
        FireSensor,
        IntruderSensor,
        LeakageSensor, // 30
        MotionSensor,
        Shutter,
        Curtain,
        Blind,
        Screen,
        MeetingRoom,
        Workplace,
        // Start of the Air run, 38 to 63, which ends with OutflowAirPipe.
        VentilationUnit,
        ElectricAirHeater,
        WaterAirHeater, // 40
        WaterAirCooler,
        PlateRecuperator,
        RotorRecuperator,
        CoolantRecuperator,
        BypassRecuperator,
        InflowDuctFan,
        OutflowDuctFan,
        InflowAirFilter,
        OutflowAirFilter,
        InflowAirValve, // 50
        OutflowAirValve,
        HeaterWaterValve,
        CoolerWaterValve,
        HeaterWaterPump,
        CoolerWaterPump,
        DuctTemperatureSensor,
        ImmersionTemperatureSensor,
        DuctHumidifier,
        DuctHumiditySensor,
        AirDifferentialPressureSensor, // 60
        CapillaryThermostat,
        InflowAirPipe,
        OutflowAirPipe,
        // Start of the generic kinds, 64 to 70, whose group can come from their attributes.
        Dashboard,
        Portal,
        Button,
        Selector,
        Indicator,
        Regulator,
        Editor, // 70
    };
    Q_ENUM(Enum)
};

class ProviderType
{
    Q_GADGET
public:
    // The prefixes appear in the order of ManagerType, from Teletask to Script; Modbus has no
    // provider kind here. Values run from 0 to 84 (ScriptExternal).
    enum Enum : int {
        Unknown = -1,
        TeletaskDimmer = 0,
        TeletaskRelay,
        TeletaskTemperatureSensor,
        TeletaskThermoregulator,
        TeletaskFlag,
        TeletaskCondition,
        TeletaskLocalMood,
        TeletaskTimedMood,
        TeletaskGeneralMood,
        TeletaskProcessFunction,
        TeletaskMotor, // 10
        EibDimmer,
        EibRelay,
        EibMotor,
        EibTemperatureSensor,
        EibThermoregulatorTarget,
        EibThermoregulatorAbb,
        EibThermoregulatorIntesis,
        EibThermoregulatorGira,
        EibThermoregulatorHdl,
        EibThermoregulatorHdlMirac, // 20
        HdlSingleChannel,
        HdlUniversalSwitch,
        HdlCurtainSwitch,
        HdlTemperature,
        HdlPanel,
        HdlScene,
        HdlSequence,
        HdlSensor8InOne315,
        HdlSensor8InOne314,
        HdlSensor12InOne, // 30
        HdlSensorsInOne,
        TisSingleChannel,
        TisUniversalSwitch,
        TisCurtainSwitch,
        TisScene,
        TisSequence,
        Rubezh08AlarmLoop,
        Rubezh08FireLoop,
        Rubezh08ExecutableDevice,
        CoolMasterNetThermosensor, // 40
        CoolMasterNetIndoorUnit,
        ZwaySwitchBinary,
        ZwaySwitchMultilevel,
        ZwaySwitchColor,
        ZwaySensorBinary,
        ZwaySensorTemperature,
        ZwaySensorLuminance,
        ZwaySensorAlarm,
        DaliDimmer,
        DaliRelay, // 50
        DaliTunableWhite,
        DaliLightSensor,
        DaliPresenceSensor,
        DaliPushButton,
        DaliRgbwaf,
        DaliEmergency,
        VantoroDimmer,
        VantoroRelay,
        VantoroCombiLight,
        VantoroCombiPresence, // 60
        VantoroTunableWhite,
        OstrelDaliDimmer,
        OstrelDaliRelay,
        OstrelDaliCombiLight,
        OstrelDaliCombiPresence,
        OstrelDaliTunableWhite,
        OstrelDaliLightSensor,
        OstrelDaliPresenceSensor,
        MercuryElectricMeter,
        ObrikDimmer, // 70
        ObrikGroup,
        EwsRoom,
        EwsEquipment,
        KnxDimmer,
        KnxRelay,
        KnxMotor,
        KnxTemperatureSensor,
        BolidRelay,
        BolidFireSensor,
        BolidIntruderSensor, // 80
        GorvilZarkaDimmer,
        GorvilObrikDimmer,
        AnimeoRemote,
        ScriptExternal,
    };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo {
// A non-string gives Unknown (-1).
template<> Bam::EngineryType::Enum fromJsonValue<Bam::EngineryType::Enum>(const QJsonValue &value);
// A non-string gives Unknown (16).
template<> Bam::SubgineryType::Enum fromJsonValue<Bam::SubgineryType::Enum>(const QJsonValue &value);
// A non-string gives Commercial.
template<> Bam::FirmwareType::Enum fromJsonValue<Bam::FirmwareType::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
