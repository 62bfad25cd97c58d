// What lies over the scene, on a small project of three locations with the
// real root UI control: the subginery side bars (which are active where,
// swipes scripted through a real window, the QML bar of the resources) and
// the widgets area (test kinds with a tiny QML item: order, rebuilds,
// placement by the layout grid, the viewport).
#include "engine/enginerygroup.h"
#include "engine/ferloui.h"
#include "engine/qmltypes.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "engine/swipehelper.h"
#include "engine/widgetsarea.h"
#include "bam/location.h"
#include "bam/projectindex.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/modeltesting.h"
#include "logic/entities/project.h"
#include "logic/entities/subgineryshell.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Bam::SubgineryType;
using TestSupport::MessageCapture;

namespace {

// One small project is built from JSON for the whole run, and each test creates a bar or a widgets
// area from QML against it. The current location and arrangement of the shared root control drive
// both: bars look up their subginery and areas rebuild their widgets when it changes. Input goes
// through a real window, and results are read from the state objects, the items and the counters
// of the test widgets. Before each test the project is set at the Hall; afterwards the created
// items go first, then the project is taken off the root control.
enum Id : int {
    Hall = 1,   // lighting, climate and handling; two views with widgets
    Annex = 2,  // only generics, whose indicator shows under lighting
    Store = 3,  // only generics, a plain indicator
    Camera = 40,
    Temperature = 41,
    Blind = 42,
    Light = 43,
    LightingIndicator = 44,
    PlainIndicator = 45,
    // No record carries this id. The Hall's second view names it to provoke the report of an
    // enginery that is not found.
    Missing = 99,
};

// A version 5 UUID is a hash of the name, so an id has the same key in every run. Engineries,
// subgineries and locations all draw keys from here, so their ids must not overlap.
QString keyOf(int id)
{
    return QUuid::createUuidV5(QUuid(), QStringLiteral("overlay%1").arg(id)).toString();
}

QJsonObject vector3(double x, double y, double z)
{
    return {{"x", x}, {"y", y}, {"z", z}};
}

// A width or height left at 0 keeps the item's own size. The title is built from the enginery id,
// W40 for the camera, and widgetsInRecordOrder relies on that form.
QJsonObject widget(int enginery, const char *type, const char *anchor, int shiftX, int shiftY, int width = 0, int height = 0)
{
    return {{"title", QStringLiteral("W%1").arg(enginery)}, {"enginery_id", enginery}, {"type", type},
            {"subginery_type", "Handling"}, {"anchor", anchor}, {"shift_x", shiftX}, {"shift_y", shiftY},
            {"width", width}, {"height", height}};
}

// Views differ in title and widgets alone; the camera place is the same for each. The widgets go
// under the singular key "widget".
QJsonObject view(const QString &title, const QJsonArray &widgets)
{
    return {{"title", title}, {"position", vector3(0, -50, 80)}, {"center", vector3(0, 0, 0)},
            {"models", QJsonArray()}, {"widget", widgets}};
}

// The project: documents, index, live model of test kinds, locations.
struct OverlayProject
{
    QSharedDataPointer<Bam::Root> root{new Bam::Root};
    std::unique_ptr<Bam::ProjectIndex> index;
    // Declared before entities and project, so it is destroyed after them; the live model is built
    // on a pointer to it.
    EntityTesting::RecordingManager manager;
    QSharedPointer<Logic::Entities::FRLEntities> entities;
    std::unique_ptr<Logic::Entities::Project> project;

    // The order matters. The sections are read into the root before the index is built over it,
    // the live model is built from both, and the locations come last because they need the live
    // model and the index.
    OverlayProject()
    {
        root->readHeader(QJsonDocument(QJsonObject{
            {"header", QJsonObject{{"version", "QF08"},
                                   {"project", QJsonObject{{"id", 5}, {"name", "Overlay"}, {"title", "Overlay"},
                                                           {"cloudCode", "000000000000"}, {"rootLocationID", Hall},
                                                           {"pin", "1"}}}}}}));
        // Attributes are written only when given. That is the whole difference between the two
        // indicators: the one with subgineryType reports Lighting, the other falls back to
        // Generics, as initTestCase checks.
        const auto enginery = [](int id, const char *type, const QJsonObject &attributes = {}) {
            QJsonObject object{{"id", id}, {"key", keyOf(id)}, {"type", type}, {"name", QStringLiteral("E%1").arg(id)}};
            if (!attributes.isEmpty())
                object.insert("attributes", attributes);
            return object;
        };
        root->readSection(QJsonDocument(QJsonObject{{"engineries",
                                                     QJsonArray{enginery(Camera, "Camera"),
                                                                enginery(Temperature, "TemperatureSensor"),
                                                                enginery(Blind, "Blind"), enginery(Light, "DimmingLight"),
                                                                enginery(LightingIndicator, "Indicator",
                                                                         {{"subgineryType", "Lighting"}}),
                                                                enginery(PlainIndicator, "Indicator")}}}),
                          Bam::EntityType::Enginery);
        // Members are enginery ids, and the location is named by id too, so both must match the
        // records of the other sections.
        const auto subginery = [](int id, const char *type, int location, const QJsonArray &members) {
            return QJsonObject{{"id", id},           {"key", keyOf(id)},          {"type", type},
                               {"name", QStringLiteral("S%1").arg(id)}, {"locationID", location}, {"engineries", members}};
        };
        // Hall has one subginery for each of three kinds. Annex and Store have only Generics,
        // which differ in the indicator they hold. Blind belongs to no subginery, but the project
        // still finds it by id.
        root->readSection(QJsonDocument(QJsonObject{{"subgineries",
                                                     QJsonArray{subginery(300, "Lighting", Hall, {Light}),
                                                                subginery(301, "Climate", Hall, {Temperature}),
                                                                subginery(302, "Handling", Hall, {Camera}),
                                                                subginery(303, "Generics", Annex, {LightingIndicator}),
                                                                subginery(304, "Generics", Store, {PlainIndicator})}}}),
                          Bam::EntityType::Subginery);
        // Three records give two widgets, because the tests register no widget kind for Blind. The
        // order here is the order widgetsInRecordOrder expects.
        const QJsonArray first{widget(Camera, "Camera", "RightDown", 1, 2), widget(Temperature, "TemperatureSensor", "LeftUp", 0, 0, 3, 2),
                               widget(Blind, "Blind", "LeftDown", 0, 0)};
        // The record that cannot be resolved stands first, so the temperature widget after it also
        // shows that the build goes on past a failure.
        const QJsonArray second{widget(Missing, "Camera", "LeftUp", 0, 0), widget(Temperature, "TemperatureSensor", "RightUp", 2, 1)};
        // The path runs from the root location down to the location itself, so Hall's own path is
        // just Hall.
        const auto location = [](int id, const char *name, const QJsonArray &path, const QJsonArray &views) {
            return QJsonObject{{"id", id},       {"key", keyOf(id)}, {"name", name}, {"title", name},
                               {"label", QString::number(id)}, {"navigations", path}, {"arrangements", views}};
        };
        root->readSection(QJsonDocument(QJsonObject{
                              {"locations", QJsonArray{location(Hall, "Hall", {Hall}, {view("One", first), view("Two", second)}),
                                                       location(Annex, "Annex", {Hall, Annex}, {view("Annex", {})}),
                                                       location(Store, "Store", {Hall, Store}, {view("Store", {})})}}}),
                          Bam::EntityType::Location);
        index = std::make_unique<Bam::ProjectIndex>(root, QString());
        entities.reset(new Logic::Entities::FRLEntities(&manager, nullptr, nullptr, 5, ModelTesting::allTestCreators()));
        entities->build(*root, *index);
        project = std::make_unique<Logic::Entities::Project>(nullptr, *root);
        // Set before the locations are built.
        project->setUserLocId(Hall);
        // The locations take their subgineries from the live model.
        project->subscribePresets(entities);
        project->buildLocations(*root, *index);
    }

    // The project goes before the live model it subscribed to, and the variables are cleared once
    // both are gone. The lock is local to this body, so the mutex is released before the manager
    // that owns it is destroyed.
    ~OverlayProject()
    {
        project.reset();
        entities.reset();
        QMutexLocker lock(manager.variableManager()->mutex());
        manager.variableManager()->clear();
    }
};

// A widget kind of the tests: the tiny item, a group, and what happened.
class TestWidget : public Widget
{
    Q_OBJECT

public:
    // The group and the URL must be set before createItem, which loads the component. Both come
    // from the test, so one class can stand for several kinds and for the broken component.
    TestWidget(const Bam::Widget &record, int group, const QString &url)
        : Widget(record)
    {
        setGroup(group);
        setUrl(QUrl(url));
        ++s_made;
    }
    // Counts watched items that still have a parent item when a new one is about to be made.
    // Deleted items do not count, since their QPointer has become null.
    QQuickItem *createItem(QQuickItem *parent) override
    {
        // The items a test watches (of an earlier rebuild) are off the page by now.
        for (const QPointer<QQuickItem> &old : s_watched) {
            if (old && old->parentItem())
                ++s_overlaps;
        }
        return Widget::createItem(parent);
    }
    void release() override
    {
        ++s_releases;
        Widget::release();
    }
    // Counts the click and does not call the base class, so a click has no other effect in these
    // tests.
    void clicked() override { ++s_clicks; }

    // The widgets are made by the registered factories, out of a test's reach, so what happened to
    // them is counted in statics. init sets them back to zero.
    static inline int s_made = 0;
    static inline int s_releases = 0;
    static inline int s_clicks = 0;
    static inline int s_overlaps = 0;
    static inline QList<QPointer<QQuickItem>> s_watched;
};

// The factories outlive this call, so they capture the URL by value. Calling it again replaces
// them, as brokenComponent does after init. The groups 7 and 4 let a test tell the two kinds apart
// on their items.
void registerTestKinds(const QString &url = QStringLiteral("qrc:/widgets/TestWidget.qml"))
{
    WidgetKinds::registerKind(Bam::EngineryType::Camera,
                              [url](const Bam::Widget &record) { return new TestWidget(record, 7, url); });
    WidgetKinds::registerKind(Bam::EngineryType::TemperatureSensor,
                              [url](const Bam::Widget &record) { return new TestWidget(record, 4, url); });
}

} // namespace

class TestOverlays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Side bars.
    void activeByLocation_data();
    void activeByLocation();
    void kindWriteWaitsForLocation();
    void swipes_data();
    void swipes();
    void ignoreSwapShowsHintsOnly();
    void unknownKindIgnoresGestures();
    void qmlBar();
    // Widgets.
    void widgetsInRecordOrder();
    void newArrangementReplacesItems();
    void placement_data();
    void placement();
    void brokenComponent();
    void sameViewportOnce();
    void areaDeletesItsItems();

private:
    template<typename T = QQuickItem>
    T *create(const QByteArray &qml, QQuickItem *parent = nullptr);
    // The list is indexed by the value of the kind, so this suits only kinds that have a state
    // object; Unknown has none.
    SubgineryState *stateOf(SubgineryType::Enum kind) const { return m_root->subgStates()[kind]; }

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<FerloUI> m_ui;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<OverlayProject> m_project;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<SwipeHelper> m_helper;
    // Owns what create made from QML text. Setting a parent item gives no ownership, so without
    // this list the items would outlive their test.
    std::vector<std::unique_ptr<QObject>> m_created;
};

void TestOverlays::initTestCase()
{
    // The module is linked before the engine exists, because create imports Ferlo in the QML it
    // builds.
    linkQmlModule();
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_options->setUseHelp(true);
    m_ui = std::make_unique<FerloUI>();
    // The same size as the window below. The cell sizes the tests expect are read back from this
    // object, not written as pixels.
    m_ui->calculate(800, 600);
    m_root = std::make_unique<RootUIControl>();
    m_project = std::make_unique<OverlayProject>();
    for (const int id : {int(Camera), int(Temperature), int(Blind), int(Light), int(LightingIndicator), int(PlainIndicator)})
        QVERIFY2(m_project->project->engineryById(id), qPrintable(QString::number(id)));
    QCOMPARE(m_project->project->engineryById(LightingIndicator)->group(), SubgineryType::Lighting);
    QCOMPARE(m_project->project->engineryById(PlainIndicator)->group(), SubgineryType::Generics);
    m_engine = std::make_unique<QQmlEngine>();
    // The QML reads the same layout object the tests measure with, so both sides agree on the size
    // of a cell.
    m_engine->rootContext()->setContextProperty("ui", m_ui.get());
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Empty text picks the swipe helper of the resources. It stays out of m_created, so it lives
    // through all tests and m_helper alone owns it.
    m_helper.reset(create<SwipeHelper>(QByteArray(), nullptr));
    QVERIFY(m_helper);
    QCOMPARE(SwipeHelper::instance(), m_helper.get());
}

// Qt Test also runs this before each data row, so a row starts at the Hall whatever location the
// one before it ended in. The areas are created later, inside the tests, and find the test kinds
// already registered.
void TestOverlays::init()
{
    m_root->setProject(m_project->project.get(), Hall);
    TestWidget::s_made = TestWidget::s_releases = TestWidget::s_clicks = TestWidget::s_overlaps = 0;
    TestWidget::s_watched.clear();
    registerTestKinds();
}

void TestOverlays::cleanup()
{
    // The items go while the project is still set, so no bar or area of the finished test is left
    // to react when it is taken away.
    m_created.clear();
    m_root->setProject(nullptr, -1);
    // A null factory replaces the test's own, so no factory with that test's URL is left
    // registered.
    WidgetKinds::registerKind(Bam::EngineryType::Camera, nullptr);
    WidgetKinds::registerKind(Bam::EngineryType::TemperatureSensor, nullptr);
}

// Taken down from the items to what they use: the helper before the window it hangs in, the engine
// after both. Left to the member order, the project would be destroyed before the root control.
void TestOverlays::cleanupTestCase()
{
    m_helper.reset();
    m_window.reset();
    m_engine.reset();
    m_root.reset();
    m_project.reset();
}

// From QML text (the swipe helper of the resources when empty), inside the
// window or parent; the test owns it.
template<typename T>
T *TestOverlays::create(const QByteArray &qml, QQuickItem *parent)
{
    QQmlComponent component(m_engine.get());
    if (qml.isEmpty())
        component.loadUrl(QUrl("qrc:/Classic/Common/Controls/SwipeDirCtrl.qml"));
    else
        component.setData("import QtQuick 2.15\nimport Ferlo 1.0\n" + qml, QUrl("qrc:/overlay.qml"));
    QObject *object = component.create();
    if (!object) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    // This sets only the visual parent, which makes the item show and take input in the window;
    // deleting it stays with the test.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (item)
        item->setParentItem(parent ? parent : m_window->contentItem());
    if (!qml.isEmpty())
        m_created.emplace_back(object);
    // Null when the object is of another type. It was stored above already, so it is still freed.
    return qobject_cast<T *>(object);
}

// Which bars are active where: a kind of the location; generic equipment
// reporting another kind brings that kind's bar (without shell).
void TestOverlays::activeByLocation_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("shell"); // the location's subginery of the kind

    QTest::newRow("hall lighting") << int(Hall) << int(SubgineryType::Lighting) << true << true;
    QTest::newRow("hall climate") << int(Hall) << int(SubgineryType::Climate) << true << true;
    QTest::newRow("hall generics") << int(Hall) << int(SubgineryType::Generics) << false << false;
    QTest::newRow("hall alarm") << int(Hall) << int(SubgineryType::Alarm) << false << false;
    // Active without a subginery of the kind: Annex has no Lighting, but its indicator reports it.
    QTest::newRow("annex lighting by generics") << int(Annex) << int(SubgineryType::Lighting) << true << false;
    // The reverse case: the subginery is there, but its only member reports Lighting, so nothing
    // is left for the Generics bar.
    QTest::newRow("annex generics reports lighting") << int(Annex) << int(SubgineryType::Generics) << false << true;
    QTest::newRow("store lighting") << int(Store) << int(SubgineryType::Lighting) << false << false;
    QTest::newRow("store generics") << int(Store) << int(SubgineryType::Generics) << true << true;
}

void TestOverlays::activeByLocation()
{
    QFETCH(int, location);
    QFETCH(int, kind);
    QFETCH(bool, active);
    QFETCH(bool, shell);

    auto *bar = create<EngineryGroup>("EngineryGroup {}");
    QVERIFY(bar);
    bar->setSubginery(SubgineryType::Enum(kind));
    // setSubginery alone looks nothing up, so the location has to change for real. The detour
    // makes sure of that: for a Hall row the Hall is already current, so the way leads through
    // Store.
    m_root->setCurrentLocId(location == Hall ? Store : Hall);
    m_root->setCurrentLocId(location);
    QCOMPARE(bar->active(), active);
    QCOMPARE(bar->subgShell() != nullptr, shell);
    if (shell) {
        QCOMPARE(int(bar->subgShell()->type()), kind);
        QCOMPARE(bar->subgShell()->locationId(), location);
    }
    // Round the other locations and back: the same answer, a signal per change.
    QSignalSpy activeChanged(bar, &EngineryGroup::activeChanged);
    // For Lighting starting at Hall the bar is active in Hall and Annex but not in Store, so the
    // round gives two signals: one on entering Store and one on coming back.
    for (const int other : {int(Hall), int(Annex), int(Store), location}) {
        const bool before = bar->active();
        const int count = activeChanged.count();
        m_root->setCurrentLocId(other);
        // The bool counts as 0 or 1: a signal without a change fails just as a missing one does.
        QCOMPARE(activeChanged.count(), count + int(bar->active() != before));
    }
    QCOMPARE(bar->active(), active);

    // Without a project nothing is active.
    m_root->setProject(nullptr, -1);
    QVERIFY(!bar->active());
    QVERIFY(!bar->subgShell());
}

// Writing the kind looks nothing up until the location changes.
void TestOverlays::kindWriteWaitsForLocation()
{
    auto *bar = create<EngineryGroup>("EngineryGroup { subginery: SubgineryType.Lighting }");
    QVERIFY(bar);
    // A kind given in the QML is looked up on creation, with no change of location.
    QCOMPARE(bar->subgShell()->type(), SubgineryType::Lighting);
    QSignalSpy kind(bar, &EngineryGroup::subgineryChanged);
    bar->setSubginery(SubgineryType::Climate);
    // The repeated value must not signal, so the count stays at 1.
    bar->setSubginery(SubgineryType::Climate);
    QCOMPARE(kind.count(), 1);
    QCOMPARE(bar->subgShell()->type(), SubgineryType::Lighting);
    // Leaving and coming back is the change that makes the bar look up the new kind.
    m_root->setCurrentLocId(Annex);
    m_root->setCurrentLocId(Hall);
    QCOMPARE(bar->subgShell()->type(), SubgineryType::Climate);
}

// Swipes scripted through the window on a bar 100 px wide standing at x 0
// of its column (the column at x 300): which state is asked for, and how
// often.
void TestOverlays::swipes_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<QPoint>>("path"); // bar-local points, the first pressed
    QTest::addColumn<int>("asked");          // -1: nothing
    QTest::addColumn<int>("changes");

    // Moving out, away from the bar's own screen side, goes from collapsed to expanded to alone,
    // and moving in goes back. Out is to the right for a left bar and to the left for a right one.
    const int left = EngineryGroup::Left;
    const int right = EngineryGroup::Right;
    // The edge at 100 is crossed at 130. The two moves after that must ask for nothing more: one
    // press gives one step.
    QTest::newRow("left expanded, out across the right edge, and on")
        << left << int(SubgineryState::EXPANDED) << QList<QPoint>{{50, 50}, {80, 50}, {130, 52}, {250, 50}, {420, 50}}
        << int(SubgineryState::MONOPOLY) << 1;
    QTest::newRow("left collapsed, out across the right edge")
        << left << int(SubgineryState::COLLAPSED) << QList<QPoint>{{50, 50}, {130, 50}} << int(SubgineryState::EXPANDED) << 1;
    QTest::newRow("left monopoly, in across the left edge")
        << left << int(SubgineryState::MONOPOLY) << QList<QPoint>{{50, 50}, {-30, 50}} << int(SubgineryState::EXPANDED) << 1;
    // Collapsed is the last state inwards, so there is nothing to ask for.
    QTest::newRow("left collapsed, in across the left edge")
        << left << int(SubgineryState::COLLAPSED) << QList<QPoint>{{50, 50}, {-30, 50}, {-200, 50}} << -1 << 0;
    // 80 px across and 80 px down: with equal travel both ways the gesture does not count as a
    // horizontal swipe.
    QTest::newRow("left expanded, 45 degrees across the right edge")
        << left << int(SubgineryState::EXPANDED) << QList<QPoint>{{50, 10}, {130, 90}} << -1 << 0;
    // The travel is as long, 80 px, but it ends at 90, short of the edge. Crossing the edge
    // decides, not the distance.
    QTest::newRow("left expanded, inside the bar")
        << left << int(SubgineryState::EXPANDED) << QList<QPoint>{{10, 50}, {90, 50}} << -1 << 0;
    QTest::newRow("right expanded, out across the left edge")
        << right << int(SubgineryState::EXPANDED) << QList<QPoint>{{50, 50}, {-30, 50}} << int(SubgineryState::MONOPOLY) << 1;
    QTest::newRow("right expanded, in across the right edge")
        << right << int(SubgineryState::EXPANDED) << QList<QPoint>{{50, 50}, {130, 50}} << int(SubgineryState::COLLAPSED) << 1;
    QTest::newRow("right monopoly, out across the left edge")
        << right << int(SubgineryState::MONOPOLY) << QList<QPoint>{{50, 50}, {-30, 50}} << -1 << 0;
}

void TestOverlays::swipes()
{
    QFETCH(int, side);
    QFETCH(int, start);
    QFETCH(QList<QPoint>, path);
    QFETCH(int, asked);
    QFETCH(int, changes);

    // The MouseArea fills the bar and would take the press itself, so this also shows that the bar
    // follows gestures that begin on its children.
    auto *column = create<QQuickItem>("Item { x: 300; y: 100; width: 100; height: 100\n"
                                      "  EngineryGroup { objectName: \"bar\"; subginery: SubgineryType.Lighting; side: "
                                      + QByteArray(side == EngineryGroup::Left ? "EngineryGroup.Left" : "EngineryGroup.Right")
                                      + "; width: 100; height: 100\n"
                                        "    MouseArea { anchors.fill: parent } } }");
    QVERIFY(column);
    SubgineryState *state = stateOf(SubgineryType::Lighting);
    // Set before the spy exists, so that only what the swipe does is counted.
    state->setStateAndVisible(SubgineryState::Enum(start), true);
    QSignalSpy changed(state, &SubgineryState::changed);
    // The column's place in the window, added to bar-local points: {130, 52} becomes (430, 152).
    const QPoint origin(300, 100);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, origin + path.first());
    for (int i = 1; i < path.size(); ++i)
        QTest::mouseMove(m_window.get(), origin + path[i]);
    // Read while the button is still down: the state changes as the edge is crossed, not on
    // release.
    QCOMPARE(changed.count(), changes);
    QCOMPARE(int(state->state()), asked == -1 ? start : asked);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, origin + path.last());

    // Released, the bar may decide again.
    if (changes == 0)
        return;
    state->setStateAndVisible(SubgineryState::Enum(start), true);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, origin + path.first());
    for (int i = 1; i < path.size(); ++i)
        QTest::mouseMove(m_window.get(), origin + path[i]);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, origin + path.last());
    // Two in all, one per swipe, leaves no room for a signal from putting the start state back in
    // between.
    QCOMPARE(changed.count(), 2 * changes);
}

// With ignoreSwap the hints come and go, the state stays.
void TestOverlays::ignoreSwapShowsHintsOnly()
{
    auto *bar = create<EngineryGroupMA>("EngineryGroup { x: 300; y: 100; width: 100; height: 100; subginery: "
                                        "SubgineryType.Lighting; ignoreSwap: true\n"
                                        "  MouseArea { anchors.fill: parent } }");
    QVERIFY(bar);
    QVERIFY(bar->ignoreSwap());
    SubgineryState *state = stateOf(SubgineryType::Lighting);
    state->setStateAndVisible(SubgineryState::COLLAPSED, true);
    QSignalSpy changed(state, &SubgineryState::changed);
    // The bar covers x 300 to 400 and y 100 to 200, so this presses its middle. The hints appear
    // on the press, before any movement.
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(350, 150));
    QVERIFY(m_helper->isVisible());
    QCOMPARE(m_helper->position(), QPointF(350, 150));
    // Collapsed on the left: only expanding (to the right) applies.
    QVERIFY(m_helper->findChild<QQuickItem *>("rightArrow")->isVisible());
    QVERIFY(!m_helper->findChild<QQuickItem *>("leftArrow")->isVisible());
    QTest::mouseMove(m_window.get(), QPoint(380, 150));
    // 380 was still inside; 430 is past the edge at 400, and there the hints begin to fade.
    QTest::mouseMove(m_window.get(), QPoint(430, 150));
    QVERIFY(m_helper->isFading());
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(430, 150));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(state->state(), SubgineryState::COLLAPSED);
    // Waited for, because the fade takes time.
    QTRY_VERIFY(!m_helper->isVisible());

    // The counter-check: the same swipe changes the state once the setting is off, so it was
    // ignoreSwap that held it back.
    bar->setIgnoreSwap(false);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(350, 150));
    QTest::mouseMove(m_window.get(), QPoint(430, 150));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(430, 150));
    QCOMPARE(state->state(), SubgineryState::EXPANDED);
}

// A bar whose kind has no state object ignores gestures.
void TestOverlays::unknownKindIgnoresGestures()
{
    auto *bar = create<EngineryGroupMA>("EngineryGroup { x: 300; y: 100; width: 100; height: 100\n"
                                        "  MouseArea { objectName: \"area\"; anchors.fill: parent } }");
    QVERIFY(bar);
    QCOMPARE(bar->subginery(), SubgineryType::Unknown);
    QVERIFY(!bar->active());
    // Hints left over from an earlier test would make the visibility check below fail.
    m_helper->stopTracking();
    // Connected by signature text, as the class behind MouseArea is not part of Qt's public
    // headers.
    QSignalSpy clicked(bar->findChild<QObject *>("area"), SIGNAL(clicked(QQuickMouseEvent*)));
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(350, 150));
    QVERIFY(!m_helper->isVisible());
    QTest::mouseMove(m_window.get(), QPoint(450, 150));
    // Released back inside the area, since a MouseArea reports a click only when the release falls
    // within it.
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(350, 150));
    for (SubgineryState *state : m_root->subgStates())
        QCOMPARE(state->state(), SubgineryState::EXPANDED);
    // The children still have their events.
    QCOMPARE(clicked.count(), 1);
}

// The bar of the resources: shown while active, as wide as its state (or
// its caption), a
// tap toggles between expanded and alone.
void TestOverlays::qmlBar()
{
    QQmlComponent component(m_engine.get(), QUrl("qrc:/Classic/Common/SideBars/EngineryGroupBar.qml"));
    // Creation is split in two so that kind, side and states are in place before the bar completes
    // and makes its first lookup.
    std::unique_ptr<QObject> object(component.beginCreate(m_engine->rootContext()));
    QVERIFY2(object, qPrintable(component.errorString()));
    object->setProperty("subginery", int(SubgineryType::Climate));
    object->setProperty("side", int(EngineryGroup::Right));
    object->setProperty("subgStates", QVariant::fromValue(m_root->subgStates()));
    component.completeCreate();
    auto *bar = qobject_cast<EngineryGroup *>(object.get());
    QVERIFY(bar);
    bar->setParentItem(m_window->contentItem());
    bar->setPosition(QPointF(500, 100));
    QVERIFY(bar->active());
    QVERIFY(bar->isVisible());
    SubgineryState *state = stateOf(SubgineryType::Climate);
    // Expanded and alone it is at least its cells wide, wider where its
    // caption needs it; collapsed it is one cell.
    auto *title = bar->findChild<QQuickItem *>("title");
    QVERIFY(title);
    // A lower bound rather than an exact width, because the caption's width depends on the font.
    const auto fitsCaption = [&](float cells) {
        return bar->width() >= qreal(m_ui->size(cells)) && bar->width() >= title->implicitWidth();
    };
    QVERIFY2(fitsCaption(2.0f), qPrintable(QString::number(bar->width())));
    state->setStateAndVisible(SubgineryState::COLLAPSED, true);
    // Exact this time: collapsed, the caption does not widen the bar.
    QCOMPARE(bar->width(), qreal(m_ui->size(1.0f)));

    state->setStateAndVisible(SubgineryState::EXPANDED, true);
    // 10 px inside the bar's top left corner at (500, 100), so the point stays on the bar at each
    // of its widths.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(510, 110));
    QCOMPARE(state->state(), SubgineryState::MONOPOLY);
    QVERIFY2(fitsCaption(3.0f), qPrintable(QString::number(bar->width())));
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(510, 110));
    QCOMPARE(state->state(), SubgineryState::EXPANDED);

    // Store has no Climate, so the bar becomes inactive and hides.
    m_root->setCurrentLocId(Store);
    QVERIFY(!bar->isVisible());
}

// A camera, a temperature sensor and a blind: two widgets, in record
// order, each with its enginery and an item in the area.
void TestOverlays::widgetsInRecordOrder()
{
    auto *area = create<WidgetsArea>("WidgetsArea { width: 800; height: 600 }");
    QVERIFY(area);
    QCOMPARE(area->widgets().size(), size_t(2));
    QCOMPARE(area->items().size(), size_t(2));
    QCOMPARE(area->widgets()[0]->object(), m_project->project->engineryById(Camera));
    QCOMPARE(area->widgets()[1]->object(), m_project->project->engineryById(Temperature));
    QCOMPARE(area->widgets()[0]->title(), QStringLiteral("W40"));
    QQuickItem *cameraItem = area->items()[0];
    QVERIFY(cameraItem);
    QCOMPARE(cameraItem->parentItem(), area);
    // The value given to the camera's factory, so the widget's properties do reach its item.
    QCOMPARE(cameraItem->property("group").toInt(), 7);
    // The record's "RightDown" arrives as the corner RightBottom; the offsets 1 and 2 are its
    // shifts.
    QCOMPARE(cameraItem->property("corner").toInt(), int(Widget::RightBottom));
    QCOMPARE(cameraItem->property("xOffset").toInt(), 1);
    QCOMPARE(cameraItem->property("yOffset").toInt(), 2);
    QCOMPARE(area->items()[1]->property("group").toInt(), 4);
    // A click reaches the widget.
    QMetaObject::invokeMethod(cameraItem, "clicked");
    QCOMPARE(TestWidget::s_clicks, 1);
}

// The next arrangement: the old items leave the page before the new ones
// come (the missing enginery is reported and shows nothing); the old
// widgets are released.
void TestOverlays::newArrangementReplacesItems()
{
    auto *area = create<WidgetsArea>("WidgetsArea { width: 800; height: 600 }");
    QVERIFY(area);
    const QPointer<QQuickItem> first = area->items()[0];
    // From here on createItem checks that these items are off the page whenever a new one is made.
    for (const auto &item : area->items())
        TestWidget::s_watched << item;
    // Must exist before the switch, as the report comes during the rebuild.
    MessageCapture capture;
    m_root->nextArrangement();
    QCOMPARE(m_root->currentArr(), 1);
    // The severity is left open: the text must come exactly once, counted over three levels.
    QCOMPARE(capture.countContaining(QtCriticalMsg, "Enginery not found:") + capture.countContaining(QtWarningMsg, "Enginery not found:")
                 + capture.countContaining(QtDebugMsg, "Enginery not found:"),
             1);
    QCOMPARE(TestWidget::s_releases, 2);
    QCOMPARE(TestWidget::s_overlaps, 0);
    QCOMPARE(area->widgets().size(), size_t(1));
    QCOMPARE(area->widgets()[0]->object(), m_project->project->engineryById(Temperature));
    // The old items have left the area at once, but they are deleted later, so the check after
    // this one waits.
    QCOMPARE(area->childItems().size(), 1);
    QTRY_VERIFY(!first);

    // A location without widgets, and no project: empty.
    m_root->setCurrentLocId(Annex);
    QVERIFY(area->widgets().empty());
    QCOMPARE(area->childItems().size(), 0);
    m_root->setCurrentLocId(Hall);
    // Two widgets, not one: coming back to the Hall starts at its first view again.
    QCOMPARE(area->widgets().size(), size_t(2));
    m_root->setProject(nullptr, -1);
    QVERIFY(area->widgets().empty());
    QVERIFY(area->items().empty());
}

// Placement by the layout grid: size(n) = n × c + (n − 1) × i; a size of
// 0 cells keeps the item's own (40 × 30); the corner is kept when the area's
// size changes.
void TestOverlays::placement_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<int>("shiftX");
    QTest::addColumn<int>("shiftY");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRectF>("expected"); // in cells: x, y from their edges; w, h in cells or -pixels

    // Negative sizes in the expectation stand for pixels.
    QTest::newRow("right bottom, shifts 1 and 2, own size") << "RightDown" << 1 << 2 << 0 << 0 << QRectF(1, 2, -40, -30);
    QTest::newRow("left top, no shift, 3 x 2 cells") << "LeftUp" << 0 << 0 << 3 << 2 << QRectF(0, 0, 3, 2);
    QTest::newRow("left bottom, shift 2 and 1, 1 x 1") << "LeftDown" << 2 << 1 << 1 << 1 << QRectF(2, 1, 1, 1);
    QTest::newRow("right top, shift 1 and 0, own size") << "RightUp" << 1 << 0 << 0 << 0 << QRectF(1, 0, -40, -30);
    QTest::newRow("negative shifts count as none") << "LeftUp" << -3 << -1 << 0 << 0 << QRectF(0, 0, -40, -30);
}

void TestOverlays::placement()
{
    QFETCH(QString, anchor);
    QFETCH(int, shiftX);
    QFETCH(int, shiftY);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRectF, expected);

    auto *area = create<WidgetsArea>("WidgetsArea { width: 800; height: 600 }");
    QVERIFY(area);
    Bam::Widget record;
    record.fill(QJsonObject{{"title", "t"}, {"enginery_id", int(Camera)}, {"type", "Camera"}, {"subginery_type", "Handling"},
                            {"anchor", anchor}, {"shift_x", shiftX}, {"shift_y", shiftY}, {"width", width}, {"height", height}});
    // Built by hand on the stack, not by the area, so each row can try its own anchor, shift and
    // size without a project record.
    TestWidget widget(record, 7, QStringLiteral("qrc:/widgets/TestWidget.qml"));
    QQuickItem *item = widget.createItem(area);
    QVERIFY(item);
    const auto size = [&](double n) { return n < 0 ? -n : double(m_ui->size(float(n))); };
    const double w = size(expected.width());
    const double h = size(expected.height());
    // A shift is measured like a size of that many cells, gaps between them included.
    const double dx = m_ui->size(float(expected.x()));
    const double dy = m_ui->size(float(expected.y()));
    const bool right = anchor.startsWith("Right");
    const bool bottom = anchor.endsWith("Down");
    QCOMPARE(item->width(), w);
    QCOMPARE(item->height(), h);
    // Offsets count from the anchored edge: on the right the item ends dx before 800, so its left
    // side is at 800 − dx − w.
    QCOMPARE(item->x(), right ? 800 - dx - w : dx);
    QCOMPARE(item->y(), bottom ? 600 - dy - h : dy);
    // The area shrinks (buttons beside it came): the item keeps its corner.
    area->setSize(QSizeF(700, 450));
    QCOMPARE(item->x(), right ? 700 - dx - w : dx);
    QCOMPARE(item->y(), bottom ? 450 - dy - h : dy);
    QCOMPARE(item->width(), w);
    // The widget lets go of its item here; the test still holds the pointer and deletes the item
    // before the widget and the area go.
    widget.release();
    QCOMPARE(widget.item(), nullptr);
    delete item;
}

// A component with errors: its error text in the debug log, no item.
void TestOverlays::brokenComponent()
{
    // Replaces the factories set in init, and it must come before the area is created, because
    // that is when the widgets are built.
    registerTestKinds(QStringLiteral("qrc:/widgets/Broken.qml"));
    MessageCapture capture;
    auto *area = create<WidgetsArea>("WidgetsArea { width: 800; height: 600 }");
    QVERIFY(area);
    QCOMPARE(area->widgets().size(), size_t(2));
    // A failed item keeps a null place in the list, so items and widgets still match by index.
    // Code that walks the items has to expect null.
    QCOMPARE(area->items().size(), size_t(2));
    QVERIFY(!area->items()[0]);
    QVERIFY(area->childItems().isEmpty());
    // At least one message for each of the two widgets; an error text may name the file more than
    // once.
    QVERIFY(capture.countContaining(QtDebugMsg, "Broken.qml") >= 2);
}

void TestOverlays::sameViewportOnce()
{
    auto *area = create<WidgetsArea>("WidgetsArea {}");
    QVERIFY(area);
    QSignalSpy changed(area, &WidgetsArea::viewportChanged);
    // The viewport starts out as an empty rectangle, so writing one is no change.
    area->setViewport(QRectF());
    QCOMPARE(changed.count(), 0);
    area->setViewport(QRectF(10, 20, 300, 200));
    area->setViewport(QRectF(10, 20, 300, 200));
    // 20 + 1e-14 is a different double from 20, but QRectF compares with a tolerance, so this is
    // still the same viewport.
    area->setViewport(QRectF(10, 20 + 1e-14, 300, 200));
    QCOMPARE(changed.count(), 1);
    // Half a pixel is a real change and does signal.
    area->setViewport(QRectF(10, 20, 300, 200.5));
    QCOMPARE(changed.count(), 2);
}

void TestOverlays::areaDeletesItsItems()
{
    auto *area = create<WidgetsArea>("WidgetsArea { width: 800; height: 600 }");
    QVERIFY(area);
    const QPointer<QQuickItem> first = area->items()[0];
    QVERIFY(first);
    m_created.clear();
    // Checked without waiting: the items must be gone as soon as the area is destroyed, not at a
    // later turn of the event loop.
    QVERIFY(!first);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestOverlays)
#include "tst_overlays.moc"
