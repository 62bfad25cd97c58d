// The status-bar controls over live models without a window: the demo
// mode's shows with stand-in lights and alarm sensors and a fixed random
// source, the scenario, portal and dashboard buttons a location lists, the
// renderer controls' creators, and the network-save tool against an HTTP
// stub on 127.0.0.1.
#include "logic/entities/media/mediatesting.h"
#include "logic/entities/modeltesting.h"

#include "bam/projectindex.h"
#include "engine/controls/status/demomodecontrol.h"
#include "engine/controls/status/netsavecontrol.h"
#include "engine/controls/status/operreportcontrol.h"
#include "engine/controls/status/statusbarcontrols.h"
#include "engine/controls/status/statusregistry.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/rootuicontrol.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/lighting/lightingobject.h"
#include "logic/entities/media/scenarioobject.h"
#include "logic/entities/project.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include "support/httpstub.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace ModelTesting;
using Quor::Ferlo::Engine::RootUIControl;
using TestSupport::MessageCapture;
using Quor::Ferlo::Engine::StatusControl;
using Quor::Ferlo::Engine::Controls::DemoModeControl;
using Quor::Ferlo::Engine::Controls::NetSaveControl;
using Quor::Ferlo::Engine::Controls::OperReportControl;
using Quor::Ferlo::Engine::Controls::ScenarioStatusControl;

namespace {

// A lamp that answers its commands at once.
class FakeLight : public TestEnginery, public ILightingObject
{
public:
    using TestEnginery::TestEnginery;
    // Flips the state whatever the argument is, and leaves the toggles counter alone, so a test
    // that reads toggles sees just the turnOn and turnOff commands.
    void switchOn(bool) override { on = !on; }
    void turnOn(bool) override
    {
        on = true;
        // Counts commands, not changes of state: turning on a lamp that is already on still adds
        // one. The lighting tests rely on this to tell a tick that commanded a lamp from one that
        // moved to another location.
        ++toggles;
    }
    void turnOff(bool) override
    {
        on = false;
        ++toggles;
    }
    bool isOn() const override { return on; }
    bool isOff() const override { return !on; }
    // No test here looks at power; the interface merely has to be complete for the class to be
    // instantiated.
    uint nominalPower() const override { return 0; }

    bool on = false;
    // The number of turnOn and turnOff calls taken since the lamp was made.
    int toggles = 0;
};

// An alarm sensor whose demo alarm shows at once; intruder sensors start disarmed.
class FakeSensor : public TestEnginery, public IAlertObjectWDemo
{
public:
    // The name is the entity class name that fakeCreators() looked up for the record's type, not
    // the title of the record, so the prefix test sorts sensors by kind. Sensor 21 starts with
    // allowed false, sensors 20 and 22 with true.
    FakeSensor(const QString &name, const Bam::Enginery *record, const Providers &providers,
               Synchronizer::IKiroManager *session)
        : TestEnginery(name, record, providers, session)
        , allowed(!name.startsWith(QLatin1String("Intruder")))
    {
    }
    // Follows demoAlarm() at once, so a sensor raised on one tick is already alarmed when the next
    // tick looks for candidates.
    bool isAlarmed() const override { return alarmed; }
    bool isDemoAllowed() const override { return allowed; }
    void demoAlarm(bool on) override
    {
        alarmed = on;
        // Keeps the argument of each call in order, which lets a test tell a sensor that was
        // raised and lowered again (true, false) from one that was never touched (empty), although
        // both end up not alarmed.
        calls << on;
    }
    // The handler is dropped, so the sensor itself reports nothing to an alert controller. What
    // the recording controller holds in the demo tests comes from another caller, such as the
    // control under test.
    void setAlertHandler(Logic::IAlertController *) override {}

    bool alarmed = false;
    // Set by the constructor and writable from a test, which can arm an intruder sensor in the
    // middle of a show.
    bool allowed;
    QVector<bool> calls;
};

// Entity creators are keyed by class name, while the test data speaks of enginery types. This goes
// from one to the other through the rule for the type under default EntityOptions. The argument
// has to be spelled exactly as the key in the enum.
QString classFor(const char *type)
{
    bool ok = false;
    const auto value = QMetaEnum::fromType<Bam::EngineryType::Enum>().keyToValue(type, &ok);
    return engineryRule(Bam::EngineryType::Enum(value), EntityOptions()).className;
}

// One control of a model, pointing at an enginery by id. The same id may be placed several times,
// as lamp 11 is in both models of the office.
QJsonObject placement(int id, bool clickable = true)
{
    return QJsonObject{{"engineryID", id}, {"clickable", clickable}};
}

// The path runs from the root down to the location itself, both included: {1} for the root, {1, 2}
// for the office below it. The name is derived from the id, so location 2 is "L2", and the key is
// a fresh UUID on each call.
QJsonObject locationJson(int id, const QVector<int> &path, const QJsonArray &models, const QJsonArray &statusBar = {})
{
    QJsonArray navigations;
    for (int step : path)
        navigations.append(step);
    QJsonObject result{{"id", id}, {"key", QUuid::createUuid().toString()}, {"name", QStringLiteral("L%1").arg(id)},
                       {"navigations", navigations}, {"models", models}};
    // The member is left out when there is nothing to list, so most test locations have no
    // "statusBar" at all rather than an empty one.
    if (!statusBar.isEmpty())
        result.insert("statusBar", statusBar);
    return result;
}

// The children become transitions to a lower level (sameLevel false), in the order given. That
// order matters to the lighting show, whose second draw picks a child by its position.
QJsonObject modelJson(int id, const QVector<int> &children, const QJsonArray &controls)
{
    QJsonArray transitions;
    for (int child : children)
        transitions.append(QJsonObject{{"locationID", child}, {"sameLevel", false}});
    return {{"id", id}, {"transitions", transitions}, {"controls", controls}};
}

// A live project over a recording session.
struct LiveProject
{
    // The root has to be initialised before the index, which is made from it; the order of the
    // member declarations guarantees that.
    LiveProject(const ProjectJson &json, const EntityCreators &creators)
        : root(json.root())
        , index(root, QString())
    {
        // The entities are built first, because the project subscribes its presets to them. The
        // locations come last, once the project has both the entities and the user's location.
        entities.reset(new FRLEntities(&manager, &events, &alarms, json.id, creators));
        entities->build(*root, index);
        project.reset(new Project(nullptr, *root));
        project->subscribePresets(entities);
        project->setUserLocId(json.rootLocation);
        project->buildLocations(*root, index);
    }
    // The project goes before the entities it was subscribed to. The manager and the two alert
    // recorders, to which the entities were given plain pointers, are declared above them and so
    // outlive both.
    ~LiveProject()
    {
        project.reset();
        entities.reset();
    }

    // Finds an entity by id and casts it to the wanted class or interface. The result is null when
    // the entity is of another type, so a test that uses it directly has to name an id whose
    // creator makes that class. The pointer is borrowed and lives as long as this LiveProject.
    template<typename T>
    T *object(int id) const
    {
        return dynamic_cast<T *>(entities->enginery(id).data());
    }

    // Records the calls made on it as an alert controller. The entities get it, and demoControl()
    // hands the same object to the control, so events.calls shows whether the control cleared the
    // alerts.
    MediaTesting::RecordingAlerts events;
    MediaTesting::RecordingAlerts alarms;
    // Declared before the entities because they keep its address; moving it below them would
    // destroy it first.
    RecordingManager manager;
    QSharedDataPointer<Bam::Root> root;
    Bam::ProjectIndex index;
    QSharedPointer<FRLEntities> entities;
    std::unique_ptr<Project> project;
};

// The demo building of the tests: a root (1) with an office (2) and a store
// (3). Lamps 10 (root), 11 (office, placed in both of its models) and 12
// (office, not clickable); fire sensors 20 (office, in both models) and 22
// (store), intruder sensor 21 (office, disarmed).
ProjectJson demoBuilding()
{
    ProjectJson json;
    json.engineries = {enginery(10, "DimmingLight"), enginery(11, "DimmingLight"), enginery(12, "DimmingLight"),
                       enginery(20, "FireSensor"),   enginery(21, "IntruderSensor"), enginery(22, "FireSensor")};
    // The order of locations, models and placements is part of the tests. Alarm candidates are
    // expected as 20, 22, the first clickable lamp of the office has to be 11, and the root's
    // children {2, 3} make location 3 the second child.
    json.locations = {
        locationJson(1, {1}, {modelJson(100, {2, 3}, {placement(10)})}),
        locationJson(2, {1, 2},
                     {modelJson(101, {}, {placement(11), placement(12, false), placement(20), placement(21)}),
                      modelJson(102, {}, {placement(11), placement(20)})}),
        locationJson(3, {1, 3}, {modelJson(103, {}, {placement(22)})}),
    };
    return json;
}

EntityCreators fakeCreators()
{
    EntityCreators creators = allTestCreators();
    for (const char *type : {"DimmingLight"}) {
        const QString name = classFor(type);
        // The name is captured by value, since the loop variable is gone by the time an entity is
        // created. It also becomes the name of the object, from which FakeSensor takes its arming.
        creators.engineries.insert(name, [name](const Bam::Enginery *record, ProviderList &providers,
                                                Synchronizer::IKiroManager *session) -> EngineryObject * {
            return new FakeLight(name, record, providers, session);
        });
    }
    for (const char *type : {"FireSensor", "IntruderSensor", "LeakageSensor"}) {
        const QString name = classFor(type);
        creators.engineries.insert(name, [name](const Bam::Enginery *record, ProviderList &providers,
                                                Synchronizer::IKiroManager *session) -> EngineryObject * {
            return new FakeSensor(name, record, providers, session);
        });
    }
    return creators;
}

} // namespace

// Each test gets a new environment, options, session and root control from init(), and sets up its
// own project, mostly through demoControl(). The controls under test are locals of the test
// functions, so they are destroyed before cleanup() takes away the project they look at.
class TestStatusControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::TempEnvironment> environment;
    std::unique_ptr<System::CoreOptions> options;
    std::unique_ptr<System::SessionSettings> session;
    std::unique_ptr<RootUIControl> rootUI;
    std::unique_ptr<LiveProject> live;
    // The random numbers still to be handed out, front first. An empty list means an endless row
    // of zeros: the first candidate where an index is drawn, and an even number where the show
    // decides whether to move.
    QList<int> draws;

    // The demo building shown at location, and a control over it drawing
    // from `draws` (0 once they run out).
    std::unique_ptr<DemoModeControl> demoControl(int location = 1, const ProjectJson &json = demoBuilding())
    {
        // The root control and the new control both refer to this project without owning it, so it
        // is kept in the fixture. A second call in one test would destroy the first project while
        // the root control still shows it.
        live = std::make_unique<LiveProject>(json, fakeCreators());
        rootUI->setProject(live->project.get(), location);
        auto control = std::make_unique<DemoModeControl>();
        control->setRandomSource([this] { return draws.isEmpty() ? 0 : draws.takeFirst(); });
        // The same recorder the entities use for events, so live->events.calls tells a test what
        // the control did with the alerts.
        control->setAlertController(&live->events);
        return control;
    }

private slots:
    void init()
    {
        // The temporary environment comes first, so that the options and session objects are
        // created inside it and not over the user's own settings.
        environment = std::make_unique<TestSupport::TempEnvironment>();
        options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        // The demo source and the 3D scene are conditions for the shows. They are the starting
        // point here, and single tests switch one of them off to see the show refuse.
        options->setProjectSrc(System::ProjectSrc::Demo);
        options->setStart3D(true);
        session = std::make_unique<System::SessionSettings>();
        rootUI = std::make_unique<RootUIControl>();
        draws.clear();
    }

    void cleanup()
    {
        // The root control holds a bare pointer to the project, so it has to let go before the
        // project is destroyed on the next line. QtTest calls this after a failed test too, when a
        // project may still be shown.
        if (rootUI)
            rootUI->setProject(nullptr, -1);
        // From here on the objects go in the reverse of the order in which init() and the tests
        // made them, the environment last.
        live.reset();
        rootUI.reset();
        session.reset();
        options.reset();
        environment.reset();
    }

    void demoReadiness_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<bool>("clickable");
        QTest::addColumn<bool>("ready");
        // Two conditions are checked one at a time: the first row meets both, the second keeps the
        // demo source but has nothing to click, and the third has clickable objects with the wrong
        // source.
        QTest::newRow("demo") << int(System::ProjectSrc::Demo) << true << true;
        QTest::newRow("demo, nothing clickable") << int(System::ProjectSrc::Demo) << false << false;
        QTest::newRow("broker") << int(System::ProjectSrc::MQTT) << true << false;
    }

    // Readiness takes both a demo project source and a clickable object. In the full building the
    // office lists two lights: lamp 11 from each of its two models, while lamp 12 is left out as
    // not clickable and the sensors are not lights.
    void demoReadiness()
    {
        QFETCH(int, source);
        QFETCH(bool, clickable);
        QFETCH(bool, ready);
        // Set before the control is made, so it meets the source from its first look at the
        // project.
        options->setProjectSrc(System::ProjectSrc::Enum(source));
        ProjectJson json = demoBuilding();
        if (!clickable) {
            json.locations = {locationJson(1, {1}, {modelJson(100, {}, {placement(10, false), placement(20, false)})})};
        }
        auto control = demoControl(1, json);
        QCOMPARE(control->readyToDemo(), ready);
        QCOMPARE(control->logo(), QStringLiteral("image://ferlo/Classic/Images/demo_mode.svg"));
        // Every placement counts: the lamp placed twice is listed twice.
        if (clickable)
            QCOMPARE(control->lightsAt(2).size(), 2);
        // The button shows through QML by type name.
        QCOMPARE(QString(control->metaObject()->classInfo(control->metaObject()->indexOfClassInfo("QML.Element")).value()),
                 QStringLiteral("DemoModeControl"));
    }

    // The first tap starts the alarm show and the second ends it, lowering the sensors it raised
    // and clearing the alerts. Both taps announce the new mode. The timer slot is called directly,
    // and as the test never enters the event loop, no tick comes on its own.
    void demoTwoTaps()
    {
        auto control = demoControl();
        QSignalSpy messages(rootUI.get(), &RootUIControl::showMessage);
        control->clicked();
        QVERIFY(control->active());
        QVERIFY(control->alarmShowRunning());
        QCOMPARE(messages.last().at(0).toString(), Engine::Langpack::textOf("applicationModeDemo"));
        QCOMPARE(messages.last().at(1).value<QColor>(), QColor(Qt::white));

        // No draws are queued, so the source gives 0 and the first candidate in location order,
        // sensor 20, is raised.
        control->onAlarmDemoTimer();
        auto *raised = live->object<FakeSensor>(20);
        QVERIFY(raised->alarmed);
        control->clicked();
        QVERIFY(!control->active());
        QVERIFY(!control->alarmShowRunning());
        // The same sensor was raised by the tick and lowered by the tap that ended the show.
        // Compare projectChangeStopsShowsKeepsAlarms(), where the show ends without the second
        // call.
        QCOMPARE(raised->calls, (QVector<bool>{true, false}));
        QCOMPARE(live->events.calls, QStringList{"clear"});
        QCOMPARE(messages.last().at(0).toString(), Engine::Langpack::textOf("applicationModeNormal"));
        // closed() leaves the show alone.
        control->clicked();
        control->closed();
        QVERIFY(control->active());

        // While a report runs a tap starts nothing, but still tells.
        control->clicked();
        // The tap before this one ended the show, so the next would normally start it again. With
        // the report mode on it must not.
        session->setOperReportMode(true);
        // Empties the spy, so that the count below covers a single tap.
        messages.clear();
        control->clicked();
        QVERIFY(!control->active());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.last().at(0).toString(), Engine::Langpack::textOf("applicationModeNormal"));
    }

    // Each tick raises one sensor that is allowed and not yet alarmed, picked by a random draw
    // among those left. Running out of candidates does not end the show, since a sensor may become
    // eligible later.
    void alarmTicksRaiseEveryEligibleSensorOnce()
    {
        auto control = demoControl();
        control->clicked();
        auto *office = live->object<FakeSensor>(20);
        auto *intruder = live->object<FakeSensor>(21);
        auto *store = live->object<FakeSensor>(22);
        // Candidates in location order, the doubly placed sensor once: 20, 22.
        draws = {1};
        // With 20 and 22 as candidates, a draw of 1 is the second of them, the store's sensor.
        control->onAlarmDemoTimer();
        QCOMPARE(store->calls, QVector<bool>{true});
        QVERIFY(!office->alarmed);
        // Sensor 20 is now the sole candidate. The same draw of 1 lies past the end of a list of
        // one and has to be brought back to index 0.
        draws = {1};
        control->onAlarmDemoTimer();
        QCOMPARE(office->calls, QVector<bool>{true});
        // Everything eligible is raised: a tick does nothing, the show goes on.
        control->onAlarmDemoTimer();
        QCOMPARE(office->calls.size(), 1);
        QCOMPARE(store->calls.size(), 1);
        QVERIFY(intruder->calls.isEmpty());
        QVERIFY(control->alarmShowRunning());
        // Armed, the intruder sensor joins.
        intruder->allowed = true;
        // Candidates are looked for again on each tick: 20 and 22 are still alarmed and drop out,
        // which leaves 21 as soon as it is allowed.
        control->onAlarmDemoTimer();
        QCOMPARE(intruder->calls, QVector<bool>{true});
    }

    void lightingTicks_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<int>>("thirdTickDraws");
        QTest::addColumn<int>("where");
        QTest::addColumn<int>("thirdTickToggles");
        // Draws on ticks 1 and 2 pick the lamp (index 0); on tick 3 a
        // navigation draw: odd goes to the child the second draw picks.
        QTest::newRow("root: odd draw, into the second child") << 1 << QList<int>{1, 3} << 3 << 0;
        // An even draw means no descent, and the root has no parent to go back to, so the location
        // stays and a single draw is used up. The tick is still spent: no lamp is switched.
        QTest::newRow("root: even draw, stays (no way back)") << 1 << QList<int>{2} << 1 << 0;
        // The office has no children, so the odd draw cannot lead down and the show returns to the
        // root. No second draw is needed to pick a child.
        QTest::newRow("office: leaf, back up") << 2 << QList<int>{1} << 1 << 0;
    }

    // Two ticks switch a lamp and the third is kept for moving through the building. In the first
    // row the draws are 1, which is odd and means go down, then 3, which picks the second of the
    // two children, location 3.
    void lightingTicks()
    {
        QFETCH(int, start);
        QFETCH(QList<int>, thirdTickDraws);
        QFETCH(int, where);
        auto control = demoControl(start);
        control->userAway();
        QVERIFY(control->lightingShowRunning());
        // The queue is empty for these two ticks, so both get index 0: lamp 10 at the root or lamp
        // 11 in the office. Each of them gives the lamp one command.
        control->onLightingDemoTimer();
        control->onLightingDemoTimer();
        const int lamp = start == 1 ? 10 : 11;
        QCOMPARE(live->object<FakeLight>(lamp)->toggles, 2);
        draws = thirdTickDraws;
        control->onLightingDemoTimer();
        QCOMPARE(control->tickCount(), 3);
        QCOMPARE(rootUI->currentLocId(), where);
        // Still 2 after the third tick, which shows that it moved instead of switching a lamp.
        QCOMPARE(live->object<FakeLight>(lamp)->toggles, 2);
        // The expected draws were really taken. Without this check, a row in which the show
        // ignored its numbers and ended at the right place by chance would pass.
        QVERIFY(draws.isEmpty());
    }

    // With neither a child nor a parent there is nowhere to move, so the third tick switches the
    // lamp like the others: six ticks, six commands. This differs from a root with children, where
    // an even draw leaves the third tick without a command.
    void childlessRootOnlyToggles()
    {
        ProjectJson json = demoBuilding();
        json.locations = {locationJson(1, {1}, {modelJson(100, {}, {placement(10)})})};
        auto control = demoControl(1, json);
        for (int tick = 0; tick < 6; ++tick)
            control->onLightingDemoTimer();
        QCOMPARE(live->object<FakeLight>(10)->toggles, 6);
        QCOMPARE(rootUI->currentLocId(), 1);
    }

    // The lighting show belongs to the user's absence and the alarm show to the taps, so the
    // user's return ends the first and leaves the second running.
    void awayAndBack()
    {
        auto control = demoControl();
        control->clicked();
        control->userAway();
        QVERIFY(control->lightingShowRunning());
        control->userBack();
        QVERIFY(!control->lightingShowRunning());
        QVERIFY(control->alarmShowRunning());

        // Without the 3D scene, or during a report, nothing starts.
        options->setStart3D(false);
        control->userAway();
        QVERIFY(!control->lightingShowRunning());
        // The 3D scene is allowed again, so that the report mode is the one thing left to hold the
        // show back.
        options->setStart3D(true);
        session->setOperReportMode(true);
        control->userAway();
        QVERIFY(!control->lightingShowRunning());
    }

    // A new project ends both shows and the active state, but the control neither lowers the
    // sensors it raised nor clears the alerts, as a tap would.
    void projectChangeStopsShowsKeepsAlarms()
    {
        auto control = demoControl();
        control->clicked();
        control->userAway();
        control->onAlarmDemoTimer();
        auto *raised = live->object<FakeSensor>(20);
        QVERIFY(raised->alarmed);
        QSignalSpy ready(control.get(), &DemoModeControl::readyToDemoChanged);
        QObject::connect(rootUI.get(), &RootUIControl::projectChanged, control.get(), &DemoModeControl::updateProject);
        // The same project is set again, which still has to be announced as a change. It keeps the
        // sensors alive, so their state can be checked afterwards.
        rootUI->setProject(live->project.get(), 1);
        QVERIFY(!control->active());
        QVERIFY(!control->alarmShowRunning());
        QVERIFY(!control->lightingShowRunning());
        QVERIFY(raised->alarmed);
        QCOMPARE(raised->calls, QVector<bool>{true});
        QVERIFY(live->events.calls.isEmpty());
        // At least one signal is enough here; how many times readiness is announced during the
        // change is left open.
        QVERIFY(ready.count() >= 1);
        QVERIFY(control->readyToDemo());
    }

    void scenarioIconNames_data()
    {
        QTest::addColumn<uint>("icon");
        QTest::addColumn<QString>("file");
        // The number is padded to at least two digits: 7 gives "07", 12 is unchanged, and 123
        // keeps its three digits instead of being cut.
        QTest::newRow("7") << 7u << "StatusBarIco07.svg";
        QTest::newRow("12") << 12u << "StatusBarIco12.svg";
        QTest::newRow("123") << 123u << "StatusBarIco123.svg";
    }

    void scenarioIconNames()
    {
        QFETCH(uint, icon);
        QFETCH(QString, file);
        QCOMPARE(ScenarioStatusControl::iconFile(icon), file);
        // Pictures are expected in the source tree up to number 13; the row with 123 tests the
        // name alone.
        if (icon <= 13)
            QVERIFY(QFile::exists(QStringLiteral(PAVIK_SOURCE_DIR "/resources/Classic/Images/Status/") + file));
    }

    // Over variables: a tap sends the inverted state, the button follows the answer.
    void scenarioButtonFollowsReports()
    {
        // Turns the Demo entity option off for this test, so the scenario works through variables
        // and its state waits for an answer.
        MediaTesting::OptionsScope scope(EntityOptions::Demo, false);
        RecordingManager client;
        RecordingManager gateway;
        const auto record =
            MediaTesting::engineryRecord(61, "Scenario", "Welcome", {{"title", "Welcome"}, {"icon", 7}});
        ScenarioObject scenario(record.data(), {}, &client);
        // The other end of the same record: the scenario speaks through the client manager and its
        // couple through the gateway manager. Nothing passes between the two until the test
        // delivers it.
        ScenarioCouple couple(record.data(), {}, &gateway);
        ScenarioStatusControl button(&scenario);
        QCOMPARE(button.logo(), QStringLiteral("StatusBarIco07.svg"));
        QCOMPARE(button.label(), QStringLiteral("Welcome"));
        QSignalSpy activeChanged(&button, &StatusControl::activeChanged);

        button.clicked();
        button.clicked();
        // The second tap repeats the first because the state is still off: a tap inverts the last
        // reported state, not the last one asked for.
        QCOMPARE(MediaTesting::postedLines(client), (QStringList{"#0 true", "#0 true"}));
        QVERIFY(!button.active());
        QCOMPARE(activeChanged.count(), 0);

        // The commands go to the couple first. Its answers are then in gateway.posted, and
        // delivering those to the client is what turns the button active, so the two lines cannot
        // be swapped.
        MediaTesting::deliverVariables(gateway, client.posted);
        MediaTesting::deliverVariables(client, gateway.posted);
        QVERIFY(button.active());
        button.closed();
        QVERIFY(button.active());

        // Both records are emptied, so that the next round neither counts nor delivers the first
        // round's lines again.
        client.clear();
        gateway.clear();
        button.clicked();
        // Switching off is not "#0 false": it posts true to the other variable, #1.
        QCOMPARE(MediaTesting::postedLines(client), QStringList{"#1 true"});
        MediaTesting::deliverVariables(gateway, client.posted);
        MediaTesting::deliverVariables(client, gateway.posted);
        QVERIFY(!button.active());
    }

    // The real objects of a scenario, a lamp and a dashboard listed by a
    // location: two buttons, in the list's order.
    void locationButtons()
    {
        MediaTesting::OptionsScope scope(EntityOptions::Demo, false);
        EntityCreators creators = EntityCreators::global();
        // Has to come before the LiveProject, whose constructor builds the locations and with them
        // the buttons that are read below.
        Engine::Controls::registerStatusControls(creators);
        ProjectJson json;
        json.engineries = {enginery(30, "Scenario", {{"attributes", QJsonObject{{"title", "Night"}, {"icon", 3}}}}),
                           enginery(31, "DimmingLight"), enginery(32, "Dashboard"), enginery(33, "Portal")};
        // The list mixes a scenario (30), a lamp (31), an id no enginery has (99) and a dashboard
        // (32). The lamp and the unknown id give no button and leave no gap, so 32 comes second.
        json.locations = {locationJson(1, {1}, {modelJson(100, {}, {})}, {30, 31, 99, 32}),
                          locationJson(2, {1, 2}, {modelJson(101, {}, {})}, {33})};
        LiveProject project(json, creators);
        const std::vector<QObject *> &buttons = project.project->location(1)->engineries();
        QCOMPARE(buttons.size(), size_t(2));
        // The list holds plain QObject pointers, so the class is checked by its meta-object name.
        // QCOMPARE compares the text of two C strings, not their addresses.
        QCOMPARE(buttons.at(0)->metaObject()->className(),
                 Engine::Controls::ScenarioStatusControl::staticMetaObject.className());
        QCOMPARE(buttons.at(0)->property("logo").toString(), QStringLiteral("StatusBarIco03.svg"));
        QCOMPARE(buttons.at(0)->property("label").toString(), QStringLiteral("Night"));
        QCOMPARE(buttons.at(1)->property("logo").toString(), QStringLiteral("Dashboard.svg"));
        const std::vector<QObject *> &portal = project.project->location(2)->engineries();
        QCOMPARE(portal.size(), size_t(1));
        QCOMPARE(portal.at(0)->property("logo").toString(), QStringLiteral("HellGate.svg"));
        // Without a scene to find their markers in, the taps do nothing.
        QMetaObject::invokeMethod(buttons.at(1), "clicked");
        QMetaObject::invokeMethod(portal.at(0), "clicked");
        // This project was never given to the root control, unlike the one from demoControl(), and
        // the taps have not put one there.
        QCOMPARE(rootUI->project(), nullptr);
    }

    // Which placements give pictures: one leaf, one lighting area.
    void operReportSteps_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("clickable");
        QTest::addColumn<int>("steps");
        // Both conditions have to hold for the lighting area to be photographed. When either
        // fails, the walk shrinks to a single step.
        QTest::newRow("shown, clickable") << true << true << 8;
        QTest::newRow("hidden model") << false << true << 1;
        QTest::newRow("not clickable") << true << false << 1;
    }

    void operReportSteps()
    {
        QFETCH(bool, visible);
        QFETCH(bool, clickable);
        QFETCH(int, steps);
        ProjectJson json;
        json.engineries = {enginery(40, "LightingArea"), enginery(41, "DimmingLight")};
        const QJsonObject xyz{{"x", 0}, {"y", 0}, {"z", 0}};
        // The clickable flag varies on the leaf's placement alone. The root also places area 40,
        // always clickable, so the single step of the last row shows that a location with children
        // adds no pictures.
        QJsonObject leaf = locationJson(2, {1, 2}, {modelJson(101, {}, {placement(40, clickable), placement(41)})});
        leaf.insert("arrangements", QJsonArray{QJsonObject{
                                        {"title", "Leaf"}, {"position", xyz}, {"center", xyz},
                                        {"models", QJsonArray{QJsonObject{{"id", 101}, {"visibility", visible}, {"position", xyz}}}}}});
        json.locations = {locationJson(1, {1}, {modelJson(100, {2}, {placement(40)})}), leaf};
        live = std::make_unique<LiveProject>(json, fakeCreators());
        rootUI->setProject(live->project.get(), 1);
        auto *scene = new Engine::Mnemo(rootUI.get());
        // Makes the scene a QObject child of the root control, which deletes it in cleanup(), even
        // when a check below fails and leaves the function early.
        scene->setParent(rootUI.get());

        QTemporaryDir folder;
        OperReportControl control;
        // Neither "deep" nor "reports" exists yet, so the control has to create the whole path.
        control.setFolder(folder.filePath("deep/reports"));
        MessageCapture capture;
        control.clicked();
        QVERIFY(QFileInfo(control.folder()).isDir());
        QVERIFY(session->operReportMode());
        // The tap carries out the first step itself, before the event loop runs, so one is added
        // back: 7 left means a walk of 8.
        QCOMPARE(control.stepsLeft() + 1, steps);
        // The walk went to the leaf; a tap while walking starts over.
        QCOMPARE(rootUI->currentLocId(), 2);
        // Leaves the leaf, so that the second tap has a move to make. The check for location 2
        // after it would otherwise hold without any walk.
        rootUI->setCurrentLocId(1);
        control.clicked();
        // The full number again: the steps the first walk had left are dropped, not added to the
        // new ones.
        QCOMPARE(control.stepsLeft() + 1, steps);
        QCOMPARE(rootUI->currentLocId(), 2);
        // The remaining steps need the event loop, which this wait keeps running. The report mode
        // ends with the last step.
        QTRY_VERIFY_WITH_TIMEOUT(!session->operReportMode(), 15000);
        // Each walk that ran out said so; the first of a longer one was cut short.
        QCOMPARE(capture.texts(QtDebugMsg).count(QStringLiteral("0 actions left")), steps == 1 ? 2 : 1);
    }

    void operReportFolderFailure()
    {
        ProjectJson json;
        json.locations = {locationJson(1, {1}, {modelJson(100, {}, {})})};
        live = std::make_unique<LiveProject>(json, fakeCreators());
        rootUI->setProject(live->project.get(), 1);
        auto *scene = new Engine::Mnemo(rootUI.get());
        scene->setParent(rootUI.get());
        QTemporaryDir folder;
        // A plain file stands where the path needs a directory, so creating "file/reports" fails
        // whatever rights the test runs with. Removing permissions would not stop a privileged
        // user.
        QFile blocker(folder.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        OperReportControl control;
        control.setFolder(folder.filePath("file/reports"));
        MessageCapture capture;
        control.clicked();
        QCOMPARE(capture.countContaining(QtWarningMsg, "cannot create the folder"), 1);
        // Default: "reports" in the application's data folder.
        QCOMPARE(OperReportControl::defaultFolder(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/reports");
    }

    // The panel shows expanded on a tap and hides when it says it closed;
    // without a panel every call does nothing.
    void doorphonePanel()
    {
        // The calls without a panel come first, on the same control that later gets one, so they
        // must leave no state behind.
        Engine::Controls::DoorphoneStControl control;
        control.clicked();
        control.attach();
        control.closed();
        QVERIFY(!control.active());

        QQmlEngine engine;
        QQmlComponent component(&engine);
        // The least a panel has to offer here: a closed() signal, and a state named "expanded". It
        // starts hidden, so its becoming visible can be put down to the tap.
        component.setData("import QtQuick 2.15\nItem { signal closed(); visible: false; "
                          "states: State { name: \"expanded\" } }\n", QUrl());
        // The caller owns what create() returns. Declared after the engine, the item is destroyed
        // before it.
        std::unique_ptr<QObject> made(component.create());
        auto *panel = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(panel, qPrintable(component.errorString()));
        control.setPanel(panel);
        control.attach();
        control.clicked();
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->property("state").toString(), QStringLiteral("expanded"));
        // Invoking a signal by name emits it, as the panel would when the user closes it. The
        // control hides the panel in answer.
        QMetaObject::invokeMethod(panel, "closed");
        QVERIFY(!panel->isVisible());
        control.clicked();
        // The tap before showed the panel again. Once detached, the control no longer listens, so
        // the same signal leaves the panel visible.
        control.detach();
        QMetaObject::invokeMethod(panel, "closed");
        QVERIFY(panel->isVisible());
    }

    void rendererControlsAreRegistered()
    {
        // Nothing is registered in this test: the global set has to hold the audio and video
        // renderer controls already.
        const auto creators = Engine::MnemoControlCreators::global();
        for (auto type : {Bam::EngineryType::AudioRenderer, Bam::EngineryType::VideoRenderer})
            QVERIFY(creators.has(Engine::mnemoControlClass(type, false)));
    }

    // One tap fetches the URL, writes the body to the fixed path in the data folder and then opens
    // the file dialog on it. The dialog is replaced by a list, so the test can wait for the end of
    // the chain.
    void netSaveSucceeds()
    {
        TestSupport::HttpStub stub;
        QVERIFY(stub.start());
        stub.setHandler([](const TestSupport::HttpStub::Request &) {
            TestSupport::HttpStub::Response response;
            response.body = QByteArray(4096, 'x');
            response.contentType = "application/octet-stream";
            return response;
        });
        NetSaveControl control;
        QCOMPARE(control.logo(), QStringLiteral("image://ferlo/Classic/Images/Bam/ScanLoad.svg"));
        control.setUrl(stub.origin() + "/build/last.frl");
        QStringList shown;
        control.setFileDialog([&](const QString &path) { shown << path; });
        const QString path = NetSaveControl::savedFilePath();
        QVERIFY(path.startsWith(environment->dataHome()));
        QVERIFY(path.endsWith("/netSave.frl"));
        // The folder is missing before the tap, so the control has to create it before it can
        // write the file.
        QVERIFY(!QFileInfo::exists(QFileInfo(path).path()));
        MessageCapture capture;
        control.clicked();
        // The dialog comes last, so once it has been asked for, the file has to be complete and
        // readable, as the checks below demand.
        QTRY_COMPARE(shown, QStringList{path});
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray(4096, 'x'));
        QCOMPARE(capture.countContaining(QtDebugMsg, "Download succeeded"), 1);
        QCOMPARE(stub.requests().size(), 1);
        QCOMPARE(stub.requests().first().path, QByteArray("/build/last.frl"));
        QVERIFY(!control.active());
    }

    // One control goes through three failures in turn, and one capture runs through them all, so
    // the message counts add up from stage to stage and a count of 1 also shows that the other
    // stages did not log that line.
    void netSaveFailures()
    {
        NetSaveControl control;
        int dialogs = 0;
        control.setFileDialog([&](const QString &) { ++dialogs; });
        MessageCapture capture;

        // No URL: one line, nothing fetched.
        control.setUrl(QString());
        control.clicked();
        QVERIFY(!control.downloading());
        QCOMPARE(capture.countContaining(QtDebugMsg, "no download URL"), 1);

        // Nobody listens on the port.
        QTcpServer closed;
        // Listening without a port number lets the system choose a free one. Closing the server
        // again leaves a port on which a connection is refused at once, with no fixed number to
        // clash with another program.
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        control.setUrl(QStringLiteral("http://127.0.0.1:%1/file").arg(port));
        control.clicked();
        QTRY_VERIFY(!control.downloading());
        QTRY_COMPARE(capture.countContaining(QtDebugMsg, "failed:"), 1);
        // Still one after two taps: the tap without a URL logged no such line.
        QCOMPARE(capture.countContaining(QtDebugMsg, "Download of"), 1);

        // The data folder cannot be made: a file stands where it should be.
        TestSupport::HttpStub stub;
        QVERIFY(stub.start());
        stub.setHandler([](const TestSupport::HttpStub::Request &) {
            TestSupport::HttpStub::Response response;
            response.body = "data";
            // Holds the answer back long enough for the second tap to arrive while the first
            // download is still running.
            response.delayMs = 600;
            return response;
        });
        const QString folder = QFileInfo(NetSaveControl::savedFilePath()).path();
        // Makes just the parent of the data folder. The folder's own name is then taken by a file,
        // so neither the folder nor netSave.frl inside it can be created.
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        control.setUrl(stub.origin() + "/file");
        control.clicked();
        // A second tap while the first runs starts nothing.
        control.clicked();
        QTRY_COMPARE(capture.countContaining(QtDebugMsg, "Could not open"), 1);
        // The server saw a single request, so the second tap was dropped and not queued. It has to
        // be checked after the wait above, when the first download is over.
        QCOMPARE(stub.requests().size(), 1);
        // Covers the whole test: none of the failed downloads opened the dialog.
        QCOMPARE(dialogs, 0);

        // Without a total there is no percentage.
        const int before = capture.countContaining(QtDebugMsg, "progress");
        // Qt gives -1 as the total when the size of a download is unknown, so there is nothing to
        // divide by.
        control.progressChanged(10, -1);
        QCOMPARE(capture.countContaining(QtDebugMsg, "progress"), before);
        // 10 of 40 bytes is 25 percent.
        control.progressChanged(10, 40);
        QCOMPARE(capture.countContaining(QtDebugMsg, "progress 25"), 1);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestStatusControls)
#include "tst_statuscontrols.moc"
