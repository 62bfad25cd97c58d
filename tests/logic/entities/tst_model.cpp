// The client-side factory with test kinds: build order, indexes, owners,
// flags, the post-passes, the class choices, the unknown kinds, teardown,
// mediators and schedulers, and what QML reads of the model.
#include "modelprinter.h"
#include "modeltesting.h"

#include "bam/projectindex.h"
#include "logic/entities/alarmsmap.h"
#include "logic/entities/entityqmltypes.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "synchronizer/kpzdataloader.h"
#include "zenkot/scanresult.h"

#include "support/messagecapture.h"

#include <QEventLoop>
#include <QProcess>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

using namespace ModelTesting;
using TestSupport::MessageCapture;

namespace {

// Implements the alert controller interface with empty bodies, because the tests never look at the
// messages. What counts is the address of an instance: buildOrderAndDuplicates compares it with
// the handler an object was given.
class Controller : public Logic::IAlertController
{
public:
    void addRawMessage(IAlertNode *, const QString &, bool, const QString &, const QDateTime &,
                       const QDateTime &) override
    {
    }
    void addKeyMessage(IAlertNode *, const QString &, bool, const QString &, const QDateTime &,
                       const QDateTime &) override
    {
    }
    void messageAccepted(IAlertNode *, const QString &) override {}
    void deleteMessage(IAlertNode *, const QString &) override {}
    void clear() override {}
};

// Keeps the order and the duplicates of the list, so a comparison shows the build order as well as
// the members. The ids become strings and a mismatch prints readably.
QStringList idsOf(const std::vector<EngineryObject *> &objects)
{
    QStringList ids;
    for (const EngineryObject *object : objects)
        ids << QString::number(object->id());
    return ids;
}

// Reads the model through the context property "project", which qmlReadsTheModel must set before
// it creates the component. The bindings flatten the lists to plain values: ids gives entries such
// as "1:E1", and children joins the location ids into one string such as "2,3".
const char modelSnippet[] = R"(import QtQml 2.15
QtObject {
    property var ids: {
        var out = [];
        var list = project.entities.engineryObjects;
        for (var i = 0; i < list.length; ++i)
            out.push(list[i].devId + ':' + list[i].name);
        return out;
    }
    property string children: {
        var list = project.location(1).childrenLocations;
        var out = [];
        for (var i = 0; i < list.length; ++i)
            out.push(list[i]);
        return out.join(',');
    }
    property int count: project.location(1).childrenLocations.length
    property bool dali: project.entities.hasDali
})";

// Builds location 1 with one model, 100, whose two transitions lead to locations 2 and 3 on
// another level. Those two have no records of their own in the project, yet qmlReadsTheModel
// expects both as children of the hall.
QJsonObject hallLocation()
{
    QJsonObject location = entityJson(1, "", "Hall");
    // The hall has no kind, so the key is taken out of the record instead of being left with the
    // empty string passed above.
    location.remove("type");
    const QJsonArray transitions{QJsonObject{{"locationID", 2}, {"sameLevel", false}},
                                 QJsonObject{{"locationID", 3}, {"sameLevel", false}}};
    location.insert("models", QJsonArray{QJsonObject{{"id", 100}, {"transitions", transitions}}});
    return location;
}

// True when the program ended within 30 seconds, did not crash and returned 0. A program that
// cannot be started fails as well, since waitForFinished then returns false. The order matters:
// the exit status and code mean something only after the wait has succeeded.
bool runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// What the factory does with each kind, as the built-in table stands:
// registered (a creator exists and the object is built), pending (the
// class is known, no creator yet: reported as unknown), silent (nothing
// built, nothing reported), none (no client-side object: reported).
// Every key of the five kind enumerations is listed.
const char *const kindStates[] = {
    "ServerType: Nesk registered, Tolvex registered, Unknown none",
    "ManagerType: Teletask none, Eib none, Hdl none, Tis none, Rubezh08 none, CoolMasterNet none, Zway none, "
    "Dali registered, Vantoro registered, OstrelDali registered, Mercury silent, Obrik registered, Ews registered, Knx registered, "
    "Bolid none, Gorvil none, Animeo none, Script silent, Modbus none, Unknown none",
    "ProviderType: TeletaskDimmer none, TeletaskRelay none, TeletaskTemperatureSensor none, "
    "TeletaskThermoregulator none, TeletaskFlag none, TeletaskCondition none, TeletaskLocalMood none, "
    "TeletaskTimedMood none, TeletaskGeneralMood none, TeletaskProcessFunction none, TeletaskMotor none, "
    "EibDimmer none, EibRelay none, EibMotor none, EibTemperatureSensor none, EibThermoregulatorTarget none, "
    "EibThermoregulatorAbb none, EibThermoregulatorIntesis none, EibThermoregulatorGira none, "
    "EibThermoregulatorHdl none, EibThermoregulatorHdlMirac none, HdlSingleChannel none, HdlUniversalSwitch none, "
    "HdlCurtainSwitch none, HdlTemperature none, HdlPanel none, HdlScene none, HdlSequence none, "
    "HdlSensor8InOne315 none, HdlSensor8InOne314 none, HdlSensor12InOne none, HdlSensorsInOne none, "
    "TisSingleChannel none, TisUniversalSwitch none, TisCurtainSwitch none, TisScene none, TisSequence none, "
    "Rubezh08AlarmLoop none, Rubezh08FireLoop none, Rubezh08ExecutableDevice none, CoolMasterNetThermosensor none, "
    "CoolMasterNetIndoorUnit none, ZwaySwitchBinary none, ZwaySwitchMultilevel none, ZwaySwitchColor none, "
    "ZwaySensorBinary none, ZwaySensorTemperature none, ZwaySensorLuminance none, ZwaySensorAlarm none, "
    "DaliDimmer registered, DaliRelay registered, DaliTunableWhite registered, DaliLightSensor registered, "
    "DaliPresenceSensor registered, DaliPushButton registered, DaliRgbwaf registered, DaliEmergency registered, "
    "VantoroDimmer registered, VantoroRelay registered, VantoroCombiLight registered, VantoroCombiPresence registered, "
    "VantoroTunableWhite none, OstrelDaliDimmer registered, OstrelDaliRelay registered, OstrelDaliCombiLight registered, "
    "OstrelDaliCombiPresence registered, OstrelDaliTunableWhite registered, OstrelDaliLightSensor registered, "
    "OstrelDaliPresenceSensor registered, MercuryElectricMeter silent, ObrikDimmer registered, ObrikGroup silent, "
    "EwsRoom registered, EwsEquipment registered, KnxDimmer registered, KnxRelay registered, KnxMotor registered, "
    "KnxTemperatureSensor registered, BolidRelay none, BolidFireSensor none, BolidIntruderSensor none, "
    "GorvilZarkaDimmer none, GorvilObrikDimmer none, AnimeoRemote none, ScriptExternal silent, Unknown none",
    "EngineryType: SwitchingLight registered, DimmingLight registered, TunableWhiteLight registered, "
    "RgbLight registered, RgbwLight registered, DynamicLight registered, LightSensor registered, "
    "PresenceSensor registered, LightingArea registered, EmergencyUnit registered, Door none, Turnstile none, AudioRenderer none, VideoRenderer none, Pool none, "
    "ColdWaterMeter registered, HotWaterMeter registered, WasteWaterMeter registered, TemperatureSensor registered, "
    "Thermoregulator registered, Fan registered, HeatedFloor registered, Stove none, Panel registered, Camera registered, "
    "DoorPhone registered, Scenario registered, PushSensor none, FireSensor registered, IntruderSensor registered, "
    "LeakageSensor registered, MotionSensor none, Shutter registered, Curtain registered, Blind registered, Screen none, "
    "MeetingRoom registered, Workplace registered, VentilationUnit registered, ElectricAirHeater registered, "
    "WaterAirHeater registered, WaterAirCooler registered, PlateRecuperator registered, RotorRecuperator registered, "
    "CoolantRecuperator registered, BypassRecuperator registered, InflowDuctFan registered, OutflowDuctFan registered, "
    "InflowAirFilter registered, OutflowAirFilter registered, InflowAirValve registered, OutflowAirValve registered, "
    "HeaterWaterValve registered, CoolerWaterValve registered, HeaterWaterPump registered, CoolerWaterPump registered, "
    "DuctTemperatureSensor registered, ImmersionTemperatureSensor registered, DuctHumidifier registered, "
    "DuctHumiditySensor registered, AirDifferentialPressureSensor registered, CapillaryThermostat registered, "
    "InflowAirPipe registered, OutflowAirPipe registered, Dashboard registered, Portal registered, Button registered, "
    "Selector registered, Indicator registered, Regulator registered, Editor registered, Unknown none",
    "SubgineryType: Lighting registered, Access registered, Multiroom registered, Water registered, Climate registered, "
    "Handling registered, Alarm registered, Mechanics registered, Coworking registered, Air registered, Shading registered, "
    "Generics registered, Heating registered, Cooling registered, Electricity registered, Gas registered, Unknown none",
};

// Parses the lines of kindStates into section, then key, then state. The line "ServerType: Nesk
// registered, Tolvex registered, Unknown none" becomes the section "ServerType" with three
// entries, Nesk being "registered". A key written twice in a section keeps its last state.
QMap<QString, QMap<QString, QString>> kindStateTable()
{
    QMap<QString, QMap<QString, QString>> table;
    for (const char *line : kindStates) {
        const QString text = QString::fromLatin1(line);
        const int colon = text.indexOf(QLatin1Char(':'));
        // Creates the section on first use and keeps a reference into the table, so the inserts
        // below go straight into it. A section split over two lines would be merged.
        QMap<QString, QString> &states = table[text.left(colon)];
        for (const QString &entry : text.mid(colon + 1).split(QLatin1Char(','))) {
            // An entry must be a key, one space and a state. The literals above are joined across
            // source lines, so trimming removes the space after each comma; an entry without a
            // state would make at(1) go out of range.
            const QStringList parts = entry.trimmed().split(QLatin1Char(' '));
            states.insert(parts.at(0), parts.at(1));
        }
    }
    return table;
}

} // namespace

// Each test makes its own project, index and factory in a Built, while the manager and the two
// controllers below live as long as the test object. Whatever a test leaves in the shared variable
// manager or in the global options is therefore undone by cleanup, and init sets the default
// options before the next test.
class TestModel : public QObject
{
    Q_OBJECT

    RecordingManager manager;
    // Two separate instances, so that a test can tell from the address which of them the factory
    // handed to an object.
    Controller events;
    Controller alarms;

    // The order of the fields matters. Members are destroyed in reverse, so this reference to the
    // factory goes first, then the index, then the root that both were built from.
    struct Built
    {
        QSharedDataPointer<Bam::Root> root;
        QScopedPointer<Bam::ProjectIndex> index;
        QSharedPointer<FRLEntities> entities;
    };

    // Turns the JSON lists into a root, indexes it and runs the whole factory over it. Locations
    // are not built here; a test that needs them makes a Project afterwards. Messages are logged
    // during the last call, so a MessageCapture has to exist before this helper is called.
    void build(Built &built, const ProjectJson &project, const EntityCreators &creators = allTestCreators())
    {
        built.root = project.root();
        built.index.reset(new Bam::ProjectIndex(built.root, QString()));
        built.entities.reset(new FRLEntities(&manager, &events, &alarms, project.id, creators));
        // Runs the complete sequence, post-passes included. The subgineries test leaves this call
        // out and drives the single steps itself.
        built.entities->build(*built.root, *built.index);
    }

private slots:
    void init()
    {
        // Gives each test default options, whatever the previous one installed. kindsAreComplete
        // relies on this when it compares the factory with rules asked with a default
        // EntityOptions.
        EntityOptions::setProvider([] { return EntityOptions(); });
    }

    void cleanup()
    {
        // Drops the provider of the finished test, including a lambda that shadingClasses or
        // exchangeManagers installed.
        EntityOptions::setProvider(nullptr);
        // The variable manager is cleared with its mutex held; the locker keeps it until the end
        // of the function, so it covers the call below.
        QMutexLocker lock(manager.variableManager()->mutex());
        manager.variableManager()->clear();
    }

    // With no records at all the factory still has its fixed objects, the history and the alarms
    // map, while the lists are empty and both hardware flags are off.
    void emptyProject()
    {
        Built built;
        build(built, ProjectJson());
        FRLEntities &entities = *built.entities;
        QVERIFY(entities.engineryObjects().empty());
        QVERIFY(entities.subgineryObjects().empty());
        QVERIFY(!entities.hasDali());
        QVERIFY(!entities.hasMercury());
        QCOMPARE(entities.children().size(), 2);
        // The same 7 appears as the entity id in the variable key that teardownReleasesEverything
        // looks up.
        QCOMPARE(entities.history()->id(), 7);
        QCOMPARE(entities.history()->name(), QStringLiteral("History"));
        QCOMPARE(entities.alarmsMap()->name(), QStringLiteral("AlarmsMap"));
        QCOMPARE(entities.alarmsMap()->entityType(), Bam::EntityType::AlarmsMap);
    }

    // Direct engineries in project order, then door phones, lighting areas
    // and ventilation units; a second record with an id is built but not found.
    void buildOrderAndDuplicates()
    {
        ProjectJson project;
        // Unit 1 stands first in the project and names enginery 3, which comes later. That works
        // because ventilation units are built last, when their parts already exist.
        project.engineries = {enginery(1, "VentilationUnit", {{"attributes", QJsonObject{{"engineries", QJsonArray{3}}}}}),
                              enginery(2, "LightingArea"), enginery(3, "InflowDuctFan"),
                              enginery(4, "DoorPhone", {{"attributes", QJsonObject()}}), enginery(5, "Fan"),
                              enginery(5, "HeatedFloor"), enginery(6, "Door")};
        Built built;
        MessageCapture capture;
        build(built, project);
        // Records 1, 2 and 4 are held back by kind, so 3, 5 and 5 come first. Then follow door
        // phone 4, lighting area 2 and unit 1. Door 6 has no client-side object and is missing.
        QCOMPARE(idsOf(built.entities->engineryObjects()), (QStringList{"3", "5", "5", "4", "2", "1"}));
        // The index keeps the first record with an id, so 5 is the fan. The heated floor with the
        // same id can be reached only through the list, at position 2.
        QCOMPARE(classOf(built.entities->enginery(5).data()), QStringLiteral("FanObject"));
        QCOMPARE(classOf(built.entities->engineries().at(2).data()), QStringLiteral("HeatedFloorObject"));
        QCOMPARE(capture.count(QtDebugMsg, unknownLine("Unknown enginery type:", Bam::EngineryType::Door, 6)), 1);
        // A failed lookup gives an empty pointer and logs one line, and the next check counts that
        // line.
        QVERIFY(!built.entities->enginery(99));
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 99"), 1);
        // Every object is a child of the factory and was told the events controller when it owns alerts.
        for (const auto &object : built.entities->engineries())
            QCOMPARE(object->parent(), built.entities.data());
        QCOMPARE(dynamic_cast<TestAlerting *>(built.entities->enginery(3).data())->handler, &events);
        QCOMPARE(dynamic_cast<TestAlerting *>(built.entities->enginery(1).data())->handler, &events);
    }

    // Goes through the forms the video attribute can take. A phone whose video names no id is not
    // built at all, while a missing video, an unknown camera id or missing attributes still give a
    // phone, just without video.
    void doorPhones()
    {
        ProjectJson project;
        project.engineries = {
            enginery(1, "Camera"),
            enginery(10, "DoorPhone", {{"attributes", QJsonObject()}}),
            enginery(11, "DoorPhone", {{"attributes", QJsonObject{{"video", QJsonObject{{"source", "Camera"}}}}}}),
            enginery(12, "DoorPhone", {{"attributes", QJsonObject{{"video", QJsonObject{{"id", 44}}}}}}),
            enginery(13, "DoorPhone", {{"attributes", QJsonObject{{"video", QJsonObject{{"id", 1}}}}}}),
            enginery(14, "DoorPhone"),
        };
        Built built;
        MessageCapture capture;
        build(built, project);
        FRLEntities &entities = *built.entities;
        // A phone that was not built comes out as null, because dynamic_cast passes null through.
        // The checks below therefore test the phone before they read its video.
        const auto phone = [&](int id) { return dynamic_cast<TestEnginery *>(entities.findEnginery(id)); };
        QVERIFY(phone(10) && !phone(10)->video);
        // The video object is there but has no id, so this phone is left out, unlike phone 10,
        // which has no video object.
        QVERIFY(!phone(11));
        QVERIFY(phone(12) && !phone(12)->video);
        // The unknown camera is reported by the ordinary lookup message, and phone 12 is kept.
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 44"), 1);
        // The phone points to the very camera object the factory built, not to a second one.
        QCOMPARE(phone(13)->video.data(), entities.findEnginery(1));
        QVERIFY(phone(14) && !phone(14)->video);
        QCOMPARE(capture.count(QtDebugMsg, "Door phone without attributes, built without video: 14"), 1);
        QVERIFY(phone(10)->providers().isEmpty());
    }

    void lightingAreasAndProviders()
    {
        ProjectJson project;
        project.providers = {entityJson(30, "KnxDimmer"), entityJson(31, "KnxRelay")};
        // Lamp 1 names provider 30 and the missing 39, area 2 names 30 and 31, and area 3 names
        // none. This covers a shared provider, one used by an area alone, and a reference that
        // leads nowhere.
        project.engineries = {withRecipe(enginery(1, "DimmingLight"), {30, 39}),
                              withRecipe(enginery(2, "LightingArea"), {30, 31}), enginery(3, "LightingArea")};
        Built built;
        MessageCapture capture;
        build(built, project);
        QCOMPARE(capture.count(QtDebugMsg, "Provider not found: 39"), 1);
        const auto *lamp = built.entities->findEnginery(1);
        // The missing provider 39 is logged and skipped, so the lamp keeps 30 instead of losing
        // its whole recipe.
        QCOMPARE(lamp->providers().size(), 1);
        QCOMPARE(lamp->providers().first()->id(), 30);
        const auto *area = dynamic_cast<TestEnginery *>(built.entities->findEnginery(2));
        // An area receives the ids of the lighting areas of the project, its own included, and
        // also area 3, which has no providers.
        QCOMPARE(area->areas, (QSet<int>{2, 3}));
        // Provider 30 is used by lamp 1 and by area 2 itself. The area must therefore be entered
        // among the users before it is handed the map, or the set would be just {1}.
        QCOMPARE(area->users.value(30), (QSet<int>{1, 2}));
        QCOMPARE(built.entities->providerUsers().value(31), QSet<int>{2});
    }

    // Covers both directions of ownership: a unit collects its parts and becomes their owner, and
    // an air subginery finds its units through the owners of its members.
    void ventilationAndAir()
    {
        ProjectJson project;
        project.engineries = {
            enginery(1, "InflowDuctFan"), enginery(2, "OutflowDuctFan"), enginery(3, "InflowAirFilter"),
            enginery(10, "VentilationUnit", {{"attributes", QJsonObject{{"engineries", QJsonArray{1, 2, 77}}}}}),
            enginery(11, "VentilationUnit")};
        // Members 1 and 2 belong to unit 10, filter 3 belongs to no unit, and 11 is itself a unit.
        project.subgineries = {subginery(50, "Air", 5, {1, 2, 3, 11})};
        Built built;
        MessageCapture capture;
        build(built, project);
        FRLEntities &entities = *built.entities;
        const auto *unit = dynamic_cast<TestEnginery *>(entities.findEnginery(10));
        // Parts 1 and 2 are taken and the unknown 77 is dropped. Unlike a missing provider in a
        // recipe, it leaves no message, as the count of 0 below shows.
        QCOMPARE(unit->parts.size(), 2);
        QCOMPARE(entities.findEnginery(1)->devOwnerId(), 10);
        // An enginery that no unit has claimed reports -1 as its owner.
        QCOMPARE(entities.findEnginery(3)->devOwnerId(), -1);
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 77"), 0);
        QCOMPARE(capture.count(QtDebugMsg, "Ventilation unit without attributes, built without parts: 11"), 1);
        const auto *air = dynamic_cast<TestSubginery *>(entities.subginery(50).data());
        QCOMPARE(classOf(air), QStringLiteral("AirObject"));
        QCOMPARE(air->children().size(), 4);
        // Four members give two units: 1 and 2 both lead to 10, which is listed once, and 11
        // counts as itself. The order follows the members.
        QCOMPARE(air->units.size(), 2);
        QCOMPARE(air->units.at(0)->id(), 10);
        QCOMPARE(air->units.at(1)->id(), 11);
        // Filter 3 has owner -1, and looking that id up logs one line. A change to how owners are
        // resolved for the air subginery would alter this count.
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: -1"), 1);
    }

    // Calls the building steps one by one instead of using the build helper, because the test has
    // to choose the second argument of buildSubginery itself.
    void subgineries()
    {
        ProjectJson project;
        project.engineries = {enginery(1, "DimmingLight"), enginery(2, "Thermoregulator")};
        project.subgineries = {subginery(50, "Lighting", 5, {1, 2, 9}), subginery(51, "Climate", 6, {2}),
                               subginery(52, "Unknown", 5, {}), subginery(53, "Gas", 5, {})};
        Built built;
        built.root = project.root();
        built.index.reset(new Bam::ProjectIndex(built.root, QString()));
        built.entities.reset(new FRLEntities(&manager, &events, &alarms, project.id, allTestCreators()));
        FRLEntities &entities = *built.entities;
        MessageCapture capture;
        // The engineries must exist before the subgineries, which attach their members by looking
        // them up.
        for (const auto &record : built.root->engineries)
            entities.buildEnginery(record.constData(), *built.root, *built.index);
        // The set names engineries to leave out. Of the members 1, 2 and 9, number 2 is excluded
        // and 9 does not exist, so one child remains.
        entities.buildSubginery(built.root->subgineries.at(0).constData(), {2});
        // The other three records are built with nothing excluded; the one with id 52 has no known
        // kind.
        for (int i = 1; i < 4; ++i)
            entities.buildSubginery(built.root->subgineries.at(i).constData(), {});
        QCOMPARE(entities.subginery(50)->children().size(), 1);
        QCOMPARE(capture.count(QtDebugMsg, "Enginery not found: 9"), 1);
        QCOMPARE(capture.count(QtDebugMsg, unknownLine("Unknown subginery type:", Bam::SubgineryType::Unknown, 52)), 1);
        // Four records give three objects, since 52 was only reported.
        QCOMPARE(entities.subgineryObjects().size(), size_t(3));
        const auto here = entities.subgineriesOfLocation(5);
        // Location 5 has 50 and 53, in project order. Subginery 51 lies in location 6, and 52 was
        // never built.
        QCOMPARE(here.size(), 2);
        QCOMPARE(here.at(0)->id(), 50);
        QCOMPARE(here.at(1)->id(), 53);
        // Client-side subgineries wait for their location.
        QCOMPARE(entities.subginery(50)->useCount(), 0);
    }

    // The suffix column is what is added to the class name. In the two demo rows and the two MQTT
    // rows the two flags are set opposite to each other, so a rule that looked at the wrong flag
    // would fail. The server row has both flags on and still expects the plain classes.
    void shadingClasses_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("json");
        QTest::addColumn<bool>("tolvex");
        QTest::addColumn<QString>("suffix");
        // Source 0 follows the JSON flag alone: set, it selects the classes with the underscore,
        // while the next row shows the Tolvex flag having no effect.
        QTest::newRow("demo json") << 0 << true << false << "_";
        QTest::newRow("demo variables") << 0 << false << true << "";
        // Source 1 follows the Tolvex flag alone, and the row after it shows the JSON flag having
        // no effect.
        QTest::newRow("mqtt tolvex") << 1 << false << true << "_";
        QTest::newRow("mqtt zenkot") << 1 << true << false << "";
        QTest::newRow("server") << 2 << true << true << "";
    }

    void shadingClasses()
    {
        QFETCH(int, source);
        QFETCH(bool, json);
        QFETCH(bool, tolvex);
        QFETCH(QString, suffix);
        // The provider is kept and called later, during the build, so the lambda copies the values
        // of the row instead of referring to locals. It has to be installed before build.
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = source;
            options.useJSONPacketsInDemo = json;
            options.useTolvexProto = tolvex;
            return options;
        });
        ProjectJson project;
        project.engineries = {enginery(1, "Shutter"), enginery(2, "Curtain"), enginery(3, "Blind")};
        project.subgineries = {subginery(50, "Shading", 5, {1}), subginery(51, "Mechanics", 5, {2})};
        Built built;
        build(built, project);
        // The three engineries change together. For the row "demo json" the shutter is expected as
        // "ShutterObject_", for "server" as "ShutterObject".
        QCOMPARE(classOf(built.entities->findEnginery(1)), "ShutterObject" + suffix);
        QCOMPARE(classOf(built.entities->findEnginery(2)), "CurtainObject" + suffix);
        QCOMPARE(classOf(built.entities->findEnginery(3)), "BlindObject" + suffix);
        // The subginery classes have no variants and stay the same in every row.
        QCOMPARE(classOf(built.entities->subginery(50).data()), QStringLiteral("ShadingObject"));
        QCOMPARE(classOf(built.entities->subginery(51).data()), QStringLiteral("MechanicsObject"));
    }

    // Links providers to managers and managers to servers, with broken references and kinds that
    // are not built mixed in. Provider 31, manager 21 and server 10 form the one complete chain.
    void hardware()
    {
        ProjectJson project;
        // Manager 20 is not in the project, so the DALI flag checked below can come only from the
        // kind of this provider.
        QJsonObject daliProvider = entityJson(30, "DaliDimmer");
        daliProvider.insert("managerID", 20);
        QJsonObject knxProvider = entityJson(31, "KnxDimmer");
        knxProvider.insert("managerID", 21);
        // Manager 29 does not exist. The provider is built all the same and simply has no owner.
        QJsonObject orphan = entityJson(32, "KnxRelay");
        orphan.insert("managerID", 29);
        QJsonObject knx = entityJson(21, "Knx");
        knx.insert("serverID", 10);
        QJsonObject mercury = entityJson(22, "Mercury");
        project.providers = {daliProvider, knxProvider, orphan, entityJson(33, "ObrikGroup"), entityJson(34, "EibRelay")};
        project.managers = {knx, mercury, entityJson(23, "Script"), entityJson(24, "Zway")};
        project.servers = {entityJson(10, "Nesk"), entityJson(11, "Unknown")};
        Built built;
        MessageCapture capture;
        build(built, project);
        FRLEntities &entities = *built.entities;
        // A DALI provider without a DALI manager still marks the project.
        QVERIFY(entities.hasDali());
        // Set by the record alone, since no Mercury manager object is built.
        QVERIFY(entities.hasMercury());
        // Providers 30, 31 and 32 are built. ObrikGroup is passed over silently and EibRelay is
        // reported.
        QCOMPARE(entities.providers().size(), 3);
        QCOMPARE(entities.managers().size(), 1);
        QCOMPARE(entities.provider(31)->owner().data(), entities.manager(21).data());
        // The path runs from the nearest owner outwards: manager 21 first, then its server 10.
        QCOMPARE(entities.provider(31)->ownerPath(), (QVector<int>{21, 10}));
        QVERIFY(!entities.provider(32)->owner());
        QCOMPARE(entities.manager(21)->providers().size(), 1);
        QCOMPARE(entities.server(10)->managers().size(), 1);
        QCOMPARE(capture.count(QtDebugMsg, unknownLine("Unknown provider type:", Bam::ProviderType::EibRelay, 34)), 1);
        QCOMPARE(capture.count(QtDebugMsg, unknownLine("Unknown manager type:", Bam::ManagerType::Zway, 24)), 1);
        QCOMPARE(capture.count(QtDebugMsg, unknownLine("Unknown server type:", Bam::ServerType::Unknown, 11)), 1);
        // Silent kinds: nothing but the five lines above and the lookups.
        QCOMPARE(capture.count(QtDebugMsg), 3);
        QVERIFY(!entities.server(12));
        // The project has a record 22, but it is a Mercury manager and was not built, so the
        // lookup fails just as for an unknown id.
        QVERIFY(!entities.manager(22));
        QCOMPARE(capture.count(QtDebugMsg, "Server not found: 12"), 1);
        QCOMPARE(capture.count(QtDebugMsg, "Manager not found: 22"), 1);
        QVERIFY(!entities.subginery(1));
        QCOMPARE(capture.count(QtDebugMsg, "Subginery not found: 1"), 1);
    }

    // A Mercury manager alone sets its flag, builds no object and logs nothing, so it is not
    // treated as an unknown kind.
    void mercuryOnly()
    {
        ProjectJson project;
        project.managers = {entityJson(22, "Mercury")};
        Built built;
        MessageCapture capture;
        build(built, project);
        QVERIFY(built.entities->hasMercury());
        QVERIFY(built.entities->managers().isEmpty());
        QCOMPARE(capture.count(QtDebugMsg), 0);
    }

    // The DALI flag follows the kind rule: a DALI project whose classes
    // have no creator yet still shows its lighting side bar and DALI pages.
    void daliWithoutDaliCreators_data()
    {
        // An empty provider or manager name means that the project gets no record of that sort.
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("manager");
        QTest::addColumn<bool>("dali");
        QTest::newRow("DALI dimmer, no manager") << "DaliDimmer" << "" << true;
        // A KNX manager next to a DALI provider does not switch the flag off; one DALI kind on
        // either side is enough.
        QTest::newRow("Ostrel presence sensor, KNX manager") << "OstrelDaliPresenceSensor" << "Knx" << true;
        QTest::newRow("Vantoro manager alone") << "" << "Vantoro" << true;
        QTest::newRow("KNX only") << "KnxDimmer" << "Knx" << false;
    }
    void daliWithoutDaliCreators()
    {
        QFETCH(QString, provider);
        QFETCH(QString, manager);
        QFETCH(bool, dali);
        ProjectJson project;
        if (!provider.isEmpty())
            project.providers = {entityJson(30, provider)};
        if (!manager.isEmpty())
            project.managers = {entityJson(20, manager)};
        Built built;
        MessageCapture capture;
        // With an empty table of creators nothing can be built, so the flag has to come from the
        // kinds in the records and not from the objects.
        build(built, project, EntityCreators());
        QCOMPARE(built.entities->hasDali(), dali);
        QVERIFY(built.entities->providers().isEmpty());
        QVERIFY(built.entities->managers().isEmpty());
        // Still reported as kinds without a class.
        QCOMPARE(capture.count(QtDebugMsg), int(!provider.isEmpty()) + int(!manager.isEmpty()));
    }

    void exchangeManagers_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("className");
        QTest::newRow("demo") << 0 << "EwsDemoObject";
        QTest::newRow("mqtt") << 1 << "EwsHostObject";
        QTest::newRow("server") << 2 << "EwsHostObject";
    }

    // The options decide which class an Ews manager gets: source 0 gives the demo class, the
    // others the host class. The schedulers are then started and stopped through the factory.
    void exchangeManagers()
    {
        QFETCH(int, source);
        QFETCH(QString, className);
        EntityOptions::setProvider([=] {
            EntityOptions options;
            options.projectSrc = source;
            return options;
        });
        ProjectJson project;
        project.managers = {entityJson(20, "Ews"), entityJson(21, "Knx")};
        Built built;
        build(built, project);
        QCOMPARE(classOf(built.entities->manager(20).data()), className);
        built.entities->startEventsSchedulers();
        // Started twice on purpose. The factory passes each call on without remembering that it
        // has already started, so the counter reaches 2 while stops is 1.
        built.entities->startEventsSchedulers();
        built.entities->stopEventsSchedulers();
        const auto *ews = dynamic_cast<TestManagerKind *>(built.entities->manager(20).data());
        const auto *knx = dynamic_cast<TestManagerKind *>(built.entities->manager(21).data());
        QCOMPARE(ews->starts, 2);
        QCOMPARE(ews->stops, 1);
        // The schedulers concern the Ews manager; the KNX manager in the same project is not
        // called.
        QCOMPARE(knx->starts, 0);
    }

    // Replaces the two mediator creators with recording ones, to see for which objects the factory
    // calls them and which arguments it passes on.
    void mediators()
    {
        ProjectJson project;
        project.managers = {entityJson(20, "Dali"), entityJson(21, "Knx"), entityJson(22, "OstrelDali")};
        project.servers = {entityJson(10, "Nesk"), entityJson(11, "Tolvex")};
        EntityCreators creators = allTestCreators();
        // One entry per creator call: the id of the server or manager and the flag received with
        // it.
        QVector<QPair<int, bool>> made;
        Zenkot::Scan scan;
        creators.neskMediator = [&](const QSharedPointer<ServerObject> &server, bool now) {
            made.append({server->id(), now});
            return QSharedPointer<QObject>(new QObject);
        };
        // The mediator is made only if the scan is the very object passed to createDaliMediators;
        // any other pointer gives an empty result. The parameter hides the manager member of the
        // test class.
        creators.daliMediator = [&](const QSharedPointer<ManagerObject> &manager, bool now, Zenkot::Scan *given) {
            made.append({manager->id(), now});
            return given == &scan ? QSharedPointer<QObject>(new QObject) : QSharedPointer<QObject>();
        };
        Built built;
        build(built, project, creators);
        built.entities->createNeskMediators(true);
        built.entities->createDaliMediators(false, &scan);
        // Server 10 comes first because its call comes first. Of the managers, both DALI kinds are
        // served in project order, while Tolvex server 11 and KNX manager 21 get no mediator. The
        // two flags differ, so each is seen to come from its own call.
        QCOMPARE(made, (QVector<QPair<int, bool>>{{10, true}, {20, false}, {22, false}}));
        QCOMPARE(built.entities->neskMediators().size(), 1);
        QCOMPARE(built.entities->daliMediators().size(), 2);
        QVERIFY(built.entities->hasDali());
    }

    // Each alarm in the attributes of an indicator becomes a row of the alarms map, here "Fire"
    // and "Leak", and the row points back to the indicator it came from.
    void indicatorsReachTheAlarmsMap()
    {
        ProjectJson project;
        QJsonObject attributes{{"alarms", QJsonArray{QJsonObject{{"name", "Fire"}}, QJsonObject{{"name", "Leak"}}}}};
        project.engineries = {enginery(1, "Indicator", {{"attributes", attributes}})};
        Built built;
        build(built, project);
        QCOMPARE(built.entities->alarmsMap()->rows().size(), 2);
        QCOMPARE(built.entities->alarmsMap()->rows().first()->entity(), built.entities->findEnginery(1));
    }

    // Teardown: every user count goes to 0 before the objects go, so no
    // registration is left; an object still held elsewhere survives.
    void teardownReleasesEverything()
    {
        ProjectJson project;
        project.engineries = {enginery(1, "Fan"), enginery(2, "HeatedFloor")};
        Built built;
        build(built, project);
        // This shared pointer keeps enginery 2 alive beyond the factory, while the QPointer below
        // only watches enginery 1 and turns null when that object is deleted.
        const QSharedPointer<EngineryObject> held = built.entities->enginery(2);
        const QPointer<QObject> gone = built.entities->findEnginery(1);
        // A built enginery already counts one user, unlike a subginery, which starts at 0 until
        // its location takes it.
        QCOMPARE(held->useCount(), 1);
        built.entities->history()->subscribe();
        // Shows that the subscription did register a reader. Without this check the last line of
        // the test would also pass if nothing had ever been registered.
        QVERIFY(manager.variableManager()->reader({7, Zenkot::ClassId::History_Current}));
        // Drops the only reference to the factory, so its destructor runs here and the checks
        // below see the state after teardown.
        built.entities.reset();
        QVERIFY(!gone);
        // A QObject deletes its children when it is destroyed, so the factory has to release its
        // objects from itself first, or the held one would be deleted under its shared pointer.
        QVERIFY(!held->parent());
        QCOMPARE(held->useCount(), 0);
        QVERIFY(!manager.variableManager()->reader({7, Zenkot::ClassId::History_Current}));
    }

    // Makes one row for each key of the five enumerations and checks the list against them on the
    // way, so a kind added to an enumeration without an entry in kindStates fails here.
    void kindsAreComplete_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("state");
        const auto table = kindStateTable();
        // The checks inside return from the lambda, not from the function: a failure ends the rows
        // of that section, and the next sections still follow.
        const auto addRows = [&](const QString &section, const QMetaEnum &meta) {
            const QMap<QString, QString> states = table.value(section);
            // The equal count together with the search for each key below makes the two sets
            // identical, so an entry for a kind that no longer exists is noticed too.
            QCOMPARE(states.size(), meta.keyCount());
            for (int i = 0; i < meta.keyCount(); ++i) {
                const QString key = QString::fromLatin1(meta.key(i));
                QVERIFY2(states.contains(key), qPrintable(section + ' ' + key + " is not listed"));
                QTest::addRow("%s %s", qPrintable(section), qPrintable(key)) << section << key << states.value(key);
            }
        };
        addRows("ServerType", QMetaEnum::fromType<Bam::ServerType::Enum>());
        addRows("ManagerType", QMetaEnum::fromType<Bam::ManagerType::Enum>());
        addRows("ProviderType", QMetaEnum::fromType<Bam::ProviderType::Enum>());
        addRows("EngineryType", QMetaEnum::fromType<Bam::EngineryType::Enum>());
        addRows("SubgineryType", QMetaEnum::fromType<Bam::SubgineryType::Enum>());
    }

    // One record of the kind, built with the process-wide table.
    void kindsAreComplete()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, state);
        ProjectJson project;
        // The same bare record serves all five sections; just the list it is put in differs.
        QJsonObject record = entityJson(5, key);
        QJsonArray *list = section == "ServerType"      ? &project.servers
                           : section == "ManagerType"   ? &project.managers
                           : section == "ProviderType"  ? &project.providers
                           : section == "EngineryType" ? &project.engineries
                                                        : &project.subgineries;
        list->append(record);
        // The global table is used here instead of the test creators, so the states describe what
        // is really registered in this process.
        const EntityCreators creators = EntityCreators::global();
        Built built;
        MessageCapture capture;
        build(built, project, creators);
        // Adds up all five lists, so an object that appeared in the wrong one or came in twice
        // would be noticed as well.
        const int objects = built.entities->servers().size() + built.entities->managers().size()
                            + built.entities->providers().size() + built.entities->engineries().size()
                            + built.entities->subgineries().size();
        // Only lines about unknown kinds are counted, since a registered kind may log something
        // else, such as a door phone built without attributes. A silent kind is held to the
        // stricter rule of no debug line at all.
        const int unknown = capture.countContaining(QtDebugMsg, "Unknown ");
        if (state == "registered") {
            QCOMPARE(objects, 1);
            QCOMPARE(unknown, 0);
        } else if (state == "silent") {
            QCOMPARE(objects, 0);
            QCOMPARE(capture.count(QtDebugMsg), 0);
        } else {
            QCOMPARE(objects, 0);
            QCOMPARE(unknown, 1);
            // A pending kind names a class still without creator; a kind
            // without object names none.
            QString className;
            // Default options, the same as the provider set by init returns, so the rules asked
            // here choose the class the factory would choose.
            const EntityOptions options;
            if (section == "ServerType")
                className = serverRule(Bam::ServerType::Enum(QMetaEnum::fromType<Bam::ServerType::Enum>().keyToValue(qPrintable(key)))).className;
            else if (section == "ManagerType")
                className = managerRule(Bam::ManagerType::Enum(QMetaEnum::fromType<Bam::ManagerType::Enum>().keyToValue(qPrintable(key))), options).className;
            else if (section == "ProviderType")
                className = providerRule(Bam::ProviderType::Enum(QMetaEnum::fromType<Bam::ProviderType::Enum>().keyToValue(qPrintable(key)))).className;
            else if (section == "EngineryType")
                className = engineryRule(Bam::EngineryType::Enum(QMetaEnum::fromType<Bam::EngineryType::Enum>().keyToValue(qPrintable(key))), options).className;
            else
                className = subgineryRule(Bam::SubgineryType::Enum(QMetaEnum::fromType<Bam::SubgineryType::Enum>().keyToValue(qPrintable(key)))).className;
            // Tells the two unbuilt states apart: "none" requires an empty class name, "pending"
            // requires a name. In both cases the table must have no creator for it, so a kind that
            // gains one has to be listed as registered.
            QCOMPARE(className.isEmpty(), state == "none");
            QVERIFY(!creators.has(className));
        }
    }

    // The live model of a fixture archive packed by the kpz tool, printed.
    void liveModelOfAnArchive()
    {
        // The directory and the packed archive in it are removed when the test ends.
        QTemporaryDir dir;
        const QString archive = dir.filePath("live.kpz");
        QVERIFY(runTool(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/livemodel"), archive}));
        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QEventLoop loop;
        const Synchronizer::FirmwarePartFlags parts = Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                                      | Synchronizer::FirmwareParts::Hardware
                                                      | Synchronizer::FirmwareParts::Other;
        // The loader is given the addresses of the event loop and of the archive bytes, so both
        // are declared before it and outlive it.
        Synchronizer::KpzDataLoader loader(&loop, &bytes, parts, false);
        QVERIFY(loader.readArchive());
        QSharedDataPointer<Bam::Root> root = loader.root();
        const Bam::ProjectIndex index(root, QString());

        EntityCreators creators = allTestCreators();
        // Makes a control for scenarios and returns null for other engineries. The name of the
        // enginery goes into the object name, which tells the controls apart.
        creators.statusControls.append([](EngineryShell *enginery) -> QObject * {
            if (classOf(enginery) != QLatin1String("ScenarioObject"))
                return nullptr;
            auto *control = new QObject;
            control->setObjectName("ScenarioStatusControl:" + enginery->name());
            return control;
        });
        // Starts after the archive has been read, so messages from the loader stay out of the
        // golden text, while those from the build and the locations go in.
        MessageCapture capture;
        const auto entities = QSharedPointer<FRLEntities>::create(&manager, &events, &alarms, root->projectId(), creators);
        Project project(nullptr, *root);
        // The project subscribes before the entities are built here, whereas qmlReadsTheModel
        // subscribes to a factory that is already built.
        project.subscribePresets(entities);
        // The entities come before buildLocations, and so do the home and user locations set
        // below. Keep this order, since the golden text records its result.
        entities->build(*root, index);
        project.setHomeLocId(root->userHomeLocationId(1));
        project.setUserLocId(root->userRootLocationId(1));
        project.buildLocations(*root, index);
        // The captured messages follow the printed model, so the golden file fixes the log as well
        // as the objects.
        const QString text = printModel(*entities, project) + "log\n" + capture.texts(QtDebugMsg).join('\n') + '\n';

        const QString goldenPath = QStringLiteral(FIXTURE_DIR "/livemodel.golden");
        // With this variable set the golden file is overwritten and then read back, so the
        // comparison compares the text with itself. Such a run checks nothing, and the change in
        // the golden file has to be read by hand.
        if (qEnvironmentVariableIsSet("PAVIK_UPDATE_GOLDEN")) {
            // Lives only inside this block, so the file is flushed and closed before it is opened
            // again for reading.
            QFile golden(goldenPath);
            QVERIFY(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(text.toUtf8());
        }
        QFile golden(goldenPath);
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Compared line by line, so that a failure names the first differing line instead of
        // printing two long texts.
        QCOMPARE(text.split('\n'), QString::fromUtf8(golden.readAll()).split('\n'));
    }

    void qmlReadsTheModel()
    {
        // Has to run before the component is created, because the snippet reads lists of entity
        // pointers and the type names are looked up at the end of the test.
        registerEntityQmlTypes();
        ProjectJson project;
        project.engineries = {enginery(1, "Fan"), enginery(2, "HeatedFloor")};
        project.locations = {hallLocation()};
        Built built;
        build(built, project);
        // Declared before the engine, so it is destroyed after it; the context property is a plain
        // pointer and does not keep the project alive.
        Project live(nullptr, *built.root);
        live.subscribePresets(built.entities);
        // Makes the hall the root location of the user, before the locations are built from it.
        live.setUserLocId(1);
        live.buildLocations(*built.root, *built.index);

        QQmlEngine engine;
        engine.rootContext()->setContextProperty("project", &live);
        QQmlComponent component(&engine);
        component.setData(modelSnippet, QUrl());
        // Created last and so deleted first, while the engine and the component it came from still
        // exist.
        QScopedPointer<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        // The records were given no names, so the helper's default shows up: E followed by the id.
        QCOMPARE(object->property("ids").toStringList(), (QStringList{"1:E1", "2:E2"}));
        // Both children come from the transitions of model 100, and the string below shows that
        // their order is kept.
        QCOMPARE(object->property("count").toInt(), 2);
        QCOMPARE(object->property("children").toString(), QStringLiteral("2,3"));
        QCOMPARE(object->property("dali").toBool(), false);
        // QMetaType::type looks a type up by its name and gives 0 for an unknown one. The fully
        // qualified spelling must therefore be registered as well, and lead to the same id as the
        // C++ type.
        QCOMPARE(QMetaType::type("std::vector<Quor::Ferlo::Logic::Entities::EngineryObject*>"),
                 qMetaTypeId<std::vector<EngineryObject *>>());
        QCOMPARE(QMetaType::type("std::vector<Quor::Ferlo::Logic::Entities::SubgineryObject*>"),
                 qMetaTypeId<std::vector<SubgineryObject *>>());
    }
};

#include "support/testmain.h"
// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
PAVIK_TEST_MAIN(TestModel)
#include "tst_model.moc"
