// Which payload class a set or state item of each class id carries, and the
// payloads of the bus exchange. One table per action; a class id that is not
// listed carries no payload.
#include "zenkot/payloadchoice.h"

#include "bam/climateflags.h"
#include "bam/recordoptions.h"
#include "zenkot/alarm.h"
#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/classidtests.h"
#include "zenkot/enumdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/flagsdata.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/nvaldata.h"
#include "zenkot/valvectordata.h"
#include "zenkot/voiddata.h"

#include <QHash>
#include <QMetaEnum>

#include <algorithm>
#include <initializer_list>

namespace Quor::Ferlo::Zenkot {

namespace {

using C = ClassId;
using Factory = SynDataBase *(*)();
using FactoryTable = QHash<qint32, Factory>;

// Gives each payload type a plain function with the same signature, so the tables can hold
// function pointers instead of objects. P needs a default constructor and must derive from
// SynDataBase. Each call allocates a new payload that the caller takes over.
template<typename P>
SynDataBase *make()
{
    return new P;
}

// Enters one factory for a group of ids. The factory must not be null, because fromTable calls
// whatever it finds. A second listing of an id would replace the first when asserts are compiled
// out, so debug builds stop on it.
void add(FactoryTable &table, Factory factory, std::initializer_list<qint32> ids)
{
    for (qint32 id : ids) {
        Q_ASSERT_X(!table.contains(id), "payload choice", "class id listed twice");
        table.insert(id, factory);
    }
}

// The Chart function of every kind that has one.
const std::initializer_list<qint32> chartIds{
    C::Lighting_Chart, C::SwitchingLight_Chart, C::DimmingLight_Chart, C::RgbLight_Chart,
    C::TunableWhiteLight_Chart, C::RgbwLight_Chart, C::Climate_Chart, C::TemperatureSensor_Chart,
    C::InflowDuctFan_Chart, C::OutflowDuctFan_Chart, C::InflowAirValve_Chart, C::OutflowAirValve_Chart,
    C::HeaterWaterValve_Chart, C::CoolerWaterValve_Chart, C::HeaterWaterPump_Chart, C::CoolerWaterPump_Chart,
    C::DuctTemperatureSensor_Chart, C::ImmersionTemperatureSensor_Chart, C::DuctHumiditySensor_Chart,
    C::AirDifferentialPressureSensor_Chart};

// Lists the payloads that report a value. Hardware ids are not named here; the Tables constructor
// adds them to the same table afterwards. The type chosen for an id fixes both how its JSON is
// read and how it is written.
FactoryTable buildStateTable()
{
    FactoryTable t;
    add(t, make<AtomData<bool>>,
        {C::Lighting_On, C::Lighting_Off, C::Lighting_Scene1On, C::Lighting_Scene2On, C::Lighting_LightSensorsOn,
         C::Lighting_LightSensorsOff, C::Lighting_PresenceSensorsOn, C::Lighting_PresenceSensorsOff,
         C::SwitchingLight_On, C::DimmingLight_On, C::RgbLight_On, C::DynamicLight_On, C::LightSensor_On,
         C::TunableWhiteLight_On, C::RgbwLight_On, C::Thermoregulator_On, C::HeatedFloor_On, C::Fan_On,
         C::Scenario_On, C::DuctHumidifier_On, C::Button_On,
         C::PresenceSensor_On, C::PresenceSensor_CurrentPresence,
         C::LightingArea_On, C::LightingArea_Discovery, C::LightingArea_Presence, C::LightingArea_Pause,
         C::EmergencyUnit_On, C::EmergencyUnit_FunctionAutoTestOn, C::EmergencyUnit_DurationAutoTestOn,
         C::Climate_ThermoregulatorsOn, C::Climate_HeatedFloorsOn, C::Climate_FansOn,
         C::Alarm_IntruderSensorsGuard, C::IntruderSensor_Triggered, C::IntruderSensor_Guard,
         C::FireSensor_Triggered, C::LeakageSensor_Triggered, C::CapillaryThermostat_Triggered,
         C::VentilationUnit_On, C::VentilationUnit_Failure, C::VentilationUnit_Scheduled, C::VentilationUnit_Remote,
         C::VentilationUnit_NoInputVoltage,
         C::ElectricAirHeater_On, C::ElectricAirHeater_Overheat, C::HeaterWaterPump_On, C::HeaterWaterPump_Overheat,
         C::CoolerWaterPump_On, C::CoolerWaterPump_Overheat,
         C::WaterAirHeater_FreezingThreat, C::WaterAirCooler_FreezingThreat, C::PlateRecuperator_FreezingThreat,
         C::BypassRecuperator_FreezingThreat,
         C::InflowDuctFan_On, C::InflowDuctFan_Overheat, C::InflowDuctFan_NoPressureDrop,
         C::OutflowDuctFan_On, C::OutflowDuctFan_Overheat, C::OutflowDuctFan_NoPressureDrop,
         C::InflowAirFilter_Dirty, C::OutflowAirFilter_Dirty,
         C::DuctTemperatureSensor_Failure, C::ImmersionTemperatureSensor_Failure, C::DuctHumiditySensor_Failure,
         C::AirDifferentialPressureSensor_Failure,
         C::RotorRecuperator_On, C::RotorRecuperator_FreezingThreat, C::CoolantRecuperator_On,
         C::CoolantRecuperator_FreezingThreat});
    // Signed on purpose for Portal_LocationID, whose default is -1.
    add(t, make<AtomData<qint32>>,
        {C::Lighting_Power, C::SwitchingLight_Power, C::DimmingLight_Power, C::RgbLight_Power,
         C::TunableWhiteLight_Power, C::RgbwLight_Power, C::Portal_LocationID});
    // The chart ids are a named list because isChartOrJournalClass needs the same ids for the run
    // action. An id added to that list gets its state payload here and its run payload there.
    add(t, make<AtomData<QJsonObject>>, chartIds);
    add(t, make<AtomData<QJsonObject>>,
        {C::LightingArea_Profiles, C::Indicator_Charts, C::History_Current, C::History_Journal});
    // Values from 0 to 255. The scene numbers of a lighting area belong here, while its occupancy
    // and vacancy levels are doubles further down.
    add(t, make<AtomData<quint8>>,
        {C::Lighting_BrightnessLevel, C::SwitchingLight_BrightnessLevel, C::DimmingLight_BrightnessLevel,
         C::RgbLight_BrightnessLevel, C::TunableWhiteLight_BrightnessLevel, C::RgbwLight_BrightnessLevel,
         C::EmergencyUnit_BrightnessLevel, C::DynamicLight_ScenarioIndex, C::LightingArea_OccupancyScene,
         C::LightingArea_VacancyScene, C::MeetingRoom_Capacity});
    add(t, make<AtomData<QRGBBase>>, {C::RgbLight_Color});
    // Unsigned, so the range is 0 to 65535 and a temperature below zero has no direct form in
    // these payloads.
    add(t, make<AtomData<quint16>>,
        {C::LightSensor_CurrentLuminosity, C::PresenceSensor_HoldTime, C::LightingArea_TargetLuminosity,
         C::LightingArea_Hysteresis, C::LightingArea_Luminosity, C::LightingArea_HoldTime,
         C::TunableWhiteLight_Temperature, C::TemperatureSensor_Temperature, C::DuctTemperatureSensor_Temperature,
         C::ImmersionTemperatureSensor_Temperature, C::Climate_TargetTemperature, C::Climate_Temperature,
         C::Thermoregulator_TargetTemperature, C::VentilationUnit_TargetTemperature, C::ElectricAirHeater_PowerLevel,
         C::InflowDuctFan_VelocityLevel, C::OutflowDuctFan_VelocityLevel,
         C::InflowAirValve_PositionLevel, C::OutflowAirValve_PositionLevel, C::HeaterWaterValve_PositionLevel,
         C::CoolerWaterValve_PositionLevel, C::Shading_PositionLevel, C::Shutter_PositionLevel,
         C::Curtain_PositionLevel, C::Blind_PositionLevel,
         C::RotorRecuperator_RecuperationLevel, C::CoolantRecuperator_RecuperationLevel,
         C::BypassRecuperator_BypassLevel, C::DuctHumiditySensor_Humidity});
    // The factory uses the default constructor of EnumData, which fetches the key prefix of the
    // enumeration itself and leaves the value at -1 until fill runs.
    add(t, make<EnumData<TuningType::Enum>>, {C::LightingArea_TuningType});
    add(t, make<AtomData<double>>,
        {C::LightingArea_OccupancyLevel, C::LightingArea_VacancyLevel, C::LightingArea_TuningSpeed,
         C::Regulator_Level});
    add(t, make<EnumData<OccupancyAction::Enum>>, {C::LightingArea_OccupancyAction});
    add(t, make<EnumData<VacancyAction::Enum>>, {C::LightingArea_VacancyAction});
    add(t, make<EnumData<Profiles::Enum>>, {C::LightingArea_CurrentProfile});
    add(t, make<AtomData<QJsonArray>>, {C::LightingArea_Buttons});
    add(t, make<AtomData<QRGBWhite>>, {C::RgbwLight_Color});
    // A charge level may be absent, so it needs the payload that can hold null. Its default
    // {"value": null} leaves the holder empty, whereas a plain number type has no such state.
    add(t, make<NValData<quint16>>, {C::EmergencyUnit_ChargeLevel});
    add(t, make<EnumData<EmergencyMode::Enum>>, {C::EmergencyUnit_Mode});
    add(t, make<AtomData<QTestInfo>>, {C::EmergencyUnit_LastFunctionTestInfo, C::EmergencyUnit_LastDurationTestInfo});
    // Counters and converter readings get 32 unsigned bits, up to 4294967295; a quint16 would
    // already overflow after 65535.
    add(t, make<AtomData<quint32>>,
        {C::ColdWaterMeter_Volume, C::HotWaterMeter_Volume, C::WasteWaterMeter_Volume, C::InflowDuctFan_RunningTime,
         C::InflowDuctFan_ConverterFrequency, C::InflowDuctFan_ConverterAmperage, C::OutflowDuctFan_RunningTime,
         C::OutflowDuctFan_ConverterFrequency, C::OutflowDuctFan_ConverterAmperage, C::HeaterWaterPump_RunningTime,
         C::CoolerWaterPump_RunningTime});
    add(t, make<EnumData<Bam::Preset::Enum>>, {C::Climate_Preset, C::Thermoregulator_Preset});
    add(t, make<EnumData<Bam::Mode::Enum>>, {C::Climate_Mode, C::Thermoregulator_Mode});
    add(t, make<EnumData<Bam::FanSpeedMode::Enum>>, {C::Climate_FanSpeedMode, C::Thermoregulator_FanSpeedMode});
    add(t, make<EnumData<Bam::LouverMode::Enum>>, {C::Climate_LouverMode, C::Thermoregulator_LouverMode});
    add(t, make<EnumData<OperationMode::Enum>>, {C::VentilationUnit_OperationMode});
    add(t, make<EnumData<ThermalMode::Enum>>, {C::VentilationUnit_ThermalMode});
    add(t, make<EnumData<FanSpeed::Enum>>, {C::VentilationUnit_FanSpeed});
    add(t, make<EnumData<RunStatus::Enum>>, {C::VentilationUnit_Status});
    add(t, make<EnumData<WAHStatus::Enum>>, {C::WaterAirHeater_Status});
    add(t, make<EnumData<WACStatus::Enum>>, {C::WaterAirCooler_Status});
    // Reports use the state enumeration and set items the command enumeration for the same ids.
    // The two must stay apart, because each payload accepts just the keys of its own enumeration.
    add(t, make<EnumData<MotionFlapState::Enum>>, {C::InflowAirValve_Motion, C::OutflowAirValve_Motion});
    // Signed, so an angle or a pressure drop can be negative, within -32768 to 32767.
    add(t, make<AtomData<qint16>>,
        {C::AirDifferentialPressureSensor_PressureDrop, C::Shading_PositionAngle, C::Blind_PositionAngle});
    // Travels as an array of keys: a set holding TV (1) and Screen (4) has the value 5 and is
    // written as ["TV", "Screen"].
    add(t, make<FlagsData<MeetingRoomEquipment::Enum>>, {C::MeetingRoom_Equipment});
    add(t, make<EnumData<MotionShadingState::Enum>>,
        {C::Shading_Motion, C::Shutter_Motion, C::Curtain_Motion, C::Blind_Motion});
    add(t, make<EnumData<RotationShadingState::Enum>>, {C::Shading_Rotation, C::Blind_Rotation});
    add(t, make<AtomData<QString>>,
        {C::Dashboard_Title, C::Portal_Title, C::Button_Title, C::Indicator_Title, C::Regulator_Title,
         C::Selector_Title, C::Selector_Mode});
    add(t, make<AtomData<QGenericSurface>>,
        {C::Dashboard_Surfaces, C::Portal_Surfaces, C::Button_Surfaces, C::Selector_Surfaces,
         C::Indicator_Surfaces, C::Regulator_Surfaces});
    add(t, make<AtomData<QUrl>>, {C::Dashboard_Url, C::Portal_Url});
    // Passes any JSON value through, which suits ids whose content has no fixed type and whose
    // default is null.
    add(t, make<AtomData<QJsonValue>>, {C::Indicator_Metrics, C::Editor_Forms});
    add(t, make<AlertStateData>, {C::Indicator_Alarms});
    return t;
}

// Lists the payloads that ask for a change. It is separate from the state table since an id may be
// missing from one of them or have another type in each: Climate_Temperature can be reported but
// not set, LightingArea_VirtualLuminosity can be set but is not reported, and FireSensor_Triggered
// is a bool in a report and an AlertCommand in a set item.
FactoryTable buildSetTable()
{
    FactoryTable t;
    add(t, make<AtomData<bool>>,
        {C::Lighting_On, C::Lighting_Off, C::Lighting_LightSensorsOn, C::Lighting_LightSensorsOff,
         C::Lighting_PresenceSensorsOn, C::Lighting_PresenceSensorsOff,
         C::SwitchingLight_On, C::SwitchingLight_GroupOn, C::DimmingLight_On, C::DimmingLight_GroupOn,
         C::RgbLight_On, C::RgbLight_GroupOn, C::DynamicLight_On, C::DynamicLight_GroupOn,
         C::TunableWhiteLight_On, C::TunableWhiteLight_GroupOn, C::RgbwLight_On, C::RgbwLight_GroupOn,
         C::LightSensor_On, C::PresenceSensor_On, C::Thermoregulator_On, C::HeatedFloor_On, C::Fan_On,
         C::Scenario_On, C::ElectricAirHeater_On, C::InflowDuctFan_On, C::OutflowDuctFan_On, C::HeaterWaterPump_On,
         C::CoolerWaterPump_On, C::DuctHumidifier_On, C::Button_On,
         C::LightingArea_On, C::LightingArea_Discovery, C::LightingArea_Pause, C::LightingArea_VirtualPresence,
         C::EmergencyUnit_On, C::EmergencyUnit_GroupOn, C::EmergencyUnit_FunctionTest, C::EmergencyUnit_DurationTest,
         C::Climate_ThermoregulatorsOn, C::Climate_HeatedFloorsOn, C::Climate_FansOn,
         C::Alarm_IntruderSensorsGuard, C::IntruderSensor_Guard,
         C::VentilationUnit_On, C::VentilationUnit_Failure, C::VentilationUnit_Scheduled, C::VentilationUnit_Remote});
    // The GroupLevel functions and the two Lighting scene functions occur in this direction only;
    // a state item for them gets no payload.
    add(t, make<AtomData<quint8>>,
        {C::Lighting_SaveScene, C::Lighting_SceneOn, C::Lighting_BrightnessLevel,
         C::SwitchingLight_BrightnessLevel, C::SwitchingLight_GroupLevel, C::DimmingLight_BrightnessLevel,
         C::DimmingLight_GroupLevel, C::RgbLight_BrightnessLevel, C::RgbLight_GroupLevel,
         C::TunableWhiteLight_BrightnessLevel, C::TunableWhiteLight_GroupLevel, C::RgbwLight_BrightnessLevel,
         C::RgbwLight_GroupLevel, C::EmergencyUnit_BrightnessLevel, C::EmergencyUnit_GroupLevel,
         C::DynamicLight_ScenarioIndex, C::LightingArea_OccupancyScene, C::LightingArea_VacancyScene});
    add(t, make<AtomData<QRGBBase>>, {C::RgbLight_Color});
    add(t, make<AtomData<quint16>>,
        {C::PresenceSensor_HoldTime, C::LightingArea_TargetLuminosity, C::LightingArea_Hysteresis,
         C::LightingArea_HoldTime, C::LightingArea_VirtualLuminosity, C::TunableWhiteLight_Temperature,
         C::Climate_TargetTemperature, C::Thermoregulator_TargetTemperature, C::VentilationUnit_TargetTemperature,
         C::ElectricAirHeater_PowerLevel, C::HeaterWaterValve_PositionLevel, C::CoolerWaterValve_PositionLevel,
         C::Shading_PositionLevel, C::Shutter_PositionLevel, C::Curtain_PositionLevel, C::Blind_PositionLevel});
    add(t, make<EnumData<TuningType::Enum>>, {C::LightingArea_TuningType});
    add(t, make<AtomData<double>>,
        {C::LightingArea_OccupancyLevel, C::LightingArea_VacancyLevel, C::LightingArea_TuningSpeed,
         C::Regulator_Level});
    add(t, make<EnumData<OccupancyAction::Enum>>, {C::LightingArea_OccupancyAction});
    add(t, make<EnumData<VacancyAction::Enum>>, {C::LightingArea_VacancyAction});
    add(t, make<EnumData<Profiles::Enum>>, {C::LightingArea_CurrentProfile});
    add(t, make<AtomData<QJsonObject>>, {C::LightingArea_Profiles});
    // These four act as commands and have no entry in the state table.
    add(t, make<VoidData>,
        {C::LightingArea_VacancySceneLoad, C::LightingArea_VacancySceneSave, C::LightingArea_OccupancySceneLoad,
         C::LightingArea_OccupancySceneSave});
    add(t, make<AtomData<QJsonArray>>, {C::LightingArea_Buttons});
    add(t, make<AtomData<QRGBWhite>>, {C::RgbwLight_Color});
    add(t, make<EnumData<Bam::Preset::Enum>>, {C::Climate_Preset, C::Thermoregulator_Preset});
    add(t, make<EnumData<Bam::Mode::Enum>>, {C::Climate_Mode, C::Thermoregulator_Mode});
    add(t, make<EnumData<Bam::FanSpeedMode::Enum>>, {C::Climate_FanSpeedMode, C::Thermoregulator_FanSpeedMode});
    add(t, make<EnumData<Bam::LouverMode::Enum>>, {C::Climate_LouverMode, C::Thermoregulator_LouverMode});
    // Apart from Indicator_Alarms, which reports AlertStateData, these ids report a plain bool.
    // Setting one does not write that bool back but sends an AlertCommand key.
    // CapillaryThermostat_Triggered is a bool report as well but is not listed here, so it takes
    // no set payload.
    add(t, make<EnumData<AlertCommand::Enum>>,
        {C::IntruderSensor_Triggered, C::FireSensor_Triggered, C::LeakageSensor_Triggered,
         C::VentilationUnit_NoInputVoltage, C::ElectricAirHeater_Overheat, C::HeaterWaterPump_Overheat,
         C::CoolerWaterPump_Overheat, C::WaterAirHeater_FreezingThreat, C::WaterAirCooler_FreezingThreat,
         C::PlateRecuperator_FreezingThreat, C::RotorRecuperator_FreezingThreat,
         C::CoolantRecuperator_FreezingThreat, C::BypassRecuperator_FreezingThreat, C::InflowDuctFan_Overheat,
         C::InflowDuctFan_NoPressureDrop, C::OutflowDuctFan_Overheat, C::OutflowDuctFan_NoPressureDrop,
         C::InflowAirFilter_Dirty, C::OutflowAirFilter_Dirty, C::DuctTemperatureSensor_Failure,
         C::ImmersionTemperatureSensor_Failure, C::DuctHumiditySensor_Failure,
         C::AirDifferentialPressureSensor_Failure, C::Indicator_Alarms});
    add(t, make<EnumData<OperationMode::Enum>>, {C::VentilationUnit_OperationMode});
    add(t, make<EnumData<FanSpeed::Enum>>, {C::VentilationUnit_FanSpeed});
    add(t, make<EnumData<MotionFlapCommand::Enum>>, {C::InflowAirValve_Motion, C::OutflowAirValve_Motion});
    add(t, make<EnumData<MotionShadingCommand::Enum>>,
        {C::Shading_Motion, C::Shutter_Motion, C::Curtain_Motion, C::Blind_Motion});
    add(t, make<EnumData<RotationShadingCommand::Enum>>, {C::Shading_Rotation, C::Blind_Rotation});
    add(t, make<AtomData<qint16>>, {C::Shading_PositionAngle, C::Blind_PositionAngle});
    add(t, make<AtomData<QString>>, {C::Selector_Mode});
    add(t, make<AtomData<QJsonValue>>, {C::Editor_Forms});
    return t;
}

// Hardware functions: the payload follows the function's name, whichever
// device kind, bus family or server has it.
struct HardwareChoice
{
    // Null means that a state item of the function carries no payload.
    Factory state = nullptr;
    // Null means the same for a set item, independently of the state side.
    Factory set = nullptr;
};

// Maps a function name to its pair of factories. A name with two null factories is still an entry:
// it records that the function was considered and carries nothing, which isPayloadDecided tells
// apart from a name that is not listed.
QHash<QString, HardwareChoice> buildHardwareNames()
{
    QHash<QString, HardwareChoice> n;
    // The three helpers below all end here, so a name repeated across groups is caught whichever
    // helper adds it.
    const auto place = [&n](HardwareChoice choice, std::initializer_list<const char *> names) {
        for (const char *name : names) {
            Q_ASSERT_X(!n.contains(QLatin1String(name)), "payload choice", "function name listed twice");
            n.insert(QLatin1String(name), choice);
        }
    };
    const auto both = [&place](Factory factory, std::initializer_list<const char *> names) {
        place(HardwareChoice{factory, factory}, names);
    };
    // For functions that a device reports but that cannot be set; a set item for them ends up
    // without a payload.
    const auto stateOnly = [&place](Factory factory, std::initializer_list<const char *> names) {
        place(HardwareChoice{factory, nullptr}, names);
    };
    stateOnly(make<AtomData<QString>>, {"Properties", "Version", "Gtin", "Serial", "GtinOem", "SerialOem",
                                        "FirmwareVersion", "HardwareVersion"});
    stateOnly(make<BusGetResponceData>, {"Bus"});
    stateOnly(make<ValVectorData<quint8>>, {"Types", "FeatureTypes"});
    stateOnly(make<AtomData<quint8>>, {"PhysicalMinLevelRaw", "InstanceIndex", "InstanceType", "Resolution",
                                       "ChannelsCount", "EmergencyMinLevelRaw", "EmergencyMaxLevelRaw",
                                       "ChargeLevelRaw"});
    stateOnly(make<AtomData<quint16>>, {"CurrentLuminosity", "InstancesNumber", "RawEvent", "DurationTestResult",
                                        "RatedDuration", "Illumination"});
    stateOnly(make<AtomData<bool>>, {"CurrentPresence"});
    stateOnly(make<EnumData<PBEvent::Enum>>, {"LastEvent"});
    stateOnly(make<EnumData<ELMode::Enum>>, {"EmergencyMode"});
    // Bits become keys, lowest first: the value 9 is inhibitMode (1) plus batteryFullyCharged (8)
    // and is written as those two keys.
    stateOnly(make<FlagsData<ELEmergencyStatus::Enum>>, {"EmergencyStatus"});
    stateOnly(make<FlagsData<ELHardwiredSettings::Enum>>, {"HardwiredSettings"});
    stateOnly(make<FlagsData<ELFailureStatus::Enum>>, {"FailureStatus"});
    stateOnly(make<AtomData<quint32>>, {"UntilNextFunctionTest", "UntilNextDurationTest", "OperTime"});
    stateOnly(make<AtomData<QDateTime>>, {"Time"});
    stateOnly(make<AtomData<double>>, {"Latitude", "Longitude"});
    stateOnly(make<AtomData<qint32>>, {"Altitude"});
    // Signed bytes, so readings below zero fit, from -128 to 127.
    stateOnly(make<AtomData<qint8>>, {"Tilt", "Temp", "TempMin", "TempMax"});

    both(make<AtomData<bool>>, {"On", "Discovery"});
    // Widths here follow the bus function and not the equipment function of the same name:
    // HoldTime is a quint8 for hardware, but PresenceSensor_HoldTime and LightingArea_HoldTime are
    // quint16.
    both(make<AtomData<quint8>>,
         {"CurrentLevelRaw", "MinLevelRaw", "MaxLevelRaw", "PowerOnLevelRaw", "SystemFailureLevelRaw", "Sensitivity",
          "TargetLevelRaw", "BindingDevice", "BindingGroup", "OperationMode", "Group0", "Group1", "Group2",
          "EventPriority", "DeadTime", "ReportTime", "Hysteresis", "HysteresisMin", "HoldTime", "ShortTime",
          "ShortTimeMin", "DoubleTime", "DoubleTimeMin", "RepeatTime", "StuckTime", "EmergencyLevelRaw",
          "DaysBetweenFunctionTest", "WeeksBetweenDurationTest"});
    both(make<IdxValVectorData<quint8>>, {"SceneLevelsRaw"});
    // Each pair names one group and a flag for it, for example {"index": 3, "value": true}, so a
    // message can mention some groups and leave out the rest.
    both(make<IdxValVectorData<bool>>, {"Groups"});
    both(make<EnumData<FadeTime::Enum>>, {"FadeTime"});
    both(make<EnumData<FadeRate::Enum>>, {"FadeRate"});
    both(make<EnumData<DMCurve::Enum>>, {"DimmingCurve"});
    // Uses the payload that can hold null, so "no group" can be sent without giving up one of the
    // 256 byte values.
    both(make<NValData<quint8>>, {"TargetGroup"});
    both(make<EnumData<CLMode::Enum>>, {"Mode"});
    both(make<EnumData<CLTuningSpeed::Enum>>, {"TuningSpeed"});
    both(make<AtomData<quint16>>, {"TargetLuminosity", "Warmest", "Coolest"});
    both(make<EnumData<CPDelay::Enum>>, {"Delay"});
    both(make<EnumData<Bam::BusBinding::Enum>>, {"Binding"});
    both(make<EnumData<EventScheme::Enum>>, {"EventScheme"});
    // The one function here that can be set but not reported, so it has no helper of its own and
    // the pair is written out.
    place(HardwareChoice{nullptr, make<NValData<quint8>>}, {"Address"});

    // Decided to carry nothing in either direction.
    both(nullptr, {"Hash", "BrightnessLevel", "Trigger", "TargetLevel", "TestTarget", "Tuning", "EngineryHoldTime",
                   "Catching", "Color", "ChargeLevel", "FunctionTestDate", "DurationTestDate", "FunctionTestStatus",
                   "DurationTestStatus", "Motion", "PositionLevel"});
    // Resolved by the kind below.
    both(nullptr, {"Temperature", "EventFilter"});
    return n;
}

// The few hardware functions whose payload depends on the kind as well.
void addHardwareByKind(FactoryTable &state, FactoryTable &set)
{
    // Enters the ids in both tables at once, so that a function resolved by kind has the same
    // payload type in reports and in set items.
    const auto addBoth = [&](Factory factory, std::initializer_list<qint32> ids) {
        add(state, factory, ids);
        add(set, factory, ids);
    };
    addBoth(make<AtomData<quint16>>, {C::OstrelDaliTunableWhite_Temperature, C::DaliTunableWhite_Temperature});
    // The three event filters share a name but not their bits: bit 1 is illuminanceLevelEvents for
    // a light sensor, occupiedEvents for a presence sensor and buttonReleasedEvents for a push
    // button. Choosing by name alone would decode the wrong keys.
    addBoth(make<FlagsData<LSEventFilter::Enum>>, {C::OstrelDaliLightSensor_EventFilter, C::DaliLightSensor_EventFilter});
    addBoth(make<FlagsData<PSEventFilter::Enum>>,
            {C::OstrelDaliPresenceSensor_EventFilter, C::DaliPresenceSensor_EventFilter});
    addBoth(make<FlagsData<BtnEventFilter::Enum>>, {C::DaliPushButton_EventFilter});
}

// Splits the id range in two: ids from C::Hardware upwards are resolved by function name, lower
// ones by the equipment lists. The split holds only while equipment ids are numbered below that
// value.
bool isHardware(qint32 id)
{
    return id >= qint32(C::Hardware);
}

// Returns what follows the first underscore of the key, so DaliDimmer_FadeTime gives "FadeTime". A
// key without an underscore and a number without a key both give an empty string, which callers
// treat as no function.
QString functionName(qint32 id)
{
    const char *key = QMetaEnum::fromType<ClassId::Enum>().valueToKey(id);
    if (!key)
        return QString();
    return QString::fromLatin1(key).section(QLatin1Char('_'), 1);
}

// Holds the finished lookup tables. The constructor fills them in a fixed order: equipment lists
// first, then the hardware ids that depend on the kind, and last the remaining hardware ids by
// name.
struct Tables
{
    Tables() : state(buildStateTable()), set(buildSetTable()), hardwareNames(buildHardwareNames())
    {
        // Must come before the loop, which skips ids that already have an entry. Run after it,
        // these would still be added, but a name given a real factory by mistake would then
        // collide with them.
        addHardwareByKind(state, set);
        // Every named hardware function gets its entry once, so lookups are one hash probe.
        const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
        // Walks the enumeration's keys instead of a number range, so gaps cost nothing and a new
        // device kind is picked up as soon as its functions use known names.
        for (int i = 0; i < meta.keyCount(); ++i) {
            const qint32 id = meta.value(i);
            if (!isHardware(id) || state.contains(id) || set.contains(id))
                continue;
            // DaliDimmer_Serial finds a state factory and gets an entry in that table alone,
            // DaliDimmer_FadeTime gets one in both, and a BrightnessLevel function is found but
            // gets none.
            const auto found = hardwareNames.constFind(functionName(id));
            if (found == hardwareNames.constEnd())
                continue;
            // Null factories stay out of the tables. A missing entry already means no payload,
            // while a stored null would be called by fromTable.
            if (found->state)
                state.insert(id, found->state);
            if (found->set)
                set.insert(id, found->set);
        }
    }

    FactoryTable state;
    FactoryTable set;
    // Still needed after construction: isPayloadDecided asks it about names whose factories are
    // null and which therefore left no trace in the two tables.
    QHash<QString, HardwareChoice> hardwareNames;
};

const Tables &tables()
{
    // Built on the first call, with concurrent first calls held back by the language until it is
    // ready. Nothing changes it later, so readers share it without a lock.
    static const Tables instance;
    return instance;
}

bool isBusClass(qint32 id)
{
    return id == C::Vantoro_Bus || id == C::OstrelDali_Bus || id == C::Dali_Bus;
}

// Covers the ids that carry a JSON object on a run action. History_Current and
// LightingArea_Profiles have such an object as their state payload but are not included, so a run
// item for them gets none.
bool isChartOrJournalClass(qint32 id)
{
    return std::find(chartIds.begin(), chartIds.end(), id) != chartIds.end() || id == C::Indicator_Charts
        || id == C::History_Journal;
}

// Looks up and calls the factory, so each call yields a separate new object. An id without an
// entry gives null, which means no payload and is not an error.
SynDataBase *fromTable(const FactoryTable &table, qint32 id)
{
    const auto found = table.constFind(id);
    return found == table.constEnd() ? nullptr : (*found)();
}

} // namespace

// Tells whether the payload of an id was settled on purpose, including the decision to carry
// nothing. It builds no payload, so it can be used to check the enumeration against the tables.
// The answer is false just for hardware functions with a name or kind that nobody has placed.
bool isPayloadDecided(qint32 classId)
{
    if (!hasClassKey(classId))
        return true; // values without a key carry nothing
    if (!isHardware(classId))
        return true; // the equipment tables list every id that carries a payload
    // Class keys and the hardware roots have no function name.
    const QString name = functionName(classId);
    if (name.isEmpty())
        return true;
    // Both names are in the name table with null factories, so the check below would answer true
    // for any kind. The state table shows whether this kind was placed; the KNX temperature is
    // decided to carry nothing and has to be named here.
    if (name == QLatin1String("Temperature") || name == QLatin1String("EventFilter"))
        return tables().state.contains(classId) || classId == C::KnxTemperatureSensor_Temperature;
    return tables().hardwareNames.contains(name);
}

SynDataBase *makeStatePayload(qint32 classId)
{
    return fromTable(tables().state, classId);
}

SynDataBase *makeSetPayload(qint32 classId)
{
    return fromTable(tables().set, classId);
}

// Chooses the payload by action first and by class id second. State and set use the tables, while
// the other actions are limited to bus classes and, for run, charts and the journal. A null result
// means the item has no payload; otherwise the caller receives a new object.
SynDataBase *makeItemPayload(Action::Enum action, qint32 classId)
{
    switch (action) {
    case Action::get:
        return isBusClass(classId) ? new BusGetRequestData : nullptr;
    case Action::set:
        return makeSetPayload(classId);
    case Action::state:
        return makeStatePayload(classId);
    case Action::run:
        // Starts with an empty object of the same type as the state payload of these ids, so both
        // directions are read and written alike.
        if (isChartOrJournalClass(classId))
            return new AtomData<QJsonObject>(QJsonObject());
        return isBusClass(classId) ? new BusSaveRequestData : nullptr;
    case Action::found:
        return isBusClass(classId) ? new BusFoundEventData : nullptr;
    case Action::progress:
        // The argument is a double, starting at zero, so fractional progress can be carried.
        return isBusClass(classId) ? new AtomData<double>(0.0) : nullptr;
    // An action not named above carries no payload, whatever the class id. A new action therefore
    // needs its own case before its data can be read.
    default:
        return nullptr;
    }
}

// Forwards the item's own request to makeItemPayload, so items and direct callers get the same
// choice from the same tables.
SynDataBase *SynItem::makeData(Action::Enum action, qint32 classId)
{
    return makeItemPayload(action, classId);
}

} // namespace Quor::Ferlo::Zenkot
