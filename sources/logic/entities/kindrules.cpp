/*
 * Maps the kinds of project records to the class to build for them: one set of functions names the
 * objects, a parallel set names the couples of the gateway side. Each public function holds its
 * own static table, filled by tableOf on the first call and read through lookUp. The answer is a
 * KindRule returned by value: whether to build, under which class name, and the dali and mercury
 * marks. A kind listed without a name is silent, while one not listed gets the default rule. Where
 * options matter, they alter the copy after the lookup.
 */
#include "logic/entities/kindrules.h"

#include "logic/entities/entityoptions.h"

#include <QHash>

#include <initializer_list>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// One line of a table as written in the source. The rows are filled by position, and the two flags
// at the end are both bool, so swapping them compiles without complaint: the order is dali, then
// mercury.
struct Row
{
    // A plain int, so that rows of any of the type enumerations fit. Equal numbers from two
    // enumerations do not clash, because each function keeps a table of its own.
    int kind;
    const char *className; // null: silent
    bool dali;
    bool mercury;
};

// Expands the short rows into full rules keyed by kind. The class names are copied into QStrings,
// so the table does not depend on the row list, which is gone once the static table has been
// initialised.
QHash<int, KindRule> tableOf(std::initializer_list<Row> rows)
{
    QHash<int, KindRule> table;
    for (const Row &row : rows) {
        KindRule rule;
        // The name alone decides the action, so a row cannot ask for a build without naming a
        // class. {M::Script, nullptr, false, false} gives Silent, {M::Knx, "KnxObject", false,
        // false} gives Build.
        rule.action = row.className ? KindRule::Build : KindRule::Silent;
        // A null pointer is allowed here and yields a null QString, so silent rules carry an empty
        // class name.
        rule.className = QString::fromLatin1(row.className);
        rule.dali = row.dali;
        rule.mercury = row.mercury;
        // insert replaces an earlier entry of the same key: if a kind were listed twice, the later
        // row would win without a warning.
        table.insert(row.kind, rule);
    }
    return table;
}

// Returns a copy, never a reference into the table. The callers that adjust the class name rely on
// this: their change ends with the call and does not reach the shared static table.
KindRule lookUp(const QHash<int, KindRule> &table, int kind)
{
    // A kind without a row gets a default-constructed KindRule. That is not the same as a row with
    // a null name, which sets Silent explicitly, so a kind meant to be silent needs its row.
    return table.value(kind, KindRule());
}

} // namespace

// The object side of a provider. Several kinds can share one class: DaliDimmer and OstrelDaliRelay
// both give JointDaliDmRlObject, so the class name alone does not tell which kind it was built
// for.
KindRule providerRule(Bam::ProviderType::Enum type)
{
    using P = Bam::ProviderType;
    // The flags are independent of the name. MercuryElectricMeter has no class and is silent, yet
    // its rule still carries the mercury mark; ObrikGroup and ScriptExternal are silent with
    // neither mark. The Vantoro rows carry the dali mark as the Dali and OstrelDali rows do.
    static const QHash<int, KindRule> table = tableOf({
        {P::DaliDimmer, "JointDaliDmRlObject", true, false},
        {P::DaliRelay, "JointDaliDmRlObject", true, false},
        {P::DaliTunableWhite, "JointDaliDmRlObject", true, false},
        {P::DaliRgbwaf, "JointDaliDmRlObject", true, false},
        {P::DaliEmergency, "JointDaliDmRlObject", true, false},
        {P::OstrelDaliDimmer, "JointDaliDmRlObject", true, false},
        {P::OstrelDaliRelay, "JointDaliDmRlObject", true, false},
        {P::OstrelDaliTunableWhite, "JointDaliDmRlObject", true, false},
        {P::DaliLightSensor, "JointDali2LSObject", true, false},
        {P::OstrelDaliLightSensor, "JointDali2LSObject", true, false},
        {P::DaliPresenceSensor, "JointDali2PSObject", true, false},
        {P::OstrelDaliPresenceSensor, "JointDali2PSObject", true, false},
        {P::DaliPushButton, "JointDali2BtnObject", true, false},
        {P::VantoroDimmer, "VantoroDmRlObject", true, false},
        {P::VantoroRelay, "VantoroDmRlObject", true, false},
        {P::VantoroCombiLight, "VantoroCLObject", true, false},
        {P::VantoroCombiPresence, "VantoroCPObject", true, false},
        {P::OstrelDaliCombiLight, "OstrelDaliCLObject", true, false},
        {P::OstrelDaliCombiPresence, "OstrelDaliCPObject", true, false},
        {P::ObrikDimmer, "ObrikDmObject", false, false},
        {P::EwsRoom, "EwsResourceObject", false, false},
        {P::EwsEquipment, "EwsResourceObject", false, false},
        {P::KnxDimmer, "KnxDmRlObject", false, false},
        {P::KnxRelay, "KnxDmRlObject", false, false},
        {P::KnxMotor, "KnxMotorObject", false, false},
        {P::KnxTemperatureSensor, "KnxTmpSensorObject", false, false},
        {P::MercuryElectricMeter, nullptr, false, true},
        {P::ObrikGroup, nullptr, false, false},
        {P::ScriptExternal, nullptr, false, false},
    });
    return lookUp(table, type);
}

// The object side of a manager. The table knows nothing of the options; the one case that depends
// on them is settled after the lookup.
KindRule managerRule(Bam::ManagerType::Enum type, const EntityOptions &options)
{
    using M = Bam::ManagerType;
    // Filled once, on the first call, and kept for the life of the process. A choice that depends
    // on options must therefore stay out of the rows: it would be frozen with the options of the
    // first caller.
    static const QHash<int, KindRule> table = tableOf({
        {M::Dali, "DaliObject", true, false},
        {M::Vantoro, "VantoroObject", true, false},
        {M::OstrelDali, "OstrelDaliObject", true, false},
        {M::Mercury, nullptr, false, true},
        {M::Obrik, "ObrikObject", false, false},
        {M::Ews, "EwsHostObject", false, false},
        {M::Knx, "KnxObject", false, false},
        {M::Script, nullptr, false, false},
    });
    // A copy, free to be changed below.
    KindRule rule = lookUp(table, type);
    // In a demo project the Ews manager is built as EwsDemoObject instead of EwsHostObject. Only
    // the name changes: the action stays Build and both marks stay false, as in the row. The other
    // managers keep their class in demo mode too.
    if (type == M::Ews && options.projectSrc == EntityOptions::Demo)
        rule.className = QStringLiteral("EwsDemoObject");
    return rule;
}

// The object side of a server. Both listed kinds are built, and neither carries a mark nor depends
// on the options.
KindRule serverRule(Bam::ServerType::Enum type)
{
    using S = Bam::ServerType;
    static const QHash<int, KindRule> table = tableOf({
        {S::Nesk, "NeskObject", false, false},
        {S::Tolvex, "TolvexObject", false, false},
    });
    return lookUp(table, type);
}

// The object side of an enginery. Every row names a class, so no listed enginery is silent here,
// unlike in engineryCoupleRule. The options matter for the three shading kinds only.
KindRule engineryRule(Bam::EngineryType::Enum type, const EntityOptions &options)
{
    using E = Bam::EngineryType;
    // Kinds that differ only in place or medium share a class: the three water meters give
    // WaterMeterObject, the four recuperators RecuperatorObject, and inflow and outflow fans
    // DuctFanObject. A new enginery kind needs a row here and one in engineryCoupleRule, or that
    // side answers with the default rule.
    static const QHash<int, KindRule> table = tableOf({
        {E::SwitchingLight, "SwitchingLightObject", false, false},
        {E::DimmingLight, "DimmingLightObject", false, false},
        {E::TunableWhiteLight, "TunableWhiteLightObject", false, false},
        {E::RgbLight, "RgbLightObject", false, false},
        {E::RgbwLight, "RgbwLightObject", false, false},
        {E::DynamicLight, "DynamicLightObject", false, false},
        {E::LightSensor, "LightSensorObject", false, false},
        {E::PresenceSensor, "PresenceSensorObject", false, false},
        {E::LightingArea, "LightingAreaObject", false, false},
        {E::EmergencyUnit, "EmergencyUnitObject", false, false},
        {E::ColdWaterMeter, "WaterMeterObject", false, false},
        {E::HotWaterMeter, "WaterMeterObject", false, false},
        {E::WasteWaterMeter, "WaterMeterObject", false, false},
        {E::TemperatureSensor, "TmpSensorObject", false, false},
        {E::Thermoregulator, "ThermoregulatorObject", false, false},
        {E::Fan, "FanObject", false, false},
        {E::HeatedFloor, "HeatedFloorObject", false, false},
        {E::Panel, "PanelObject", false, false},
        {E::Camera, "CameraObject", false, false},
        {E::DoorPhone, "DoorPhoneObject", false, false},
        {E::Scenario, "ScenarioObject", false, false},
        {E::FireSensor, "FireSensorObject", false, false},
        {E::IntruderSensor, "IntruderSensorObject", false, false},
        {E::LeakageSensor, "LeakageSensorObject", false, false},
        {E::Shutter, "ShutterObject", false, false},
        {E::Curtain, "CurtainObject", false, false},
        {E::Blind, "BlindObject", false, false},
        {E::MeetingRoom, "MeetingRoomObject", false, false},
        {E::Workplace, "WorkplaceObject", false, false},
        {E::VentilationUnit, "VentilationUnitObject", false, false},
        {E::ElectricAirHeater, "ElectricAirHeaterObject", false, false},
        {E::WaterAirHeater, "WaterAirHeaterObject", false, false},
        {E::WaterAirCooler, "WaterAirCoolerObject", false, false},
        {E::PlateRecuperator, "RecuperatorObject", false, false},
        {E::RotorRecuperator, "RecuperatorObject", false, false},
        {E::CoolantRecuperator, "RecuperatorObject", false, false},
        {E::BypassRecuperator, "RecuperatorObject", false, false},
        {E::InflowDuctFan, "DuctFanObject", false, false},
        {E::OutflowDuctFan, "DuctFanObject", false, false},
        {E::InflowAirFilter, "AirFilterObject", false, false},
        {E::OutflowAirFilter, "AirFilterObject", false, false},
        {E::InflowAirValve, "AirValveObject", false, false},
        {E::OutflowAirValve, "AirValveObject", false, false},
        {E::HeaterWaterValve, "WaterValveObject", false, false},
        {E::CoolerWaterValve, "WaterValveObject", false, false},
        {E::HeaterWaterPump, "WaterPumpObject", false, false},
        {E::CoolerWaterPump, "WaterPumpObject", false, false},
        {E::DuctTemperatureSensor, "ThermoSensorObject", false, false},
        {E::ImmersionTemperatureSensor, "ThermoSensorObject", false, false},
        {E::DuctHumidifier, "DuctHumidifierObject", false, false},
        {E::DuctHumiditySensor, "DuctHumiditySensorObject", false, false},
        {E::AirDifferentialPressureSensor, "AirPressureSensorObject", false, false},
        {E::CapillaryThermostat, "CapillaryThermostatObject", false, false},
        {E::InflowAirPipe, "AirPipeObject", false, false},
        {E::OutflowAirPipe, "AirPipeObject", false, false},
        {E::Dashboard, "DashboardObject", false, false},
        {E::Portal, "PortalObject", false, false},
        {E::Button, "ButtonObject", false, false},
        {E::Selector, "SelectorObject", false, false},
        {E::Indicator, "IndicatorObject", false, false},
        {E::Regulator, "RegulatorObject", false, false},
        {E::Editor, "EditorObject", false, false},
    });
    // The underscore is appended to the copied name, so repeated calls do not pile up underscores.
    // With usesItems() true, Shutter gives "ShutterObject_"; with it false, "ShutterObject". Fan
    // gives "FanObject" in both cases.
    KindRule rule = lookUp(table, type);
    // The newer shading generation goes with the item message path.
    if ((type == E::Shutter || type == E::Curtain || type == E::Blind) && options.usesItems())
        rule.className += QLatin1Char('_');
    return rule;
}

// The object side of a subginery. All sixteen listed kinds name a class of their own; the couple
// side leaves seven of them silent.
KindRule subgineryRule(Bam::SubgineryType::Enum type)
{
    using S = Bam::SubgineryType;
    static const QHash<int, KindRule> table = tableOf({
        {S::Lighting, "LightingObject", false, false},
        {S::Access, "AccessObject", false, false},
        {S::Multiroom, "MultiroomObject", false, false},
        {S::Water, "WaterObject", false, false},
        {S::Climate, "ClimateObject", false, false},
        {S::Handling, "HandlingObject", false, false},
        {S::Alarm, "AlarmObject", false, false},
        {S::Mechanics, "MechanicsObject", false, false},
        {S::Coworking, "CoworkingObject", false, false},
        {S::Air, "AirObject", false, false},
        {S::Shading, "ShadingObject", false, false},
        {S::Generics, "GenericsObject", false, false},
        {S::Heating, "HeatingObject", false, false},
        {S::Cooling, "CoolingObject", false, false},
        {S::Electricity, "ElectricityObject", false, false},
        {S::Gas, "GasObject", false, false},
    });
    return lookUp(table, type);
}

// The gateway side: the couples of the demo model. Panel, Camera, DoorPhone
// and the air pipes have none and leave their subgineries (the factory
// excludes them); LightingArea and VentilationUnit name the couples of its
// post-passes.

KindRule providerCoupleRule(Bam::ProviderType::Enum type)
{
    using P = Bam::ProviderType;
    // The same kinds as in providerRule, but with both marks false throughout: a caller that needs
    // the dali or mercury mark has to ask providerRule. The Ews and Knx kinds have an object class
    // there and are silent here, so an object does not imply a couple.
    static const QHash<int, KindRule> table = tableOf({
        {P::DaliDimmer, "JointDaliDmRlCouple", false, false},
        {P::DaliRelay, "JointDaliDmRlCouple", false, false},
        {P::DaliTunableWhite, "JointDaliDmRlCouple", false, false},
        {P::DaliRgbwaf, "JointDaliDmRlCouple", false, false},
        {P::DaliEmergency, "JointDaliDmRlCouple", false, false},
        {P::OstrelDaliDimmer, "JointDaliDmRlCouple", false, false},
        {P::OstrelDaliRelay, "JointDaliDmRlCouple", false, false},
        {P::OstrelDaliTunableWhite, "JointDaliDmRlCouple", false, false},
        {P::DaliLightSensor, "JointDali2LSCouple", false, false},
        {P::OstrelDaliLightSensor, "JointDali2LSCouple", false, false},
        {P::DaliPresenceSensor, "JointDali2PSCouple", false, false},
        {P::OstrelDaliPresenceSensor, "JointDali2PSCouple", false, false},
        {P::DaliPushButton, "JointDali2BtnCouple", false, false},
        {P::VantoroDimmer, "VantoroDmRlCouple", false, false},
        {P::VantoroRelay, "VantoroDmRlCouple", false, false},
        {P::VantoroCombiLight, "VantoroCLCouple", false, false},
        {P::VantoroCombiPresence, "VantoroCPCouple", false, false},
        {P::OstrelDaliCombiLight, "OstrelDaliCLCouple", false, false},
        {P::OstrelDaliCombiPresence, "OstrelDaliCPCouple", false, false},
        {P::ObrikDimmer, "ObrikDmCouple", false, false},
        {P::MercuryElectricMeter, nullptr, false, false},
        {P::ObrikGroup, nullptr, false, false},
        {P::EwsRoom, nullptr, false, false},
        {P::EwsEquipment, nullptr, false, false},
        {P::KnxDimmer, nullptr, false, false},
        {P::KnxRelay, nullptr, false, false},
        {P::KnxMotor, nullptr, false, false},
        {P::KnxTemperatureSensor, nullptr, false, false},
        {P::ScriptExternal, nullptr, false, false},
    });
    return lookUp(table, type);
}

// The couple side of a manager. It takes no options, because the one kind whose object depends on
// them, Ews, is silent here.
KindRule managerCoupleRule(Bam::ManagerType::Enum type)
{
    using M = Bam::ManagerType;
    // The silent managers match the silent providers above: Mercury, Ews, Knx and Script have no
    // couple on either level. Giving one of them a couple means looking at both tables.
    static const QHash<int, KindRule> table = tableOf({
        {M::Dali, "DaliCouple", false, false},
        {M::Vantoro, "VantoroCouple", false, false},
        {M::OstrelDali, "OstrelDaliCouple", false, false},
        {M::Obrik, "ObrikCouple", false, false},
        {M::Mercury, nullptr, false, false},
        {M::Ews, nullptr, false, false},
        {M::Knx, nullptr, false, false},
        {M::Script, nullptr, false, false},
    });
    return lookUp(table, type);
}

// The couple side of a server, with the same two kinds as serverRule, so each listed server has
// both an object and a couple.
KindRule serverCoupleRule(Bam::ServerType::Enum type)
{
    using S = Bam::ServerType;
    static const QHash<int, KindRule> table = tableOf({
        {S::Nesk, "NeskCouple", false, false},
        {S::Tolvex, "TolvexCouple", false, false},
    });
    return lookUp(table, type);
}

// The couple side of an enginery. The kinds grouped under one object class are grouped in the same
// way here, for example ColdWaterMeter and HotWaterMeter under WaterMeterCouple.
KindRule engineryCoupleRule(Bam::EngineryType::Enum type, const EntityOptions &options)
{
    using E = Bam::EngineryType;
    // Seven kinds are silent: Panel, Camera, DoorPhone, the two air pipes, and also MeetingRoom
    // and Workplace. Each of them has an object class in engineryRule.
    static const QHash<int, KindRule> table = tableOf({
        {E::SwitchingLight, "SwitchingLightCouple", false, false},
        {E::DimmingLight, "DimmingLightCouple", false, false},
        {E::TunableWhiteLight, "TunableWhiteLightCouple", false, false},
        {E::RgbLight, "RgbLightCouple", false, false},
        {E::RgbwLight, "RgbwLightCouple", false, false},
        {E::DynamicLight, "DynamicLightCouple", false, false},
        {E::LightSensor, "LightSensorCouple", false, false},
        {E::PresenceSensor, "PresenceSensorCouple", false, false},
        {E::LightingArea, "LightingAreaCouple", false, false},
        {E::EmergencyUnit, "EmergencyUnitCouple", false, false},
        {E::ColdWaterMeter, "WaterMeterCouple", false, false},
        {E::HotWaterMeter, "WaterMeterCouple", false, false},
        {E::WasteWaterMeter, "WaterMeterCouple", false, false},
        {E::TemperatureSensor, "TmpSensorCouple", false, false},
        {E::Thermoregulator, "ThermoregulatorCouple", false, false},
        {E::Fan, "FanCouple", false, false},
        {E::HeatedFloor, "HeatedFloorCouple", false, false},
        {E::Panel, nullptr, false, false},
        {E::Camera, nullptr, false, false},
        {E::DoorPhone, nullptr, false, false},
        {E::Scenario, "ScenarioCouple", false, false},
        {E::FireSensor, "FireSensorCouple", false, false},
        {E::IntruderSensor, "IntruderSensorCouple", false, false},
        {E::LeakageSensor, "LeakageSensorCouple", false, false},
        {E::Shutter, "ShutterCouple", false, false},
        {E::Curtain, "CurtainCouple", false, false},
        {E::Blind, "BlindCouple", false, false},
        {E::MeetingRoom, nullptr, false, false},
        {E::Workplace, nullptr, false, false},
        {E::VentilationUnit, "VentilationUnitCouple", false, false},
        {E::ElectricAirHeater, "ElectricAirHeaterCouple", false, false},
        {E::WaterAirHeater, "WaterAirHeaterCouple", false, false},
        {E::WaterAirCooler, "WaterAirCoolerCouple", false, false},
        {E::PlateRecuperator, "RecuperatorCouple", false, false},
        {E::RotorRecuperator, "RecuperatorCouple", false, false},
        {E::CoolantRecuperator, "RecuperatorCouple", false, false},
        {E::BypassRecuperator, "RecuperatorCouple", false, false},
        {E::InflowDuctFan, "DuctFanCouple", false, false},
        {E::OutflowDuctFan, "DuctFanCouple", false, false},
        {E::InflowAirFilter, "AirFilterCouple", false, false},
        {E::OutflowAirFilter, "AirFilterCouple", false, false},
        {E::InflowAirValve, "AirValveCouple", false, false},
        {E::OutflowAirValve, "AirValveCouple", false, false},
        {E::HeaterWaterValve, "WaterValveCouple", false, false},
        {E::CoolerWaterValve, "WaterValveCouple", false, false},
        {E::HeaterWaterPump, "WaterPumpCouple", false, false},
        {E::CoolerWaterPump, "WaterPumpCouple", false, false},
        {E::DuctTemperatureSensor, "ThermoSensorCouple", false, false},
        {E::ImmersionTemperatureSensor, "ThermoSensorCouple", false, false},
        {E::DuctHumidifier, "DuctHumidifierCouple", false, false},
        {E::DuctHumiditySensor, "DuctHumiditySensorCouple", false, false},
        {E::AirDifferentialPressureSensor, "AirPressureSensorCouple", false, false},
        {E::CapillaryThermostat, "CapillaryThermostatCouple", false, false},
        {E::InflowAirPipe, nullptr, false, false},
        {E::OutflowAirPipe, nullptr, false, false},
        {E::Dashboard, "DashboardCouple", false, false},
        {E::Portal, "PortalCouple", false, false},
        {E::Button, "ButtonCouple", false, false},
        {E::Selector, "SelectorCouple", false, false},
        {E::Indicator, "IndicatorCouple", false, false},
        {E::Regulator, "RegulatorCouple", false, false},
        {E::Editor, "EditorCouple", false, false},
    });
    // Works on a copy like engineryRule, but asks another question of the options: there
    // usesItems() decides, here usesJsonPacketsInDemo(). Blind gives "BlindCouple_" when it is
    // true and "BlindCouple" otherwise. A change to one condition does not carry over to the
    // other, so check both when the shading kinds change.
    KindRule rule = lookUp(table, type);
    // The newer shading couples go with Zenkot items in demo mode.
    if ((type == E::Shutter || type == E::Curtain || type == E::Blind) && options.usesJsonPacketsInDemo())
        rule.className += QLatin1Char('_');
    return rule;
}

// The couple side of a subginery. The nine kinds with a couple come first in the table, the seven
// silent ones after them; the order is for the reader only, since the lookup goes by key.
KindRule subgineryCoupleRule(Bam::SubgineryType::Enum type)
{
    using S = Bam::SubgineryType;
    static const QHash<int, KindRule> table = tableOf({
        {S::Lighting, "LightingCouple", false, false},
        {S::Water, "WaterCouple", false, false},
        {S::Climate, "ClimateCouple", false, false},
        {S::Handling, "HandlingCouple", false, false},
        {S::Alarm, "AlarmCouple", false, false},
        {S::Mechanics, "MechanicsCouple", false, false},
        {S::Air, "AirCouple", false, false},
        {S::Shading, "ShadingCouple", false, false},
        {S::Generics, "GenericsCouple", false, false},
        {S::Access, nullptr, false, false},
        {S::Multiroom, nullptr, false, false},
        {S::Coworking, nullptr, false, false},
        {S::Heating, nullptr, false, false},
        {S::Cooling, nullptr, false, false},
        {S::Electricity, nullptr, false, false},
        {S::Gas, nullptr, false, false},
    });
    // The silent rows matter for the result: Heating gives an explicit Silent rule, whereas
    // without its row it would fall back to the default one.
    return lookUp(table, type);
}

} // namespace Quor::Ferlo::Logic::Entities
