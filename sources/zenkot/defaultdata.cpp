/*
 * Builds a table from class id to default value and answers a lookup with a {"value": ...} object,
 * or with a bare null when the id has no entry. Equipment ids and a few other devices are listed
 * one by one, while the DALI kinds are filled by walking the class id enumeration and looking up
 * the part of each key after the underscore in a table of names. The first call to defaultData
 * builds the table and later calls just read it. For an id with a state payload, the value has to
 * suit the type that payloadchoice.cpp picks for it.
 */
#include "zenkot/defaultdata.h"

#include "zenkot/classid.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaEnum>

#include <initializer_list>

namespace Quor::Ferlo::Zenkot {

namespace {

using C = ClassId;
using Table = QHash<qint32, QJsonValue>;

// Marks a function that has been decided to have no default.
const QJsonValue noDefault(QJsonValue::Undefined);

// Gives one value to a whole group of ids. An id may stand in one group at most: QHash::insert
// replaces an existing entry, so with asserts compiled out the later group would win silently.
void add(Table &table, const QJsonValue &value, std::initializer_list<qint32> ids)
{
    for (qint32 id : ids) {
        Q_ASSERT_X(!table.contains(id), "defaultData", "class id listed twice");
        table.insert(id, value);
    }
}

// One object serves the surfaces of different equipment kinds, so a change here reaches each id
// listed with it below. The colours have eight hex digits; in Qt's #AARRGGBB form the first two
// are alpha, which makes them fully transparent.
QJsonObject surface()
{
    return {{"fillColor", "#00000000"}, {"edgeColor", "#00000000"}, {"useLight", false}, {"writeToDepth", false}};
}

// The timestamp is ISO 8601 text without a zone suffix. The function test and the duration test of
// an emergency unit share this object.
QJsonObject testInfo()
{
    return {{"timestamp", "1970-01-01T00:00:00"}, {"result", "Unknown"}};
}

// Equipment functions, grouped by their default. Ids not named here have none.
void addEquipment(Table &t)
{
    // These ids have a bool payload in the state table. A new on/off function has to be added both
    // there and here, since nothing at run time compares the two lists.
    add(t, false,
        {C::Lighting_On, C::Lighting_Off, C::Lighting_Scene1On, C::Lighting_Scene2On, C::Lighting_LightSensorsOn,
         C::Lighting_LightSensorsOff, C::Lighting_PresenceSensorsOn, C::Lighting_PresenceSensorsOff,
         C::SwitchingLight_On, C::DimmingLight_On, C::RgbLight_On, C::DynamicLight_On, C::LightSensor_On,
         C::TunableWhiteLight_On, C::RgbwLight_On, C::Thermoregulator_On, C::HeatedFloor_On, C::Fan_On,
         C::Scenario_On, C::DuctHumidifier_On, C::Button_On,
         C::PresenceSensor_On, C::PresenceSensor_CurrentPresence,
         C::LightingArea_On, C::LightingArea_Discovery, C::LightingArea_Presence, C::LightingArea_Pause,
         C::EmergencyUnit_On, C::EmergencyUnit_FunctionAutoTestOn, C::EmergencyUnit_DurationAutoTestOn,
         C::Climate_ThermoregulatorsOn, C::Climate_HeatedFloorsOn, C::Climate_FansOn,
         C::Alarm_IntruderSensorsGuard,
         C::IntruderSensor_Triggered, C::IntruderSensor_Guard,
         C::FireSensor_Triggered, C::LeakageSensor_Triggered, C::CapillaryThermostat_Triggered,
         C::VentilationUnit_On, C::VentilationUnit_Failure, C::VentilationUnit_Scheduled, C::VentilationUnit_Remote,
         C::VentilationUnit_NoInputVoltage,
         C::ElectricAirHeater_On, C::ElectricAirHeater_Overheat, C::HeaterWaterPump_On, C::HeaterWaterPump_Overheat,
         C::CoolerWaterPump_On, C::CoolerWaterPump_Overheat,
         C::InflowDuctFan_On, C::InflowDuctFan_Overheat, C::InflowDuctFan_NoPressureDrop,
         C::OutflowDuctFan_On, C::OutflowDuctFan_Overheat, C::OutflowDuctFan_NoPressureDrop,
         C::WaterAirHeater_FreezingThreat, C::WaterAirCooler_FreezingThreat, C::PlateRecuperator_FreezingThreat,
         C::BypassRecuperator_FreezingThreat,
         C::RotorRecuperator_On, C::RotorRecuperator_FreezingThreat, C::CoolantRecuperator_On,
         C::CoolantRecuperator_FreezingThreat,
         C::InflowAirFilter_Dirty, C::OutflowAirFilter_Dirty,
         C::DuctTemperatureSensor_Failure, C::ImmersionTemperatureSensor_Failure, C::DuctHumiditySensor_Failure,
         C::AirDifferentialPressureSensor_Failure});
    // One JSON number serves payloads of different widths: Lighting_BrightnessLevel is read as
    // quint8, Lighting_Power as qint32 and LightingArea_TuningSpeed as double. Zero is in range
    // for each of them, so they need no separate groups.
    add(t, 0,
        {C::Lighting_Power, C::Lighting_BrightnessLevel,
         C::SwitchingLight_BrightnessLevel, C::SwitchingLight_Power, C::DimmingLight_BrightnessLevel,
         C::DimmingLight_Power, C::RgbLight_BrightnessLevel, C::RgbLight_Power, C::RgbwLight_BrightnessLevel,
         C::RgbwLight_Power,
         C::TunableWhiteLight_BrightnessLevel, C::TunableWhiteLight_Temperature, C::TunableWhiteLight_Power,
         C::EmergencyUnit_BrightnessLevel, C::DynamicLight_ScenarioIndex, C::LightSensor_CurrentLuminosity,
         C::PresenceSensor_HoldTime,
         C::LightingArea_TargetLuminosity, C::LightingArea_Hysteresis, C::LightingArea_OccupancyScene,
         C::LightingArea_VacancyScene, C::LightingArea_Luminosity, C::LightingArea_HoldTime,
         C::LightingArea_OccupancyLevel, C::LightingArea_VacancyLevel, C::LightingArea_TuningSpeed,
         C::ColdWaterMeter_Volume, C::HotWaterMeter_Volume, C::WasteWaterMeter_Volume,
         C::Climate_TargetTemperature, C::Climate_Temperature,
         C::TemperatureSensor_Temperature, C::DuctTemperatureSensor_Temperature,
         C::ImmersionTemperatureSensor_Temperature,
         C::Thermoregulator_TargetTemperature, C::VentilationUnit_TargetTemperature,
         C::ElectricAirHeater_PowerLevel,
         C::InflowDuctFan_RunningTime, C::InflowDuctFan_ConverterFrequency, C::InflowDuctFan_ConverterAmperage,
         C::InflowDuctFan_VelocityLevel,
         C::OutflowDuctFan_RunningTime, C::OutflowDuctFan_ConverterFrequency, C::OutflowDuctFan_ConverterAmperage,
         C::OutflowDuctFan_VelocityLevel,
         C::HeaterWaterPump_RunningTime, C::CoolerWaterPump_RunningTime,
         C::InflowAirValve_PositionLevel, C::OutflowAirValve_PositionLevel, C::HeaterWaterValve_PositionLevel,
         C::CoolerWaterValve_PositionLevel, C::Shutter_PositionLevel, C::Curtain_PositionLevel,
         C::RotorRecuperator_RecuperationLevel, C::CoolantRecuperator_RecuperationLevel,
         C::BypassRecuperator_BypassLevel, C::DuctHumiditySensor_Humidity,
         C::AirDifferentialPressureSensor_PressureDrop, C::MeetingRoom_Capacity,
         C::Shading_PositionLevel, C::Shading_PositionAngle, C::Blind_PositionLevel, C::Blind_PositionAngle,
         C::Regulator_Level});
    // The state payload of this id is a signed qint32, so -1 survives the reading; an unsigned
    // type could not hold it.
    add(t, -1, {C::Portal_LocationID});
    add(t, QString(""),
        {C::Dashboard_Title, C::Dashboard_Url, C::Portal_Title, C::Button_Title, C::Indicator_Title,
         C::Regulator_Title, C::Selector_Title, C::Selector_Mode});
    // Enumeration payloads carry the key text without its prefix, and EnumData puts the prefix
    // back before it looks the key up. A text that is no key reads as -1 and is reported, so
    // renaming a key means changing the text here too.
    add(t, QString("Combo"), {C::LightingArea_TuningType});
    add(t, QString("LastLevel"), {C::LightingArea_OccupancyAction});
    add(t, QString("MinLevel"), {C::LightingArea_VacancyAction});
    add(t, QString("Profile1"), {C::LightingArea_CurrentProfile});
    add(t, QString("Normal"), {C::EmergencyUnit_Mode});
    // Five enumerations resolve this text, each on its own: Preset, Mode, FanSpeedMode, LouverMode
    // and OperationMode. The default holds only as long as each of them has such a key.
    add(t, QString("Auto"),
        {C::Climate_Preset, C::Climate_Mode, C::Climate_FanSpeedMode, C::Climate_LouverMode,
         C::Thermoregulator_Preset, C::Thermoregulator_Mode, C::Thermoregulator_FanSpeedMode,
         C::Thermoregulator_LouverMode, C::VentilationUnit_OperationMode});
    add(t, QString("None"),
        {C::VentilationUnit_ThermalMode, C::VentilationUnit_Status, C::WaterAirHeater_Status,
         C::WaterAirCooler_Status});
    add(t, QString("Low"), {C::VentilationUnit_FanSpeed});
    // Flaps, shading motion and shading rotation are read through three separate state
    // enumerations, so the text must be a key in each.
    add(t, QString("Stopped"),
        {C::InflowAirValve_Motion, C::OutflowAirValve_Motion, C::Shutter_Motion, C::Curtain_Motion,
         C::Shading_Motion, C::Shading_Rotation, C::Blind_Motion, C::Blind_Rotation});
    // A portal opens the demo project until it is told where to go.
    add(t, QString("orvak://loadProject?cloudCode=602913580404"), {C::Portal_Url});
    add(t, QJsonArray(), {C::LightingArea_Buttons});
    add(t, QJsonObject{{"red", 0}, {"green", 0}, {"blue", 0}}, {C::RgbLight_Color});
    // The two colour functions are read by different classes, QRGBBase and QRGBWhite, hence a
    // second entry with the white channel instead of one shared object.
    add(t, QJsonObject{{"red", 0}, {"green", 0}, {"blue", 0}, {"white", 0}}, {C::RgbwLight_Color});
    add(t, testInfo(), {C::EmergencyUnit_LastFunctionTestInfo, C::EmergencyUnit_LastDurationTestInfo});
    add(t, surface(),
        {C::Dashboard_Surfaces, C::Portal_Surfaces, C::Button_Surfaces, C::Selector_Surfaces,
         C::Indicator_Surfaces, C::Regulator_Surfaces, C::Editor_Surfaces});
    // {"value": null}: the payload reads an absent value itself.
    add(t, QJsonValue(QJsonValue::Null),
        {C::EmergencyUnit_ChargeLevel, C::Indicator_Metrics, C::Indicator_Alarms, C::Editor_Forms});
}

// Devices of the Tolvex server's DALI family: the default follows the
// function's name, whichever kind has it. Every name of these kinds is here,
// the ones without a default included.
QHash<QString, QJsonValue> daliDefaultsByName()
{
    QHash<QString, QJsonValue> names;
    const auto set = [&names](const QJsonValue &value, std::initializer_list<const char *> list) {
        for (const char *name : list) {
            // A repeated name would overwrite the earlier decision, and for several device kinds
            // at once, so debug builds stop here.
            Q_ASSERT_X(!names.contains(QLatin1String(name)), "defaultData", "function name listed twice");
            names.insert(QLatin1String(name), value);
        }
    };
    set(false, {"On", "Discovery", "CurrentPresence"});
    set(0, {"BrightnessLevel", "CurrentLevelRaw", "PhysicalMinLevelRaw", "MinLevelRaw", "MaxLevelRaw",
            "PowerOnLevelRaw", "SystemFailureLevelRaw", "BindingDevice", "BindingGroup", "Temperature", "Warmest",
            "Coolest", "OperationMode", "Group0", "Group1", "Group2", "EventPriority", "DeadTime", "ReportTime",
            "Hysteresis", "HysteresisMin", "InstancesNumber", "InstanceIndex", "InstanceType", "Resolution",
            "RawEvent", "CurrentLuminosity", "HoldTime", "EngineryHoldTime", "ShortTime", "ShortTimeMin",
            "DoubleTime", "DoubleTimeMin", "RepeatTime", "StuckTime", "ChannelsCount", "EmergencyLevelRaw",
            "EmergencyMinLevelRaw", "EmergencyMaxLevelRaw", "DaysBetweenFunctionTest", "WeeksBetweenDurationTest",
            "ChargeLevelRaw", "DurationTestResult", "RatedDuration", "UntilNextFunctionTest",
            "UntilNextDurationTest"});
    set(QString(""), {"Gtin", "Serial", "GtinOem", "SerialOem", "FirmwareVersion", "HardwareVersion"});
    set(QString("ft0"), {"FadeTime"});
    set(QString("fr28"), {"FadeRate"});
    set(QString("Logarithmic"), {"DimmingCurve"});
    set(QString("Broadcast"), {"Binding"});
    set(QString("esIndexAndType"), {"EventScheme"});
    set(QString("ButtonReleased"), {"LastEvent"});
    set(QString("Normal"), {"EmergencyMode"});
    set(QJsonArray(), {"Types", "SceneLevelsRaw", "Groups", "EventFilter", "FeatureTypes", "EmergencyStatus",
                       "HardwiredSettings", "FailureStatus"});
    set(QJsonObject(), {"Color"});
    set(noDefault, {"Address", "Tuning", "Catching", "ChargeLevel", "FunctionTestDate", "DurationTestDate",
                    "FunctionTestStatus", "DurationTestStatus"});
    return names;
}

// Turns the decisions by name into entries by id. A function that several kinds have, such as
// "On", is one entry in the name table but gets one id entry here for each kind that has it.
void addDaliDevices(Table &t)
{
    const QHash<QString, QJsonValue> byName = daliDefaultsByName();
    const QMetaEnum meta = QMetaEnum::fromType<ClassId::Enum>();
    for (qint32 kind : {C::DaliDimmer, C::DaliRelay, C::DaliTunableWhite, C::DaliLightSensor, C::DaliPresenceSensor,
                        C::DaliPushButton, C::DaliRgbwaf, C::DaliEmergency}) {
        // The functions of a kind are looked for in the 99 ids after its own: a kind with id 700
        // would have 701 to 799 visited. Starting at kind + 1 leaves out the kind's own id, and a
        // function numbered beyond the span would get no default.
        for (qint32 id = kind + 1; id < kind + 100; ++id) {
            const char *key = meta.valueToKey(id);
            // The span is not filled without gaps; numbers that the enumeration does not name are
            // passed over.
            if (!key)
                continue;
            // Takes everything after the first underscore: DaliDimmer_FadeTime becomes "FadeTime",
            // which gives "ft0".
            const QString name = QString::fromLatin1(key).section(QLatin1Char('_'), 1);
            const auto found = byName.constFind(name);
            // A function newly added to one of these kinds trips this in a debug build until its
            // name is listed, with a default or under noDefault. Without asserts it is just left
            // out and reads as having no default.
            Q_ASSERT_X(found != byName.constEnd(), "defaultData", "DALI function without a decision");
            // An Undefined value must not reach the table. QJsonObject drops a member whose value
            // is Undefined, so defaultData would answer with an empty object instead of the bare
            // null.
            if (found != byName.constEnd() && !found->isUndefined())
                add(t, *found, {id});
        }
    }
}

void addOtherDevices(Table &t)
{
    // Given as text because the payload for the name "Time" is a QDateTime, which JSON has no type
    // for.
    add(t, QString("1970-01-01T00:00:00"), {C::ObrikDimmer_Time});
    add(t, 0,
        {C::ObrikDimmer_OperTime, C::ObrikDimmer_Latitude, C::ObrikDimmer_Longitude, C::ObrikDimmer_Altitude,
         C::ObrikDimmer_Tilt, C::ObrikDimmer_Illumination, C::ObrikDimmer_Temp, C::ObrikDimmer_TempMin,
         C::ObrikDimmer_TempMax});
    add(t, QString("Stopped"), {C::KnxMotor_Motion});
    add(t, 0, {C::KnxMotor_PositionLevel, C::KnxTemperatureSensor_Temperature});
}

// Class id -> default "value"; built once, read-only afterwards.
Table buildTable()
{
    // The three steps may run in any order, because no id may be added twice and none of them
    // reads what another has put in.
    Table table;
    addEquipment(table);
    addDaliDevices(table);
    addOtherDevices(table);
    return table;
}

} // namespace

QJsonValue defaultData(qint32 classId)
{
    // C++ runs this initialisation once even when several threads make the first call together.
    // After that the table is const, so lookups need no lock.
    static const Table table = buildTable();
    const auto found = table.constFind(classId);
    if (found == table.constEnd())
        return QJsonValue(QJsonValue::Null);
    // An entry that is itself null still comes out as an object: Editor_Forms gives {"value":
    // null}, while an id without an entry gives the bare null above. LightingArea_TuningType gives
    // {"value": "Combo"}.
    return QJsonObject{{QStringLiteral("value"), *found}};
}

} // namespace Quor::Ferlo::Zenkot
