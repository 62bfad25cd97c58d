/*
 * Turns an entity's kind into the C++ class that holds its settings. Each createAttributes
 * overload builds its own hash from kind number to maker function on first use and keeps it; later
 * calls only look the kind up and run the maker found. The tables are separate because kinds are
 * keyed as plain ints, and two enums may use the same number for different kinds. The record comes
 * back unread: its fill must still be called with the JSON object.
 */
#include "bam/attributes/attributesfactory.h"

#include "bam/attributes/engineryattributes.h"
#include "bam/attributes/exchangeattributes.h"
#include "bam/attributes/managerattributes.h"
#include "bam/attributes/providerattributes.h"

#include <QHash>

#include <initializer_list>

namespace Quor::Ferlo::Bam {

namespace {

using Maker = Attributes *(*)();

// Gives one plain function per record class, so that unrelated record classes fit one table as a
// Maker. R must be default constructible and derive from Attributes, or the row that names it does
// not compile.
template<typename R>
Attributes *make()
{
    return new R;
}

// One line of a choice table: the kinds that share a record class.
template<typename K>
struct Choice
{
    // Only a view of the braced list in the table: the array behind it is gone once the table has
    // been built, so a Choice must not be kept.
    std::initializer_list<K> kinds;
    Maker maker;
};

// Flattens the rows into one entry per kind: the row with Hdl and Tis becomes two entries holding
// the same function pointer. A kind listed twice would silently keep the maker of the later row,
// as insert replaces the earlier value.
template<typename K>
QHash<int, Maker> choices(std::initializer_list<Choice<K>> table)
{
    QHash<int, Maker> byKind;
    for (const Choice<K> &choice : table)
        for (K kind : choice.kinds)
            byKind.insert(int(kind), choice.maker);
    return byKind;
}

Attributes *choose(const QHash<int, Maker> &byKind, int kind)
{
    // For a kind without an entry, value gives a null Maker and adds nothing to the hash, so the
    // shared table stays as built; the test below keeps that null from being called.
    const Maker maker = byKind.value(kind);
    return maker ? maker() : nullptr;
}

} // namespace

Attributes *createAttributes(ServerType::Enum type)
{
    using K = ServerType;
    // K::Enum is spelled out because the compiler cannot deduce it from nested braces. A
    // function-local static is initialised once even when threads arrive together, and the table
    // is only read afterwards.
    static const QHash<int, Maker> byKind = choices<K::Enum>({
        {{K::Nesk}, &make<NeskSrvAttributes>},
    });
    return choose(byKind, type);
}

Attributes *createAttributes(ManagerType::Enum type)
{
    using K = ManagerType;
    // Kinds on one row get the same class, so a cast of the record cannot tell Dali from Modbus;
    // code that needs the difference must look at the kind itself.
    static const QHash<int, Maker> byKind = choices<K::Enum>({
        {{K::Teletask, K::CoolMasterNet}, &make<DefaultMgrAttributes>},
        {{K::Eib}, &make<EibMgrAttributes>},
        {{K::Hdl, K::Tis}, &make<HdlOrTisMgrAttributes>},
        {{K::Rubezh08}, &make<Rubezh08MgrAttributes>},
        {{K::Zway}, &make<ZwayMgrAttributes>},
        {{K::Dali, K::Mercury, K::Knx, K::Modbus}, &make<MqttMgrAttributes>},
        {{K::Vantoro}, &make<VantoroMgrAttributes>},
        {{K::OstrelDali}, &make<OstrelDaliMgrAttributes>},
        {{K::Obrik}, &make<ObrikMgrAttributes>},
        {{K::Ews}, &make<EwsMgrAttributes>},
        {{K::Gorvil}, &make<GorvilMgrAttributes>},
        {{K::Animeo}, &make<AnimeoMgrAttributes>},
    });
    return choose(byKind, type);
}

Attributes *createAttributes(ProviderType::Enum type)
{
    using K = ProviderType;
    // The name alone does not tell the row: OstrelDaliCombiPresence gets DefaultDaliPvdAttributes
    // along with the dimmers, while OstrelDaliPresenceSensor gets DefaultDali2PvdAttributes.
    static const QHash<int, Maker> byKind = choices<K::Enum>({
        {{K::TeletaskDimmer, K::TeletaskRelay, K::TeletaskTemperatureSensor, K::TeletaskThermoregulator,
          K::TeletaskMotor},
         &make<TeletaskDevAttributes>},
        {{K::TeletaskFlag, K::TeletaskCondition, K::TeletaskLocalMood, K::TeletaskTimedMood, K::TeletaskGeneralMood,
          K::TeletaskProcessFunction},
         &make<TeletaskObjAttributes>},
        {{K::EibDimmer, K::EibRelay, K::EibThermoregulatorTarget}, &make<EibRWPvdAttributes>},
        {{K::EibMotor}, &make<EibMotorAttributes>},
        {{K::EibTemperatureSensor}, &make<EibROPvdAttributes>},
        {{K::EibThermoregulatorAbb}, &make<EibThermoCtrlAbbAttributes>},
        {{K::EibThermoregulatorIntesis}, &make<EibThermoCtrlIntAttributes>},
        {{K::EibThermoregulatorHdlMirac}, &make<EibThermoCtrlHdlMiracAttributes>},
        {{K::HdlSingleChannel, K::HdlUniversalSwitch, K::HdlCurtainSwitch, K::HdlTemperature, K::TisSingleChannel,
          K::TisUniversalSwitch, K::TisCurtainSwitch},
         &make<HdlOrTisChannelAttributes>},
        {{K::HdlPanel}, &make<HdlPanelAttributes>},
        {{K::HdlScene, K::TisScene}, &make<HdlOrTisSceneAttributes>},
        {{K::HdlSequence, K::TisSequence}, &make<HdlOrTisSequenceAttributes>},
        {{K::HdlSensor8InOne315, K::HdlSensor8InOne314, K::HdlSensor12InOne, K::HdlSensorsInOne},
         &make<HdlSensorAttributes>},
        {{K::Rubezh08AlarmLoop, K::Rubezh08FireLoop, K::Rubezh08ExecutableDevice}, &make<Rubezh08PvdAttributes>},
        {{K::CoolMasterNetThermosensor, K::CoolMasterNetIndoorUnit}, &make<CoolmasterPvdAttributes>},
        {{K::ZwaySwitchBinary, K::ZwaySwitchMultilevel, K::ZwaySwitchColor, K::ZwaySensorBinary,
          K::ZwaySensorTemperature, K::ZwaySensorLuminance},
         &make<ZwayBaseAttributes>},
        {{K::ZwaySensorAlarm}, &make<ZwayAlarmAttributes>},
        {{K::DaliDimmer, K::DaliRelay, K::DaliTunableWhite, K::DaliRgbwaf, K::DaliEmergency, K::OstrelDaliDimmer,
          K::OstrelDaliRelay, K::OstrelDaliCombiLight, K::OstrelDaliCombiPresence, K::OstrelDaliTunableWhite},
         &make<DefaultDaliPvdAttributes>},
        {{K::DaliLightSensor, K::DaliPresenceSensor, K::DaliPushButton, K::OstrelDaliLightSensor,
          K::OstrelDaliPresenceSensor},
         &make<DefaultDali2PvdAttributes>},
        {{K::VantoroDimmer, K::VantoroRelay, K::VantoroCombiLight, K::VantoroCombiPresence, K::VantoroTunableWhite},
         &make<VantoroPvdAttributes>},
        {{K::MercuryElectricMeter}, &make<MercuryPvdAttributes>},
        {{K::ObrikDimmer}, &make<ObrikDimmerAttributes>},
        {{K::ObrikGroup}, &make<ObrikGroupAttributes>},
        {{K::EwsRoom, K::EwsEquipment}, &make<EwsMailboxAttributes>},
        {{K::KnxDimmer, K::KnxRelay}, &make<KnxControlPvdAttributes>},
        {{K::KnxMotor}, &make<KnxMotorAttributes>},
        {{K::KnxTemperatureSensor}, &make<KnxBasePvdAttributes>},
        {{K::GorvilZarkaDimmer, K::GorvilObrikDimmer}, &make<GorvilPvdAttributes>},
        {{K::AnimeoRemote}, &make<AnimeoRemoteAttributes>},
    });
    return choose(byKind, type);
}

Attributes *createAttributes(EngineryType::Enum type)
{
    using K = EngineryType;
    // The row decides which keys the JSON must hold. RgbLight needs only "power"; moved to the row
    // of DimmingLight it would need "lowerLimit", "upperLimit" and "positionCount" too.
    static const QHash<int, Maker> byKind = choices<K::Enum>({
        {{K::SwitchingLight, K::RgbLight, K::RgbwLight}, &make<BasicLightAttributes>},
        {{K::DimmingLight}, &make<DimmingLightAttributes>},
        {{K::TunableWhiteLight}, &make<TunableWhiteLightAttributes>},
        {{K::DynamicLight}, &make<DynamicLightAttributes>},
        {{K::Thermoregulator}, &make<ThermoregulatorAttributes>},
        {{K::Panel}, &make<PanelAttributes>},
        {{K::Camera}, &make<CameraAttributes>},
        {{K::DoorPhone}, &make<DoorPhoneAttributes>},
        {{K::Scenario}, &make<ScenarioAttributes>},
        {{K::Curtain, K::Blind}, &make<MechanicsAttributes>},
        {{K::MeetingRoom, K::Workplace}, &make<CoworkingResourceAttributes>},
        {{K::VentilationUnit}, &make<VentilationUnitAttributes>},
        {{K::Dashboard}, &make<DashboardAttributes>},
        {{K::Portal}, &make<PortalAttributes>},
        {{K::Button}, &make<ButtonAttributes>},
        {{K::Selector}, &make<SelectorAttributes>},
        {{K::Indicator}, &make<IndicatorAttributes>},
        {{K::Regulator}, &make<RegulatorAttributes>},
        {{K::Editor}, &make<EditorAttributes>},
    });
    return choose(byKind, type);
}

Attributes *createAttributes(SubgineryType::Enum type)
{
    using K = SubgineryType;
    // A kind added to SubgineryType gets null until it has a row here.
    static const QHash<int, Maker> byKind = choices<K::Enum>({
        {{K::Climate}, &make<ClimateAttributes>},
    });
    return choose(byKind, type);
}

} // namespace Quor::Ferlo::Bam
