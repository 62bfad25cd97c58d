// The QML module "Ferlo" 1.0 as QML files see it: each name of the module's
// table with its kind (creatable, singleton, enumeration scope, not creatable
// with its own reason or Qt's, anonymous). Names that later parts of the
// program register are listed, not failed.
#include "engine/qmltypes.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqml.h>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo::Engine;

namespace {

enum class Kind { Creatable, Singleton, Enumeration, Reason, Anonymous };

struct Entry
{
    QString name;
    Kind kind;
    QString reason;
};

QVector<Entry> entries(Kind kind, const char *names)
{
    QVector<Entry> list;
    for (const QString &name : QString::fromLatin1(names).split(' ', Qt::SkipEmptyParts))
        list.append({name, kind, kind == Kind::Enumeration ? QStringLiteral("It's enum") : QString()});
    return list;
}

// The module's names by kind.
QVector<Entry> moduleTable()
{
    QVector<Entry> table;
    table += entries(Kind::Creatable,
                     "AlarmsMapGridSFModel AwayProcessor BamConfigurator CSVExporter ChartView CoreOptions "
                     "CoworkingConfigurator CoworkingObject Dali2InstanceCtrl DaliCombiSensCtrl DaliLightingCtrl "
                     "DaliMgrCtrl DateTimeRangeFilter DefaultEqCtrl DefaultMgrCtrl DefaultPvdCtrl DemoModeControl "
                     "EngineryGroup EntityInspector EwsMgrCtrl EwsPvdCtrl FadingControl FerloWindow "
                     "HistoryFiltersValuesProvider HistoryGridSFModel KnxMgrCtrl KnxPvdCtrl LabelsArea LeverCtrlBase "
                     "LightAreaEqCtrl LightingAreaProfile Mnemo MnemoInputArea MnemoInputAreaV2 MnemoLabel ModalBar NeskSrvCtrl "
                     "ObrikDimmerCtrl ObrikMgrCtrl OperReportControl ProjectCtrl QmlGlobal QuorAlarmsMap QuorChartV "
                     "QuorHistoryM RootUIControl ServerFinder SessionSettings SkinSettings StatusControl "
                     "StoredChannelView SubgineryState SwipeHelper TolvexSrvCtrl TreeControl TreeItem VideoPlayer "
                     "WidgetsArea XAxisBottom XAxisTop YAxisLeft YPercentAxis YTemperatureAxis");
    table += entries(Kind::Singleton, "GridValuesResolver SubgineryComposer");
    table += entries(Kind::Enumeration,
                     "AlarmsMapStatus AlertCommand AlertStatus CHKPassState Channel CoworkingEditMode EmergencyMode "
                     "EngineryType EntityType ExpanderState FanSpeed FanSpeedMode LightAreaFilter LightFilter "
                     "LightSensFilter LouverMode ManagerType MeetingRoomEquipment Mode MotionFlapCommand "
                     "MotionFlapState MotionShadingCommand MotionShadingState OccupancyAction Oem OnOffState "
                     "OperationMode Preset Profiles ProjectSrc ProjectStatus ProviderType QTestResult QuorCharts "
                     "RotationShadingCommand RotationShadingState RunStatus ServerType StreamState "
                     "SubgineryColumnView SubgineryType ThermalMode TuningType UnexpectedRowView VacancyAction "
                     "WACStatus WAHStatus");
    const QPair<const char *, const char *> reasons[] = {
        {"AlarmsMapGrid", "Alarms map grid uncreatable"},
        {"BtnEventFilter", "BtnEventFilter uncreatable"},
        {"ChartDSrcReader", "ChartDSrcReader uncreatable"},
        {"ELEmergencyStatus", "ELEmergencyStatus uncreatable"},
        {"ELFailureStatus", "ELFailureStatus uncreatable"},
        {"ELHardwiredSettings", "ELHardwiredSettings uncreatable"},
        {"EmergencyUnitControl", "EmergencyUnitControl uncreatable"},
        {"EmergencyUnitObject", "EmergencyUnitObject uncreatable"},
        {"HistoryGrid", "History grid uncreatable"},
        {"IEntity", "IEntity uncreatable"},
        {"ILocation", "ILocation uncreatable"},
        {"IModel", "IModel uncreatable"},
        {"LSEventFilter", "LSEventFilter uncreatable"},
        {"LightingAreaControl", "LightingAreaControl uncreatable"},
        {"PSEventFilter", "PSEventFilter uncreatable"},
        {"QuorGraph", "Quor graph uncreatable"},
        {"ShBlindObject", "ShBlindObject uncreatable"},
        {"ShCurtainObject", "ShCurtainObject uncreatable"},
        {"ShShutterObject", "ShShutterObject uncreatable"},
        {"VentilationUnitControl", "VentilationUnitControl uncreatable"},
    };
    for (const auto &reason : reasons)
        table.append({QLatin1String(reason.first), Kind::Reason, QLatin1String(reason.second)});
    // Qt's own text for an empty reason.
    for (Entry entry : entries(Kind::Reason,
                               "AirFilterObject AirObject AirValveObject AlarmObject AlarmParams AlarmsMapObject "
                               "Arrangement AuthData ButtonObject ButtonParams BypassRecuperatorObject CameraObject "
                               "ChartAssistant ClimateObject CoolantRecuperatorObject CoworkingEvent CoworkingMember "
                               "CoworkingOrganizer CoworkingPersona CoworkingResObject DashboardObject "
                               "DimmingLightObject DoorPhoneObject DuctFanObject DynamicLightObject "
                               "DynamicLightScenario EditorObject ElectricAirHeaterObject EngineryShell FRLEntities "
                               "FireSensorObject FormsParams HandlingObject HistoryGridPeriodLimiter "
                               "IStoredChannelProp IStoredChannelPropInc IndicatorObject IntruderSensorObject "
                               "JournalAssistant LKiroUISession LeakageSensorObject LightingAreaObject LightingObject "
                               "MechanicsObject MeetingRoomObject MetricParams MetricsAssistantMgr ModeParams "
                               "NamedAlert NamedValue Project QTestInfo RGBBase RGBWhite RecuperatorObject "
                               "RegulatorObject RegulatorParams RgbLightControl RgbLightObject RgbwLightObject "
                               "RotorRecuperatorObject ScenarioObject SelectorObject ShadingObject StoreType "
                               "SubgineryShell SwitchingLightObject ThermoregulatorObject TunableWhiteLightObject "
                               "VentilationUnitObject WaterAirCoolerObject WaterAirHeaterObject WaterPumpObject "
                               "WorkplaceObject")) {
        entry.reason = QStringLiteral("Element is not creatable.");
        table.append(entry);
    }
    table += entries(Kind::Anonymous,
                     "AccessSubgineryColors AirSubgineryColors AlarmSubgineryColors ApplicationColors "
                     "BaseSubgineryColors ClimateSubgineryColors ColorsBlock CommonBarColors CoolingSubgineryColors "
                     "CoworkingSubgineryColors ElectricitySubgineryColors GasSubgineryColors GenericSubgineryColors "
                     "HandlingSubgineryColors HeatingSubgineryColors LightingSubgineryColors MechanicsSubgineryColors "
                     "MultiroomSubgineryColors ShadingSubgineryColors SubgineryColors WaterSubgineryColors "
                     "WindowColors EngineryGroup MnemoControl MnemoModel");
    return table;
}

} // namespace

class TestQmlModule : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    QQmlEngine m_engine;

    // Compiles (never instantiates) a file made of the module's import and body.
    std::unique_ptr<QQmlComponent> compile(const QString &body)
    {
        auto component = std::make_unique<QQmlComponent>(&m_engine);
        component->setData(("import QtQml 2.15\nimport Ferlo 1.0\n" + body).toUtf8(), QUrl("qrc:/test.qml"));
        return component;
    }

private slots:
    void registersOnFirstImportWithoutComplaint()
    {
        linkQmlModule();
        TestSupport::MessageCapture capture;
        const auto component = compile("QtObject {}");
        QVERIFY2(component->isReady(), qPrintable(component->errorString()));
        // A class naming itself wrongly (say "auto" with its namespaces) is refused with a warning.
        QCOMPARE(capture.count(QtWarningMsg), 0);
        QVERIFY(qmlTypeId("Ferlo", 1, 0, "SubgineryState") >= 0);
    }

    void namesAndKinds()
    {
        QStringList missing;
        QStringList anonymous;
        const QVector<Entry> table = moduleTable();
        for (const Entry &entry : table) {
            const QByteArray name = entry.name.toLatin1();
            if (entry.kind == Kind::Anonymous) {
                // Listed by class: QML has no name to look it up by.
                anonymous << entry.name;
                continue;
            }
            if (qmlTypeId("Ferlo", 1, 0, name) < 0) {
                missing << entry.name;
                continue;
            }
            switch (entry.kind) {
            case Kind::Creatable: {
                const auto component = compile(entry.name + " {}");
                QVERIFY2(component->isReady(), qPrintable(entry.name + ": " + component->errorString()));
                break;
            }
            case Kind::Singleton: {
                const auto first = compile("QtObject { property QtObject one: " + entry.name + " }");
                const auto second = compile("QtObject { property QtObject one: " + entry.name + " }");
                std::unique_ptr<QObject> a(first->create());
                std::unique_ptr<QObject> b(second->create());
                QVERIFY2(a && b, qPrintable(entry.name));
                QVERIFY(a->property("one").value<QObject *>());
                QCOMPARE(a->property("one").value<QObject *>(), b->property("one").value<QObject *>());
                break;
            }
            case Kind::Enumeration:
            case Kind::Reason: {
                const auto component = compile(entry.name + " {}");
                QVERIFY2(component->isError(), qPrintable(entry.name));
                QCOMPARE(component->errors().value(0).description(), entry.reason);
                break;
            }
            case Kind::Anonymous:
                break;
            }
        }
        qInfo().noquote() << table.size() - missing.size() - anonymous.size() << "named types checked;"
                          << missing.size() << "named types not registered yet:" << missing.join(' ');
    }

    void enumerationKeys()
    {
        const auto component = compile("QtObject {\n"
                                       "  property int kind: SubgineryType.Gas\n"
                                       "  property int state: SubgineryState.MONOPOLY\n"
                                       "  property int stream: StreamState.Running\n"
                                       "  property int store: StoreType.IsValid\n"
                                       "  property int mode: BamConfigurator.GROUP\n"
                                       "  property int status: ProjectStatus.Active\n"
                                       "}\n");
        std::unique_ptr<QObject> object(component->create());
        QVERIFY2(object, qPrintable(component->errorString()));
        QCOMPARE(object->property("kind").toInt(), 15);
        QCOMPARE(object->property("state").toInt(), 2);
        QCOMPARE(object->property("stream").toInt(), 2);
        QCOMPARE(object->property("store").toInt(), 2);
        QCOMPARE(object->property("mode").toInt(), 2);
        QCOMPARE(object->property("status").toInt(), 3);
    }
};

QTEST_MAIN(TestQmlModule)
#include "tst_qmlmodule.moc"
