/*
 * Fills the QML module "Ferlo" 1.0 with its C++ types, its resources and the Shell singleton. A
 * static object at the end gives registerQmlTypes() to the QML engine while the program is
 * loading; the function itself runs later, when the module is first needed. It registers the types
 * in groups, calls the registration functions of other parts, and then sets up the resources
 * before it names the QML file that lies in them. linkQmlModule() has no work of its own and
 * serves as a symbol other code can refer to.
 */
#include "engine/qmltypes.h"

#include "engine/awayprocessor.h"
#include "engine/charts/chartexport.h"
#include "engine/charts/chartview.h"
#include "engine/controls/builtinregistry.h"
#include "engine/controls/hardware/hardwareregistry.h"
#include "engine/enginerygroup.h"
#include "engine/entityinspector.h"
#include "engine/fadingcontrol.h"
#include "engine/gadgets.h"
#include "engine/ferlowindow.h"
#include "engine/gridvaluesresolver.h"
#include "engine/history/alarmsmapgridsfmodel.h"
#include "engine/history/alarmsmapmodel.h"
#include "engine/history/csvexporter.h"
#include "engine/history/datetimerangefilter.h"
#include "engine/history/historyfiltersvaluesprovider.h"
#include "engine/history/historygrid.h"
#include "engine/history/historygridsfmodel.h"
#include "engine/history/historygridperiodlimiter.h"
#include "engine/history/historymodel.h"
#include "engine/leverctrlbase.h"
#include "engine/modalbar.h"
#include "engine/ffmpeg/streamstate.h"
#include "engine/ffmpeg/videoplayer.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemoinputareav2.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/qmlforeigntypes.h"
#include "engine/qmlglobal.h"
#include "engine/rootuicontrol.h"
#include "engine/serverfinder.h"
#include "engine/statuscontrol.h"
#include "engine/storedchannelview.h"
#include "engine/subginerycomposer.h"
#include "engine/subginerystate.h"
#include "engine/swipehelper.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "engine/widgetsarea.h"
#include "logic/entities/entityqmltypes.h"
#include "logic/skin.h"
#include "zenkot/units/storedchannel.h"
#include "zenkot/units/storedrecords.h"
#include "zenkot/units/storetype.h"

#include <QQmlEngine>
#include <QQmlModuleRegistration>

// Q_INIT_RESOURCE cannot be used inside a namespace.
static void initModuleResources()
{
    // The macro declares and calls a global function named after the resource file, here "ferlo";
    // inside a namespace the declaration would name a different function. The call is needed when
    // the resources are linked in from a static library, where they may otherwise not be
    // registered.
    Q_INIT_RESOURCE(ferlo);
}

namespace Quor::Ferlo::Engine {

// The list says only which classes belong to the module. The QML name of a class, and whether QML
// may create it, come from the class's own declarations, such as the "QML.Element" class info of
// QmlGlobal. A class without such a name can be added here, yet QML cannot refer to it by name.
// The number after "Ferlo" is the major version.
void registerQmlTypes()
{
    namespace F = QmlForeign;
    // In the order of the full class names.
    qmlRegisterTypesAndRevisions<
        F::QTestInfo, F::QTestResult, F::RGBBase, F::RGBWhite,
        F::AuthData, F::BamConfigurator, F::ConnectionState, F::Arrangement, F::LKiroUISession, F::ProjectStatus,
        Logic::AccessSubgineryColors, Logic::AirSubgineryColors, Logic::AlarmSubgineryColors,
        Logic::ApplicationColors, Logic::BaseSubgineryColors, Logic::ClimateSubgineryColors, Logic::ColorsBlock,
        Logic::CommonBarColors, Logic::CoolingSubgineryColors, Logic::CoworkingSubgineryColors,
        Logic::ElectricitySubgineryColors, Logic::GasSubgineryColors, Logic::GenericSubgineryColors,
        Logic::HandlingSubgineryColors, Logic::HeatingSubgineryColors, Logic::LightingSubgineryColors,
        Logic::MechanicsSubgineryColors, Logic::MultiroomSubgineryColors, Logic::ShadingSubgineryColors,
        Logic::Skin, Logic::SubgineryColors, Logic::WaterSubgineryColors, Logic::WindowColors,
        F::EngineryType, F::EntityType, F::FanSpeedMode, F::LouverMode, F::ManagerType, F::Mode, F::Preset,
        F::ProviderType, F::ServerType, F::SubgineryType,
        AwayProcessor,
        EngineryGroup,
        EngineryGroupMA,
        EntityInspector,
        FadingControl,
        FerloWindow,
        GridValuesResolver,
        LeverCtrlBase,
        ModalBar,
        QmlGlobal,
        RootUIControl,
        FFmpeg::StreamState,
        FFmpeg::VideoPlayer,
        Mnemo,
        MnemoControl,
        MnemoInputArea,
        MnemoInputAreaV2,
        MnemoLabel,
        MnemoLabelsArea,
        MnemoModel,
        ServerFinder,
        StatusControl,
        StoredChannelView,
        SubgineryComposer,
        SubgineryState,
        SwipeHelper,
        TreeControl,
        TreeItem,
        WidgetsArea,
        IStoredChannelProp,
        IStoredChannelPropInc,
        StoreType,
        F::CoreOptions, F::LightAreaFilter, F::LightFilter, F::LightSensFilter, F::Oem, F::ProjectSrc,
        F::SessionSettings, F::SubgineryColumnView, F::UnexpectedRowView,
        F::AccessRights, F::AlertCommand, F::AlertStatus, F::BtnEventFilter, F::ELEmergencyStatus, F::ELFailureStatus,
        F::ELHardwiredSettings, F::EmergencyMode, F::FanSpeed, F::LSEventFilter, F::MeetingRoomEquipment,
        F::MotionFlapCommand, F::MotionFlapState, F::MotionShadingCommand, F::MotionShadingState,
        F::OccupancyAction, F::OperationMode, F::PSEventFilter, F::Profiles, F::RotationShadingCommand,
        F::RotationShadingState, F::RunStatus, F::ThermalMode, F::TuningType, F::VacancyAction, F::WACStatus,
        F::WAHStatus,
        Zenkot::NamedAlert,
        Zenkot::NamedValue>("Ferlo", 1);
    // The chart view with its graphs and axes.
    Charts::registerChartViewTypes();
    // Calls with the same module name and major version add to one module, so the division into
    // several calls is grouping only. A new type can go into whichever group suits it.
    qmlRegisterTypesAndRevisions<Charts::Axis, Charts::TimeAxis, Charts::Channel, Charts::Chart, Charts::ChartExport,
                                 Charts::ChartView,
                                 Charts::Graph, Charts::Interval, Charts::XAxisBottom, Charts::XAxisTop,
                                 Charts::YAxisLeft, Charts::YPercentAxis, Charts::YTemperatureAxis>("Ferlo", 1);
    // The journal page's model, grid and period.
    qmlRegisterTypesAndRevisions<HistoryGrid, HistoryGridPeriodLimiter, HistoryModel>("Ferlo", 1);
    // The coworking page's account check.
    qmlRegisterTypesAndRevisions<F::CoworkingConfigurator, F::CHKPassState>("Ferlo", 1);
    // The journal page's proxy, filter choices and export; the alarms map.
    qmlRegisterTypesAndRevisions<HistoryGridSFModel, HistoryFiltersValuesProvider, CSVExporter, DateTimeRangeFilter,
                                 AlarmsMapModel, AlarmsMapGrid, AlarmsMapGridSFModel>("Ferlo", 1);
    // Argument types of invokables that QML passes objects to.
    qRegisterMetaType<IStoredChannel *>();
    // These run in the same callback as the lists above, so whatever they register is in place
    // when the import that triggered it continues.
    registerBuiltinControlTypes();
    Logic::HardwareControls::registerHardwareControlTypes();
    Logic::Gadjets::registerGadgetKinds();
    Logic::Entities::registerEntityQmlTypes();
    // The one text and skin-colour lookup every QML file uses.
    initModuleResources();
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/Ferlo/Shell.qml")), "Ferlo", 1, 0, "Shell");
    // Declares version 1.0 itself as present, so that the import does not depend on some type
    // having been registered for exactly that version.
    qmlRegisterModule("Ferlo", 1, 0);
}

// Empty on purpose. In a static library the linker takes an object file only if something refers
// to it; a call to this function brings this one in, and with it the static registration below.
// Without such a reference the module could be missing at run time although everything compiles.
void linkQmlModule()
{
}

namespace {
// The constructor only records the function under "Ferlo" and major version 1, which is all that
// can be done before the application object exists. Name and version must agree with those used in
// registerQmlTypes(), because the engine finds the function by them.
const QQmlModuleRegistration registration("Ferlo", 1, registerQmlTypes);
} // namespace

} // namespace Quor::Ferlo::Engine
