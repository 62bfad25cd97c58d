#include "logic/entities/lbkcreators.h"

#include "logic/entities/entityoptions.h"

#include <QMutex>

#include <initializer_list>

namespace Quor::Ferlo::Logic::Entities {

namespace {

QMutex &tableMutex()
{
    static QMutex mutex;
    return mutex;
}

CoupleCreators &table()
{
    static CoupleCreators creators = [] {
        CoupleCreators built;
        registerBuiltinCouples(built);
        return built;
    }();
    return creators;
}

struct Row
{
    int kind;
    CoupleRule::Action action;
    const char *className;
};

QHash<int, CoupleRule> tableOf(std::initializer_list<Row> rows)
{
    QHash<int, CoupleRule> rules;
    for (const Row &row : rows)
        rules.insert(row.kind, {row.action, QString::fromLatin1(row.className ? row.className : "")});
    return rules;
}

constexpr CoupleRule::Action build = CoupleRule::Build;
constexpr CoupleRule::Action silent = CoupleRule::Silent;

} // namespace

CoupleCreators CoupleCreators::global()
{
    QMutexLocker lock(&tableMutex());
    return table();
}

void CoupleCreators::editGlobal(const std::function<void(CoupleCreators &)> &edit)
{
    QMutexLocker lock(&tableMutex());
    edit(table());
}

void registerBuiltinCouples(CoupleCreators &creators)
{
    // The equipment families (lighting/, climate/, hardware/...) register
    // their couples here as they land.
    Q_UNUSED(creators)
}

CoupleRule providerCoupleRule(Bam::ProviderType::Enum type)
{
    using P = Bam::ProviderType;
    static const QHash<int, CoupleRule> rules = tableOf({
        {P::DaliDimmer, build, "JointDaliDmRlCouple"},
        {P::DaliRelay, build, "JointDaliDmRlCouple"},
        {P::DaliTunableWhite, build, "JointDaliDmRlCouple"},
        {P::DaliRgbwaf, build, "JointDaliDmRlCouple"},
        {P::DaliEmergency, build, "JointDaliDmRlCouple"},
        {P::OstrelDaliDimmer, build, "JointDaliDmRlCouple"},
        {P::OstrelDaliRelay, build, "JointDaliDmRlCouple"},
        {P::OstrelDaliTunableWhite, build, "JointDaliDmRlCouple"},
        {P::DaliLightSensor, build, "JointDali2LSCouple"},
        {P::OstrelDaliLightSensor, build, "JointDali2LSCouple"},
        {P::DaliPresenceSensor, build, "JointDali2PSCouple"},
        {P::OstrelDaliPresenceSensor, build, "JointDali2PSCouple"},
        {P::DaliPushButton, build, "JointDali2BtnCouple"},
        {P::VantoroDimmer, build, "VantoroDmRlCouple"},
        {P::VantoroRelay, build, "VantoroDmRlCouple"},
        {P::VantoroCombiLight, build, "VantoroCLCouple"},
        {P::VantoroCombiPresence, build, "VantoroCPCouple"},
        {P::OstrelDaliCombiLight, build, "OstrelDaliCLCouple"},
        {P::OstrelDaliCombiPresence, build, "OstrelDaliCPCouple"},
        {P::ObrikDimmer, build, "ObrikDmCouple"},
        {P::MercuryElectricMeter, silent, nullptr},
        {P::ObrikGroup, silent, nullptr},
        {P::EwsRoom, silent, nullptr},
        {P::EwsEquipment, silent, nullptr},
        {P::KnxDimmer, silent, nullptr},
        {P::KnxRelay, silent, nullptr},
        {P::KnxMotor, silent, nullptr},
        {P::KnxTemperatureSensor, silent, nullptr},
        {P::ScriptExternal, silent, nullptr},
    });
    return rules.value(type);
}

CoupleRule managerCoupleRule(Bam::ManagerType::Enum type)
{
    using M = Bam::ManagerType;
    static const QHash<int, CoupleRule> rules = tableOf({
        {M::Dali, build, "DaliCouple"},
        {M::Vantoro, build, "VantoroCouple"},
        {M::OstrelDali, build, "OstrelDaliCouple"},
        {M::Obrik, build, "ObrikCouple"},
        {M::Mercury, silent, nullptr},
        {M::Ews, silent, nullptr},
        {M::Knx, silent, nullptr},
        {M::Script, silent, nullptr},
    });
    return rules.value(type);
}

CoupleRule serverCoupleRule(Bam::ServerType::Enum type)
{
    using S = Bam::ServerType;
    static const QHash<int, CoupleRule> rules = tableOf({
        {S::Nesk, build, "NeskCouple"},
        {S::Tolvex, build, "TolvexCouple"},
    });
    return rules.value(type);
}

CoupleRule engineryCoupleRule(Bam::EngineryType::Enum type, const EntityOptions &options)
{
    using E = Bam::EngineryType;
    constexpr CoupleRule::Action exclude = CoupleRule::Exclude;
    constexpr CoupleRule::Action deferred = CoupleRule::Deferred;
    static const QHash<int, CoupleRule> rules = tableOf({
        {E::SwitchingLight, build, "SwitchingLightCouple"},
        {E::DimmingLight, build, "DimmingLightCouple"},
        {E::TunableWhiteLight, build, "TunableWhiteLightCouple"},
        {E::RgbLight, build, "RgbLightCouple"},
        {E::RgbwLight, build, "RgbwLightCouple"},
        {E::DynamicLight, build, "DynamicLightCouple"},
        {E::LightSensor, build, "LightSensorCouple"},
        {E::PresenceSensor, build, "PresenceSensorCouple"},
        {E::LightingArea, deferred, "LightingAreaCouple"},
        {E::EmergencyUnit, build, "EmergencyUnitCouple"},
        {E::ColdWaterMeter, build, "WaterMeterCouple"},
        {E::HotWaterMeter, build, "WaterMeterCouple"},
        {E::WasteWaterMeter, build, "WaterMeterCouple"},
        {E::TemperatureSensor, build, "TmpSensorCouple"},
        {E::Thermoregulator, build, "ThermoregulatorCouple"},
        {E::Fan, build, "FanCouple"},
        {E::HeatedFloor, build, "HeatedFloorCouple"},
        {E::Panel, exclude, nullptr},
        {E::Camera, exclude, nullptr},
        {E::DoorPhone, exclude, nullptr},
        {E::Scenario, build, "ScenarioCouple"},
        {E::FireSensor, build, "FireSensorCouple"},
        {E::IntruderSensor, build, "IntruderSensorCouple"},
        {E::LeakageSensor, build, "LeakageSensorCouple"},
        {E::Shutter, build, "ShutterCouple"},
        {E::Curtain, build, "CurtainCouple"},
        {E::Blind, build, "BlindCouple"},
        {E::MeetingRoom, silent, nullptr},
        {E::Workplace, silent, nullptr},
        {E::VentilationUnit, deferred, "VentilationUnitCouple"},
        {E::ElectricAirHeater, build, "ElectricAirHeaterCouple"},
        {E::WaterAirHeater, build, "WaterAirHeaterCouple"},
        {E::WaterAirCooler, build, "WaterAirCoolerCouple"},
        {E::PlateRecuperator, build, "RecuperatorCouple"},
        {E::RotorRecuperator, build, "RecuperatorCouple"},
        {E::CoolantRecuperator, build, "RecuperatorCouple"},
        {E::BypassRecuperator, build, "RecuperatorCouple"},
        {E::InflowDuctFan, build, "DuctFanCouple"},
        {E::OutflowDuctFan, build, "DuctFanCouple"},
        {E::InflowAirFilter, build, "AirFilterCouple"},
        {E::OutflowAirFilter, build, "AirFilterCouple"},
        {E::InflowAirValve, build, "AirValveCouple"},
        {E::OutflowAirValve, build, "AirValveCouple"},
        {E::HeaterWaterValve, build, "WaterValveCouple"},
        {E::CoolerWaterValve, build, "WaterValveCouple"},
        {E::HeaterWaterPump, build, "WaterPumpCouple"},
        {E::CoolerWaterPump, build, "WaterPumpCouple"},
        {E::DuctTemperatureSensor, build, "ThermoSensorCouple"},
        {E::ImmersionTemperatureSensor, build, "ThermoSensorCouple"},
        {E::DuctHumidifier, build, "DuctHumidifierCouple"},
        {E::DuctHumiditySensor, build, "DuctHumiditySensorCouple"},
        {E::AirDifferentialPressureSensor, build, "AirPressureSensorCouple"},
        {E::CapillaryThermostat, build, "CapillaryThermostatCouple"},
        {E::InflowAirPipe, exclude, nullptr},
        {E::OutflowAirPipe, exclude, nullptr},
        {E::Dashboard, build, "DashboardCouple"},
        {E::Portal, build, "PortalCouple"},
        {E::Button, build, "ButtonCouple"},
        {E::Selector, build, "SelectorCouple"},
        {E::Indicator, build, "IndicatorCouple"},
        {E::Regulator, build, "RegulatorCouple"},
        {E::Editor, build, "EditorCouple"},
    });
    CoupleRule rule = rules.value(type);
    // The newer shading couples go with Zenkot items in demo mode.
    if ((type == E::Shutter || type == E::Curtain || type == E::Blind) && options.usesJsonPacketsInDemo())
        rule.className += QLatin1Char('_');
    return rule;
}

CoupleRule subgineryCoupleRule(Bam::SubgineryType::Enum type)
{
    using S = Bam::SubgineryType;
    static const QHash<int, CoupleRule> rules = tableOf({
        {S::Lighting, build, "LightingCouple"},
        {S::Water, build, "WaterCouple"},
        {S::Climate, build, "ClimateCouple"},
        {S::Handling, build, "HandlingCouple"},
        {S::Alarm, build, "AlarmCouple"},
        {S::Mechanics, build, "MechanicsCouple"},
        {S::Air, build, "AirCouple"},
        {S::Shading, build, "ShadingCouple"},
        {S::Generics, build, "GenericsCouple"},
        {S::Access, silent, nullptr},
        {S::Multiroom, silent, nullptr},
        {S::Coworking, silent, nullptr},
        {S::Heating, silent, nullptr},
        {S::Cooling, silent, nullptr},
        {S::Electricity, silent, nullptr},
        {S::Gas, silent, nullptr},
    });
    return rules.value(type);
}

} // namespace Quor::Ferlo::Logic::Entities
