// The entity inspector bar in the real main window, on the live model (test
// kinds) of a fixture archive packed by the kpz tool: the tree and its node
// ids, the page table, the browsing history with the bar's tabs, clicks on
// the tree, scrolling to the selection, an empty project and a screenshot.
#include "logic/entities/modeltesting.h"

#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/controls/hardware/entitybases.h"
#include "engine/entityinspector.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"
#include "logic/skin.h"
#include "synchronizer/kpzdataloader.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"
#include "zenkot/address.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlfunit.h"
#include "zenkot/units/jifrlhardware.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "shelltesting.h"

#include <QEventLoop>
#include <QJSValue>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <tuple>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::EntityCreators;
using Logic::Entities::FRLEntities;
using Logic::Entities::Project;

namespace {

// The name createBar() is given for the bar under test.
const char *const barName = "Classic/Common/Bars/EntityInspector/EntityInspectorModalBar";

// Gives the full address the inspector puts in "url" for a page file, so expected values follow a
// change of the base folder.
QString page(const char *file)
{
    return QLatin1String(EntityInspector::PageBase) + QLatin1String(file);
}

// A project's live model as the session holds it.
struct LiveProject
{
    // Declared first and so destroyed last: the entities are built with a pointer to it.
    EntityTesting::RecordingManager manager;
    QSharedDataPointer<Bam::Root> root;
    QSharedPointer<FRLEntities> entities;
    std::unique_ptr<Project> project;

    // Without servers the servers get no live objects (as a server kind
    // without a class of its own would).
    explicit LiveProject(QSharedDataPointer<Bam::Root> document, bool servers = true)
        : LiveProject(std::move(document), testCreators(servers))
    {
    }
    // The creators decide which class each live object gets: the test kinds by default, the
    // program's own when EntityCreators::global() is passed, as hardwareControls() does.
    LiveProject(QSharedDataPointer<Bam::Root> document, const EntityCreators &creators)
        : root(std::move(document))
    {
        // The index is needed only while the entities are built, so it can be a local.
        const Bam::ProjectIndex index(root, QString());
        entities = QSharedPointer<FRLEntities>::create(&manager, nullptr, nullptr, root->projectId(), creators);
        project = std::make_unique<Project>(nullptr, *root);
        // The project is subscribed before build(), so it is already connected when the entities
        // come into being.
        project->subscribePresets(entities);
        entities->build(*root, index);
    }
    // Starts from the test kinds and swaps in the program's own class where a page under test
    // reads more than the common rows.
    static EntityCreators testCreators(bool servers)
    {
        EntityCreators creators = ModelTesting::allTestCreators();
        if (!servers)
            creators.servers.clear();
        // The thermostat is the program's own: its page shows its live state.
        creators.engineries.insert("ThermoregulatorObject",
                                   EntityCreators::global().engineries.value("ThermoregulatorObject"));
        // So is the lighting area, whose page shows its controller.
        creators.lightingArea = EntityCreators::global().lightingArea;
        return creators;
    }
    // The order matters: the project goes before the entities, and the variable manager is cleared
    // only after both have let go of their variables.
    ~LiveProject()
    {
        project.reset();
        entities.reset();
        // Held to the end of the body, so it is released before the manager, which owns the mutex,
        // is destroyed as a member.
        QMutexLocker lock(manager.variableManager()->mutex());
        manager.variableManager()->clear();
    }
};

// The fixture folder packed into an archive and read as the client reads it.
QSharedDataPointer<Bam::Root> fixtureRoot()
{
    // The folder and the archive vanish on return; by then the content has been read into memory.
    QTemporaryDir dir;
    const QString archive = dir.filePath("inspector.kpz");
    QProcess tool;
    // KPZ_TOOL and FIXTURE_DIR are macros set by the build. The fixture's path is joined from
    // adjacent literals, which is why FIXTURE_DIR must be a string literal.
    tool.start(QStringLiteral(KPZ_TOOL), {"pack", QStringLiteral(FIXTURE_DIR "/Inspector"), archive});
    // A tool that does not start, takes over 30 seconds or reports an error gives a null root,
    // which initTestCase() turns into a failure.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return {};
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The loader gets the address of these bytes, so they are declared before it and outlive it.
    const QByteArray bytes = file.readAll();
    QEventLoop loop;
    // Three parts of the archive are asked for: equipment, hardware and the rest. The model needs
    // the first two for its two branches of the tree.
    Synchronizer::KpzDataLoader loader(&loop, &bytes,
                                       Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                           | Synchronizer::FirmwareParts::Hardware | Synchronizer::FirmwareParts::Other,
                                       false);
    return loader.readArchive() ? loader.root() : QSharedDataPointer<Bam::Root>();
}

// Servers, lines and devices of the program's own hardware kinds.
QSharedDataPointer<Bam::Root> hardwareRoot()
{
    // Makes one entity named after its id, such as "E10" for 10. Servers pass a null parent key,
    // so no parent is written for them.
    const auto record = [](int id, const char *type, const char *parentKey, int parent, const QJsonObject &attributes) {
        QJsonObject json = EntityTesting::entityJson(id, QLatin1String(type), QStringLiteral("E%1").arg(id));
        if (parentKey)
            json.insert(QLatin1String(parentKey), parent);
        json.insert("attributes", attributes);
        return json;
    };
    ModelTesting::ProjectJson json;
    json.servers = {record(1, "Nesk", nullptr, 0,
                           {{"ip", "127.0.0.1"}, {"port", 8082}, {"serial", "S-1"}, {"tickRate", 500}}),
                    record(2, "Tolvex", nullptr, 0, {})};
    json.managers = {record(3, "Knx", "serverID", 1, {{"bus", "site/knx/1"}, {"pollRate", 1500}}),
                     record(4, "Obrik", "serverID", 2,
                            {{"login", "lora"}, {"password", "secret"}, {"ssl", true}, {"upLink", "lora/up"},
                             {"downLink", "lora/down"}, {"latitude", 55.5}, {"longitude", 37.25}, {"altitude", 150},
                             {"broadcast", "FFFFFFFFFFFFFFFF"}})};
    // Addresses differ by design: the sensor has one, the motor three and the dimmer a device EUI,
    // and each page must show just what its device has.
    json.providers = {record(10, "KnxTemperatureSensor", "managerID", 3, {{"state", "3/1/1"}}),
                      record(11, "KnxMotor", "managerID", 3, {{"state", "2/1/1"}, {"control", "2/0/1"}, {"stop", "2/2/1"}}),
                      record(12, "ObrikDimmer", "managerID", 4, {{"devEui", "70B3D5E75E000131"}})};
    return json.root();
}

// Every node, depth first: caption, data and whether it is expanded.
void printTree(const QList<TreeItem *> &items, int depth, QStringList &lines)
{
    for (TreeItem *item : items) {
        // Two blanks per level, then caption, compact JSON and " open" if expanded, as in "
        // Hardware {"id":-2,"type":"Hardware"} open". QJsonObject keeps its keys sorted, so "id"
        // comes before "type" whatever the order of insertion.
        lines << QString(depth * 2, ' ') + item->caption() + ' '
                     + QString::fromUtf8(QJsonDocument(item->data()).toJson(QJsonDocument::Compact))
                     + (item->collapsed() ? "" : " open");
        // Children are printed under collapsed nodes too, so the whole tree is compared, not just
        // the visible rows.
        printTree(item->subItems(), depth + 1, lines);
    }
}

// One history entry as the inspector records it. Its "page" is the caption of the tab shown, not
// the page's file.
QJsonObject entry(const QString &type, int id, const QString &caption)
{
    return {{"type", type}, {"entityId", id}, {"page", caption}};
}

// A visual descendant by name: a repeater's rows have no QObject parent.
QQuickItem *findItem(QQuickItem *from, const QString &name)
{
    // Depth first, a child before its own descendants; the starting item itself is not tested.
    // Null when nothing has the name.
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

TreeItem *findNode(TreeItem *from, const QString &caption)
{
    // Unlike findItem() this tests the starting node too. The first match in tree order wins, so
    // the captions the tests look for have to be distinct; the comparison is exact, so "Desk" does
    // not find "Desk 2".
    if (from->caption() == caption)
        return from;
    for (TreeItem *child : from->subItems()) {
        if (TreeItem *found = findNode(child, caption))
            return found;
    }
    return nullptr;
}

} // namespace

// One window and one fixture model are shared by the whole run, while each test gets a fresh bar
// from init(). The helpers open the bar, click in it and read its loaded page through QML
// properties, and tests that need another model show their own LiveProject for a while.
class TestInspector : public QObject
{
    Q_OBJECT

private:
    // Declared first, so the environment exists before the window is built and lasts until after
    // it is gone.
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    // Borrowed from the shell and valid as long as it lives.
    QuorView *m_view = nullptr;
    // The fixture's model. Tests that report values to it change what later tests find there.
    std::unique_ptr<LiveProject> m_live;
    // The bar is deleted by its own closing, not by the test. The guarded pointer then turns null,
    // which closeBar() waits for.
    QPointer<ModalBar> m_bar;

    // Null without a bar. The tests use the result unchecked because init() has verified that
    // openBar() succeeded.
    EntityInspector *inspector() const { return m_bar ? m_bar->property("inspector").value<EntityInspector *>() : nullptr; }
    // Also null while a bar is open but no page is loaded, as after selecting an entity that does
    // not exist.
    QQuickItem *loadedPage() const { return m_bar ? m_bar->property("page").value<QQuickItem *>() : nullptr; }
    // A list property of the loaded page (a script array) as JSON.
    QJsonArray pageArray(const char *name) const
    {
        // A control's property arrives as a JSON array and one declared in QML as a script value.
        // Both become a QJsonArray, so callers need not know which page uses which.
        const QVariant value = loadedPage()->property(name);
        if (value.userType() == QMetaType::QJsonArray) // a control's rows
            return value.toJsonArray();
        return QJsonValue::fromVariant(value.value<QJSValue>().toVariant()).toArray();
    }
    // The caption of the selected tab as the bar sees it. It needs an open bar.
    QString caption() const { return m_bar->property("selectedCaption").toString(); }
    // The project node is the first top item; value(0) gives null for an empty tree instead of
    // asserting.
    TreeItem *rootNode() const { return inspector()->tree()->topItems().value(0); }

    // A null pointer shows no project, which must happen before a model is destroyed while the
    // view still shows it.
    void showProject(LiveProject *live)
    {
        m_view->showProject(live ? live->project.get() : nullptr, -1);
    }

    // A new bar on the current project, open and settled. The bar is made
    // at once; its opening is the window's to draw, the first on a busy
    // machine slowly (waitOpened counts its frames).
    bool openBar()
    {
        // A bar left open belongs to the project shown before, so it is closed first. A test can
        // therefore call showProject() and then openBar() to get a bar on its own model.
        closeBar();
        m_bar = m_view->rootControl()->createBar(barName);
        if (!m_bar || !inspector())
            return false;
        m_bar->open();
        // Clicks need the bar in its final place, so its opening is waited for before anything is
        // sent to it.
        if (!TestSupport::waitOpened(m_bar))
            return false;
        // The page settles its tab a turn of the event loop after it loaded.
        return QTest::qWaitFor([this] { return caption() == "Info"; }, 5000);
    }

    void closeBar()
    {
        // Without a bar there is nothing to do, so cleanup() may follow a test that has closed its
        // bar itself.
        if (!m_bar)
            return;
        m_bar->close();
        // close() only starts the closing. Waiting until the bar is deleted makes sure that its
        // page has released its entities before the caller goes on, perhaps to destroy them.
        TestSupport::waitAnimated(m_view->window, [this] { return !m_bar; });
    }

    // A tree row clicked with the mouse, in the middle of its caption.
    void clickNode(TreeItem *node)
    {
        // The caption is searched for among the node's QObject children, while findItem() follows
        // the visual ones.
        QQuickItem *row = node->findChild<QQuickItem *>("caption");
        QVERIFY(row);
        // The point is one row height in from the left and halfway down, mapped to the scene
        // because the click is sent to the window.
        const QPointF point = row->mapToScene(QPointF(row->height(), row->height() / 2));
        QTest::mouseClick(m_view->window, Qt::LeftButton, {}, point.toPoint());
    }

    void clickTab(int index)
    {
        // The bar names its tabs tab_0, tab_1 and so on in the order of the page's "pages" list,
        // so index 1 is the second tab.
        auto *tab = findItem(m_bar, QString("tab_%1").arg(index));
        QVERIFY(tab);
        // Two pixels in from the left edge is inside the tab however short its caption is.
        QTest::mouseClick(m_view->window, Qt::LeftButton, {}, tab->mapToScene(QPointF(2, tab->height() / 2)).toPoint());
    }

    // A control made from QML with its initial properties, as a page makes it.
    std::unique_ptr<QObject> createControl(const char *type, int id, bool initialGet) const
    {
        // For KnxPvdCtrl, 10 and true the text is "KnxPvdCtrl { entityId: 10; initialGet: true }".
        // Both properties are set before the control completes, so it starts with them.
        QQmlComponent component(QuorView::qmlEngine());
        component.setData(QByteArray("import Ferlo 1.0\n") + type + " { entityId: " + QByteArray::number(id)
                              + "; initialGet: " + (initialGet ? "true" : "false") + " }",
                          QUrl());
        // Null if the type or a property is unknown; the warning then names the reason. The caller
        // owns the control, and destroying it ends its subscription.
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errors();
        return object;
    }

    static QJsonObject rowsOf(const QObject *object)
    {
        // Turns the list of key and value pairs into one object, so rows can be compared
        // regardless of order. The order is lost by this, which is why hardwareControls() checks
        // it separately.
        QJsonObject byCaption;
        for (const QJsonValue &row : object->property("info").toJsonArray())
            byCaption.insert(row["key"].toString(), row["val"]);
        return byCaption;
    }

    // The page the bar shows, with the entity id and initial get it was given.
    void verifyPage(const QString &objectName, int entityId)
    {
        // The page comes from a loader, so it may not be there yet when the selection returns.
        QTRY_VERIFY(loadedPage());
        QCOMPARE(loadedPage()->objectName(), objectName);
        QCOMPARE(loadedPage()->property("entityId").toInt(), entityId);
        // True because the projects used with this helper have setForceInit(true). A project
        // without it, as in emptyProject(), hands its pages false.
        QCOMPARE(loadedPage()->property("initialGet").toBool(), true);
    }

private slots:
    void initTestCase()
    {
        // The window as the program builds it; the fixture's project is shown
        // by hand, so the session loads none.
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setProjectType(QString());
        }, TestSupport::ShellWindow::User::Nobody);
        // Both the view and its window are checked here, since each later test uses them
        // unguarded.
        m_view = m_shell->view();
        QVERIFY(m_view->window);
        QVERIFY(m_view->rootControl());
        // Mouse clicks and grabbed images need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));

        const QSharedDataPointer<Bam::Root> root = fixtureRoot();
        // Null if the archive could not be packed or read; the run cannot go on without the model.
        QVERIFY(root);
        m_live = std::make_unique<LiveProject>(root);
        // The inspector takes its forceInit from the project and passes it to each page as
        // initialGet, which verifyPage() expects to be true.
        m_live->project->setForceInit(true);
        showProject(m_live.get());
    }

    // Runs before each test function and, for those with data, before each row, so every row
    // starts with a new history.
    void init()
    {
        // The page table is a lookup of files: its rows need no bar, whose
        // opening and closing took most of a second a row.
        if (qstrcmp(QTest::currentTestFunction(), "pageTable") == 0)
            return;
        // A test may have left another project on view, so the shared one is shown again before
        // the bar is made.
        showProject(m_live.get());
        QVERIFY(openBar());
    }

    // Runs after a failed test too, so a bar never stays open into the next one.
    void cleanup()
    {
        closeBar();
    }

    void cleanupTestCase()
    {
        // The view lets go of the project first, then the model is destroyed, and the window last.
        showProject(nullptr);
        m_live.reset();
        m_shell.reset();
    }

    // The files of the page table by entity kind and record type.
    void pageTable_data()
    {
        // The kind picks the function to ask in pageTable(); the type is kept as a plain number
        // because each kind has an enum of its own. An empty file means that the function names no
        // page.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        const struct {
            const char *kind;
            int type;
            const char *file;
        } rows[] = {
            {"server", Bam::ServerType::Nesk, "NeskSrvEntity.qml"},
            {"server", Bam::ServerType::Tolvex, "TolvexSrvEntity.qml"},
            {"server", Bam::ServerType::Unknown, ""},
            {"manager", Bam::ManagerType::Dali, "DaliMgrEntity.qml"},
            {"manager", Bam::ManagerType::Vantoro, "DaliMgrEntity.qml"},
            {"manager", Bam::ManagerType::OstrelDali, "DaliMgrEntity.qml"},
            {"manager", Bam::ManagerType::Mercury, "DefaultManager.qml"},
            {"manager", Bam::ManagerType::Obrik, "ObrikMgrEntity.qml"},
            {"manager", Bam::ManagerType::Ews, "EwsMgrEntity.qml"},
            {"manager", Bam::ManagerType::Knx, "KnxMgrEntity.qml"},
            {"manager", Bam::ManagerType::Bolid, "DefaultManager.qml"},
            {"provider", Bam::ProviderType::Unknown, "DefaultProvider.qml"},
            {"provider", Bam::ProviderType::ZwaySensorAlarm, "DefaultProvider.qml"},
            {"provider", Bam::ProviderType::DaliDimmer, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::DaliRelay, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::DaliTunableWhite, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::DaliLightSensor, "Dali2Instance.qml"},
            {"provider", Bam::ProviderType::DaliPresenceSensor, "Dali2Instance.qml"},
            {"provider", Bam::ProviderType::DaliPushButton, "Dali2Instance.qml"},
            {"provider", Bam::ProviderType::DaliRgbwaf, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::DaliEmergency, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::VantoroDimmer, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::VantoroRelay, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::VantoroCombiLight, "DaliCombiSens.qml"},
            {"provider", Bam::ProviderType::VantoroCombiPresence, "DaliCombiSens.qml"},
            {"provider", 61, "DefaultProvider.qml"},
            {"provider", Bam::ProviderType::OstrelDaliDimmer, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::OstrelDaliRelay, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::OstrelDaliCombiLight, "DaliCombiSens.qml"},
            {"provider", Bam::ProviderType::OstrelDaliCombiPresence, "DaliCombiSens.qml"},
            {"provider", Bam::ProviderType::OstrelDaliTunableWhite, "DaliLighting.qml"},
            {"provider", Bam::ProviderType::OstrelDaliLightSensor, "Dali2Instance.qml"},
            {"provider", Bam::ProviderType::OstrelDaliPresenceSensor, "Dali2Instance.qml"},
            {"provider", Bam::ProviderType::MercuryElectricMeter, "DefaultProvider.qml"},
            {"provider", Bam::ProviderType::ObrikDimmer, "ObrikDimmer.qml"},
            {"provider", Bam::ProviderType::ObrikGroup, "DefaultProvider.qml"},
            {"provider", Bam::ProviderType::EwsRoom, "EwsProvider.qml"},
            {"provider", Bam::ProviderType::EwsEquipment, "EwsProvider.qml"},
            {"provider", Bam::ProviderType::KnxDimmer, "KnxProvider.qml"},
            {"provider", Bam::ProviderType::KnxRelay, "KnxProvider.qml"},
            {"provider", Bam::ProviderType::KnxMotor, "KnxProvider.qml"},
            {"provider", Bam::ProviderType::KnxTemperatureSensor, "KnxProvider.qml"},
            {"provider", Bam::ProviderType::BolidRelay, "DefaultProvider.qml"},
            {"enginery", Bam::EngineryType::LightingArea, "LightArea.qml"},
            {"enginery", Bam::EngineryType::Thermoregulator, "Thermoregulator.qml"},
            {"enginery", Bam::EngineryType::DimmingLight, "DefaultEquipment.qml"},
            {"enginery", Bam::EngineryType::Editor, "DefaultEquipment.qml"},
            {"enginery", Bam::EngineryType::Blind, "ShadingEquipment.qml"},
            {"enginery", Bam::EngineryType::Curtain, "ShadingEquipment.qml"},
            {"enginery", Bam::EngineryType::Shutter, "ShadingEquipment.qml"},
            {"enginery", Bam::EngineryType::Button, "SwitchEquipment.qml"},
            {"enginery", Bam::EngineryType::Scenario, "SwitchEquipment.qml"},
            {"enginery", Bam::EngineryType::VentilationUnit, "SwitchEquipment.qml"},
            {"enginery", Bam::EngineryType::InflowAirValve, "FlapEquipment.qml"},
            {"enginery", Bam::EngineryType::Indicator, "IndicatorEquipment.qml"},
            {"subginery", Bam::SubgineryType::Climate, "ClimateGroup.qml"},
            {"subginery", Bam::SubgineryType::Lighting, ""},
        };
        // The number is part of the row's name because several types share a page file, which
        // alone would not tell the rows apart.
        for (const auto &row : rows)
            QTest::addRow("%s %d", row.kind, row.type) << row.kind << row.type << row.file;
    }
    void pageTable()
    {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(QString, file);
        QString chosen;
        if (kind == "server")
            chosen = EntityInspector::serverPage(Bam::ServerType::Enum(type));
        else if (kind == "manager")
            chosen = EntityInspector::managerPage(Bam::ManagerType::Enum(type));
        else if (kind == "provider")
            chosen = EntityInspector::providerPage(Bam::ProviderType::Enum(type));
        else if (kind == "subginery")
            chosen = EntityInspector::subgineryPage(Bam::SubgineryType::Enum(type));
        else
            chosen = EntityInspector::engineryPage(Bam::EngineryType::Enum(type));
        // Compares the bare file name; the base folder is added by page().
        QCOMPARE(chosen, file);
        // The page's address begins with "qrc:". Dropping those four characters and putting ":" in
        // front gives the path QFile uses for resources, so a table entry whose file is not built
        // in fails here.
        QVERIFY2(file.isEmpty() || QFile::exists(":" + page(qPrintable(file)).mid(4)), qPrintable(file));
    }

    void openBuildsTheTree()
    {
        // Checks the state right after opening, before anything is selected: the project is the
        // first history entry and the current node.
        EntityInspector *browser = inspector();
        QVERIFY(browser->tree() && browser->treeScrollView());
        QCOMPARE(browser->forceInit(), true);
        QCOMPARE(browser->history(), QJsonArray({entry("project", -1, "Info")}));
        QCOMPARE(browser->hasUndo(), false);
        QCOMPARE(browser->hasRedo(), false);
        // This is all the loader gets: the page's address and the values handed to the page. The
        // project has no entity id, so -1 stands in its place.
        QCOMPARE(browser->entityData(), (QJsonObject{{"url", page("ProjectEntity.qml")}, {"type", "project"},
                                                      {"initialGet", true}, {"entityId", -1}}));
        QCOMPARE(browser->tree()->current(), rootNode());

        // Entities keep their own ids. Other nodes are numbered downwards from -1 in tree order:
        // the project is -1, Hardware -2, the four device groups -3 to -6, so Equipments is -7 and
        // Lighting -8.
        QStringList lines;
        printTree(browser->tree()->topItems(), 0, lines);
        // Only the project and its two sections start open. Equipment groups carry no "type" key,
        // unlike device groups with "sName", and groupNode() relies on that. Within a line the
        // groups do not follow the device ids: KnxDimmer with 11 stands before KnxRelay with 10.
        const QStringList expected = {
            R"(Project {"id":-1,"type":"project"} open)",
            R"(  Hardware {"id":-2,"type":"Hardware"} open)",
            R"(    Main server {"id":1,"type":"server"})",
            R"(      KNX line {"id":3,"type":"manager"})",
            R"(        KnxDimmer {"id":-3,"type":"sName"})",
            R"(          Dimmer {"id":11,"type":"provider"})",
            R"(        KnxRelay {"id":-4,"type":"sName"})",
            R"(          Relay A {"id":10,"type":"provider"})",
            R"(          Relay B {"id":12,"type":"provider"})",
            R"(      DALI bus {"id":4,"type":"manager"})",
            R"(        DaliDimmer {"id":-5,"type":"sName"})",
            R"(          Ballast {"id":13,"type":"provider"})",
            R"(        DaliLightSensor {"id":-6,"type":"sName"})",
            R"(          Lux {"id":14,"type":"provider"})",
            R"(    Cloud server {"id":2,"type":"server"})",
            R"(      Empty line {"id":5,"type":"manager"})",
            R"(  Equipments {"id":-7,"type":"Equipments"} open)",
            R"(    Lighting {"id":-8})",
            R"(      SwitchingLight {"id":-9})",
            R"(        Desk {"id":101,"type":"enginery"})",
            R"(        Desk 2 {"id":106,"type":"enginery"})",
            R"(      DimmingLight {"id":-10})",
            R"(        Ceiling {"id":100,"type":"enginery"})",
            R"(      LightingArea {"id":-11})",
            R"(        Hall area {"id":102,"type":"enginery"})",
            R"(    Climate {"id":-12})",
            R"(      Thermoregulator {"id":-13})",
            R"(        Thermostat {"id":104,"type":"enginery"})",
            R"(      Fan {"id":-14})",
            R"(        Kitchen fan {"id":105,"type":"enginery"})",
            R"(    Alarm {"id":-15})",
            R"(      FireSensor {"id":-16})",
            R"(        Smoke {"id":103,"type":"enginery"})",
        };
        QCOMPARE(lines, expected);

        // The project page: its rows and its servers.
        verifyPage("projectEntity", -1);
        QCOMPARE(loadedPage()->property("pages").toStringList(), QStringList({"Info", "Servers"}));
        // Its rows are the loaded archive's header: none while the session
        // loaded nothing (the fixture is shown by hand).
        QCOMPARE(pageArray("info"), QJsonArray());
        // The second tab's list gives kind, name and id of each server, in the order of the tree.
        const QJsonArray servers = pageArray("members");
        QCOMPARE(servers, QJsonArray({QJsonObject{{"kind", "Nesk"}, {"name", "Main server"}, {"id", 1}},
                                      QJsonObject{{"kind", "Tolvex"}, {"name", "Cloud server"}, {"id", 2}}}));
    }

    // The pages' controls on the live model: the three rows, subscriptions
    // balanced per control, an enginery's providers in its order, and no
    // rows without an entity (the ready signal still comes).
    void entityControls()
    {
        // The controls are made directly in the view's engine, without the bar's loader, so each
        // one's lifetime is in the test's hands.
        QQmlEngine *engine = QuorView::qmlEngine();
        QVERIFY(engine);
        // Leaves initialGet at its default, unlike createControl().
        const auto control = [engine](const char *type, int id) {
            QQmlComponent component(engine);
            component.setData(QByteArray("import Ferlo 1.0\n") + type + " { entityId: " + QByteArray::number(id)
                                  + " }",
                              QUrl());
            std::unique_ptr<QObject> object(component.create());
            if (!object)
                qWarning() << component.errors();
            return object;
        };
        const auto rows = [](const QObject *object) {
            QJsonObject byCaption;
            for (const QJsonValue &row : object->property("info").toJsonArray())
                byCaption.insert(row["key"].toString(), row["val"]);
            return byCaption;
        };

        const auto relay = m_live->entities->provider(10);
        QVERIFY(relay);
        // The count is compared with this starting value, not with zero, as other parts may be
        // using the entity already.
        const int before = relay->useCount();
        // Done twice so that a subscription left behind would shift the count in the second round.
        for (int round = 0; round < 2; ++round) {
            auto page = control("DefaultPvdCtrl", 10);
            QVERIFY(page);
            QCOMPARE(relay->useCount(), before + 1);
            QCOMPARE(page->property("info").toJsonArray().size(), 3);
            QCOMPARE(rows(page.get()), (QJsonObject{{"Id", 10}, {"Name", "Relay A"}, {"Type", "KnxRelay"}}));
        }
        // The control is destroyed at the end of each round, which must give back exactly the use
        // it took.
        QCOMPARE(relay->useCount(), before);

        // The default page's root is its control: the bar reads its rows and tabs.
        QQmlComponent pageComponent(engine, QUrl(page("DefaultProvider.qml")));
        // Initial properties are in place before the page completes, as when the bar loads it.
        std::unique_ptr<QObject> defaultPage(
            pageComponent.createWithInitialProperties({{"entityId", 10}, {"initialGet", true}}));
        QVERIFY2(defaultPage, qPrintable(pageComponent.errorString()));
        QCOMPARE(rows(defaultPage.get()), (QJsonObject{{"Id", 10}, {"Name", "Relay A"}, {"Type", "KnxRelay"}}));
        QCOMPARE(defaultPage->property("pages").toStringList(), QStringList({"Info", "Equipment"}));
        defaultPage.reset();
        QCOMPARE(relay->useCount(), before);

        const auto line = m_live->entities->manager(3);
        const int lineBefore = line->useCount();
        // Two controls on one line count as two uses, and each gives back only its own.
        auto first = control("DefaultMgrCtrl", 3);
        auto second = control("DefaultMgrCtrl", 3);
        QCOMPARE(line->useCount(), lineBefore + 2);
        first.reset();
        QCOMPARE(line->useCount(), lineBefore + 1);
        second.reset();
        QCOMPARE(line->useCount(), lineBefore);

        // Equipment 100 is bound to device 13, so the control lists that device with its type; 103
        // has none and gives an empty list, not a missing one.
        auto ceiling = control("DefaultEqCtrl", 100);
        QCOMPARE(ceiling->property("providers").toJsonArray(),
                 QJsonArray({QJsonObject{{"provId", 13}, {"provType", "DaliDimmer"}}}));
        QCOMPARE(rows(ceiling.get()), (QJsonObject{{"Id", 100}, {"Name", "Ceiling"}, {"Type", "DimmingLight"}}));
        auto smoke = control("DefaultEqCtrl", 103);
        QCOMPARE(smoke->property("providers").toJsonArray(), QJsonArray());

        QQmlComponent missing(engine);
        missing.setData("import Ferlo 1.0\nDefaultPvdCtrl { entityId: 999 }", QUrl());
        // Creation is split in two because the ready signal comes at completion. A spy attached
        // after an ordinary create() would miss it.
        std::unique_ptr<QObject> absent(missing.beginCreate(engine->rootContext()));
        QVERIFY(absent);
        QSignalSpy ready(absent.get(), SIGNAL(providerReady()));
        missing.completeCreate();
        // The signal comes exactly once even though no provider 999 exists, so a page waiting for
        // it is not left hanging.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(absent->property("info").toJsonArray(), QJsonArray());
    }

    // The KNX, Obrik and server pages' controls over the program's own
    // hardware kinds: their rows, what they ask the devices for, the
    // readings as they arrive and the server's description.
    void hardwareControls()
    {
        // Uses the program's own creators instead of the test kinds, since these controls read
        // attributes and readings that the hardware classes hold.
        LiveProject live(hardwareRoot(), EntityCreators::global());
        // Set before the bar is opened further down, where verifyPage() expects initialGet to be
        // true.
        live.project->setForceInit(true);
        showProject(&live);
        // Puts the shared project back however the test ends. Being declared after the local
        // model, it runs before that model is destroyed.
        const auto restore = qScopeGuard([this] { showProject(m_live.get()); });
        EntityTesting::RecordingManager &manager = live.manager;
        // Plays the server's side: a state item for one device and class goes through the variable
        // manager, the same way a received value would.
        const auto report = [&manager](int devId, int classId, Zenkot::SynDataBase *payload) {
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(new Zenkot::SynItem(nullptr, qint64(0)));
            item->action = Zenkot::Action::state;
            item->setAddress(new Zenkot::Address(devId, classId));
            item->setData(payload);
            // Delivery has to happen with the variable manager's mutex held.
            QMutexLocker lock(manager.variableManager()->mutex());
            manager.variableManager()->receiveSynItem(*item);
        };
        // Collects the class ids of the "get" items in the order they were sent, leaving out any
        // other action.
        const auto sentClasses = [&manager] {
            QList<int> classes;
            for (const auto &item : manager.sent) {
                if (item->action == Zenkot::Action::get)
                    classes << item->address()->classId;
            }
            return classes;
        };

        // The row for an address appears only if the device has that address: the sensor shows
        // one, the motor three.
        auto sensor = createControl("KnxPvdCtrl", 10, true);
        QCOMPARE(rowsOf(sensor.get()), (QJsonObject{{"Id", 10}, {"Name", "E10"}, {"Type", "KnxTemperatureSensor"},
                                                     {"State Address", "3/1/1"}}));
        auto motor = createControl("KnxPvdCtrl", 11, true);
        QCOMPARE(rowsOf(motor.get()), (QJsonObject{{"Id", 11}, {"Name", "E11"}, {"Type", "KnxMotor"},
                                                    {"State Address", "2/1/1"}, {"Control Address", "2/0/1"},
                                                    {"Stop Address", "2/2/1"}}));
        // Rows in caption order.
        QStringList captions;
        for (const QJsonValue &row : motor->property("info").toJsonArray())
            captions << row["key"].toString();
        // The comparison through rowsOf() cannot see the order, so the captions are read again as
        // a list. They are sorted, with the common rows mixed in among the addresses.
        QCOMPARE(captions, (QStringList{"Control Address", "Id", "Name", "State Address", "Stop Address", "Type"}));
        auto line = createControl("KnxMgrCtrl", 3, true);
        QCOMPARE(rowsOf(line.get()), (QJsonObject{{"Id", 3}, {"Name", "E3"}, {"Type", "Knx"},
                                                   {"Bus Topic", "site/knx/1"}, {"Poll Rate", 1500}}));
        // The whole set is compared, so it also proves that the password given in the record is
        // not among the rows.
        auto lora = createControl("ObrikMgrCtrl", 4, true);
        QCOMPARE(rowsOf(lora.get()),
                 (QJsonObject{{"Id", 4}, {"Name", "E4"}, {"Type", "Obrik"}, {"Use SSL", true}, {"Login", "lora"},
                              {"Packets Topic", "lora/up"}, {"Commands Topic", "lora/down"}, {"Latitude, \u00B0", 55.5},
                              {"Longitude, \u00B0", 37.25}, {"ObrikAltitude, M", 150},
                              {"EUI64 Address", "FFFFFFFFFFFFFFFF"}}));
        // A KNX page on a device of another kind: only the common rows.
        auto stranger = createControl("KnxPvdCtrl", 12, true);
        QCOMPARE(rowsOf(stranger.get()), (QJsonObject{{"Id", 12}, {"Name", "E12"}, {"Type", "ObrikDimmer"}}));
        // Destroyed here because later checks count the uses of this same device.
        stranger.reset();
        // Each control so far was made with initialGet, yet none has sent a request: these pages
        // show configuration alone.
        QCOMPARE(sentClasses(), QList<int>());

        // The dimmer: no readings yet, nothing asked without initialGet.
        manager.clear();
        const QJsonObject dimmerRows{{"Id", 12}, {"Name", "E12"}, {"Type", "ObrikDimmer"},
                                     {"EUI64 Address", "70B3D5E75E000131"}};
        // With initialGet false the control subscribes and shows what is known, but sends nothing.
        auto dimmer = createControl("ObrikDimmerCtrl", 12, false);
        QCOMPARE(rowsOf(dimmer.get()), dimmerRows);
        QCOMPARE(manager.sent.size(), 0);
        QSignalSpy infoChanged(dimmer.get(), SIGNAL(infoChanged()));
        // One report gives one change signal. The spy was attached after creation, so the
        // control's own start is not counted.
        report(12, Zenkot::ClassId::ObrikDimmer_Temp, new Zenkot::AtomData<qint8>(-20));
        QCOMPARE(infoChanged.count(), 1);
        report(12, Zenkot::ClassId::ObrikDimmer_Tilt, new Zenkot::AtomData<qint8>(-5));
        // 40000 does not fit a signed 16-bit number and 4000000000 below not a signed 32-bit one,
        // so a narrowing on the way to the row would show as a wrong or negative value.
        report(12, Zenkot::ClassId::ObrikDimmer_Illumination, new Zenkot::AtomData<quint16>(40000));
        report(12, Zenkot::ClassId::ObrikDimmer_OperTime, new Zenkot::AtomData<uint>(4000000000u));
        const QDateTime clock(QDate(2026, 3, 1), QTime(8, 30));
        report(12, Zenkot::ClassId::ObrikDimmer_Time, new Zenkot::AtomData<QDateTime>(clock));
        QJsonObject withReadings = dimmerRows;
        withReadings.insert("Temperature, \u00B0C", -20);
        withReadings.insert("Tilt, \u00B0", -5);
        withReadings.insert("Illumination, Lx", 40000);
        // Written as a double because the value is beyond the range of int, and JSON numbers are
        // doubles anyway.
        withReadings.insert("Operation Time, s", 4000000000.0);
        withReadings.insert("Time", clock.toString(Qt::TextDate));
        QCOMPARE(rowsOf(dimmer.get()), withReadings);
        // A reading not yet final leaves its row.
        auto *dimmerShell = dynamic_cast<Zenkot::JIFRLObrikEnvironment *>(live.entities->provider(12).data());
        // The cast fails if the creators made another class for the device, and the next line
        // needs its temperature unit.
        QVERIFY(dimmerShell);
        // Emitted by hand: false marks the change as not final, and the rows must stay as they
        // were.
        emit dimmerShell->temp()->changed(false);
        QCOMPARE(rowsOf(dimmer.get()), withReadings);

        // "Get": the ten readings, in class-id order, in one send.
        QMetaObject::invokeMethod(dimmer.get(), "load");
        // Ten classes are asked for although five have reported so far, so a request covers
        // readings that have no row yet.
        QCOMPARE(sentClasses(), (QList<int>{32100102, 32100103, 32100110, 32100111, 32100112, 32100113, 32100120,
                                            32100121, 32100122, 32100123}));
        // All ten went out in one call, not in one call each.
        QCOMPARE(manager.sendCalls, 1);
        // A second page shows what the units already hold, and asks at once.
        manager.clear();
        auto second = createControl("ObrikDimmerCtrl", 12, true);
        // The values live in the device's units, not in the control, so a page opened later has
        // them without waiting for an answer.
        QCOMPARE(rowsOf(second.get()), withReadings);
        QCOMPARE(sentClasses().size(), 10);

        // The Nesk server asks for its description once; a supported one
        // becomes "serverProp", other versions and texts leave it.
        manager.clear();
        auto nesk = createControl("NeskSrvCtrl", 1, true);
        QCOMPARE(rowsOf(nesk.get()), (QJsonObject{{"Id", 1}, {"Name", "E1"}, {"Type", "Nesk"}}));
        QCOMPARE(sentClasses(), QList<int>{31000041});
        // Invalid, not an empty object, until a usable description has arrived; the page can tell
        // the two apart.
        QVERIFY(!nesk->property("serverProp").isValid());
        // Builds a description that differs in two places, the kdp version and the protocol of its
        // one listening entry, which decide whether it is accepted.
        const auto description = [](const char *kdp, const char *protocol) {
            return QJsonObject{{"kdp", kdp},
                               {"server", QJsonObject{{"date", "2026-03-01T08:30:00"}, {"build", 77}, {"version", "2.4"},
                                                      {"listen", QJsonArray{QJsonObject{{"address", "127.0.0.1"},
                                                                                        {"port", 8082},
                                                                                        {"service", "kiro3"},
                                                                                        {"protocol", protocol}}}}}}};
        };
        // The description travels as JSON text inside a string value, so the control has to parse
        // it.
        const auto describe = [&](const QJsonObject &object) {
            report(1, Zenkot::ClassId::Nesk_Properties,
                   new Zenkot::AtomData<QString>(QString::fromUtf8(QJsonDocument(object).toJson())));
        };
        describe(description("1.0", "udp")); // no usable entry
        QVERIFY(!nesk->property("serverProp").isValid());
        // Text that is no JSON is ignored and the property stays invalid.
        report(1, Zenkot::ClassId::Nesk_Properties, new Zenkot::AtomData<QString>("not json"));
        QVERIFY(!nesk->property("serverProp").isValid());
        // Version 1.0 with a tcp entry is the combination that is taken.
        describe(description("1.0", "tcp"));
        const QJsonObject shown = nesk->property("serverProp").toJsonObject();
        QCOMPARE(shown.value("kdp").toString(), QStringLiteral("1.0"));
        QCOMPARE(shown.value("server").toObject().value("version").toString(), QStringLiteral("2.4"));
        QCOMPARE(shown.value("server").toObject().value("build").toInt(), 77);
        // An unsupported version does not clear the description already shown.
        describe(description("1.1", "tcp"));
        QCOMPARE(nesk->property("serverProp").toJsonObject(), shown);
        QVERIFY(!nesk->property("changed").toBool());
        manager.clear();
        // An explicit load asks again, although a description is already there.
        QMetaObject::invokeMethod(nesk.get(), "load");
        QCOMPARE(sentClasses(), QList<int>{31000041});

        // Tolvex: the rows, nothing asked.
        manager.clear();
        auto tolvex = createControl("TolvexSrvCtrl", 2, true);
        QCOMPARE(rowsOf(tolvex.get()), (QJsonObject{{"Id", 2}, {"Name", "E2"}, {"Type", "Tolvex"}}));
        QCOMPARE(manager.sent.size(), 0);

        // The pages in the bar, opened twice: the subscriptions come back
        // to where they were.
        QVERIFY(openBar());
        const auto device = live.entities->provider(12);
        // Includes the two dimmer controls made above, which are still alive, so the page in the
        // bar adds one to them.
        const int before = device->useCount();
        for (int round = 0; round < 2; ++round) {
            inspector()->selectByData("provider", 12);
            verifyPage("obrikDimmer", 12);
            // Polled, since the control subscribes in the course of the page's loading.
            QTRY_COMPARE(device->useCount(), before + 1);
            QCOMPARE(loadedPage()->property("pages").toStringList(), (QStringList{"Info", "Profiles", "Equipment"}));
            QTRY_VERIFY(findItem(m_bar, "action_Get"));
            // The page's root is its control, so the same helper reads its rows, with the readings
            // reported before the bar was opened.
            QCOMPARE(rowsOf(loadedPage()), withReadings);
            // Selecting something else is what makes the loader drop the dimmer's page.
            inspector()->selectByData("server", 1);
            verifyPage("neskSrvEntity", 1);
            // The page left goes once the loader has let it go.
            QTRY_COMPARE(device->useCount(), before);
        }
        // The unit holds the unsupported text: no description until the
        // server gives a supported one, which the page then shows.
        QVERIFY(!findItem(loadedPage(), "serverDescription") || !findItem(loadedPage(), "serverDescription")->isVisible());
        // The same description as before, but this time it reaches a page that is already open.
        describe(description("1.0", "tcp"));
        // The property may come wrapped in a script value or as a plain variant; both are turned
        // into a JSON object for the comparison.
        const QVariant onPage = loadedPage()->property("serverProp");
        QCOMPARE(QJsonValue::fromVariant(onPage.canConvert<QJSValue>() ? onPage.value<QJSValue>().toVariant() : onPage)
                     .toObject(),
                 shown);
        // The text is bound to the property and follows it, so it is polled for the version "2.4".
        QTRY_VERIFY(findItem(loadedPage(), "serverDescription")
                    && findItem(loadedPage(), "serverDescription")->property("text").toString().contains("2.4"));
        // The remaining pages are checked for their name, their id and some rows; the exact rows
        // were compared on the controls above.
        for (const auto &[type, id, name] : {std::tuple{"server", 2, "tolvexSrvEntity"},
                                            std::tuple{"manager", 3, "knxMgrEntity"},
                                            std::tuple{"manager", 4, "obrikMgrEntity"},
                                            std::tuple{"provider", 11, "knxProvider"}}) {
            inspector()->selectByData(type, id);
            verifyPage(name, id);
            QVERIFY(!rowsOf(loadedPage()).isEmpty());
        }
        // Closed before the local model goes, so that the page gives up its entity first. The
        // controls above are safe to leave, as they are declared after the model and destroyed
        // before it.
        closeBar();
    }

    // Which page each selection shows, and what its page is given.
    void pagesOfEntities_data()
    {
        // The type and id are what is selected, the url what the loader gets, and the logged text
        // is empty where no message is expected.
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QJsonObject>("info"); // the page's rows, by caption
        QTest::newRow("Nesk server") << "server" << 1 << page("NeskSrvEntity.qml") << ""
                                     << QJsonObject{{"Id", 1}, {"Name", "Main server"}, {"Type", "Nesk"}};
        QTest::newRow("Tolvex server") << "server" << 2 << page("TolvexSrvEntity.qml") << "" << QJsonObject{{"Id", 2}, {"Name", "Cloud server"}, {"Type", "Tolvex"}};
        QTest::newRow("Knx manager") << "manager" << 3 << page("KnxMgrEntity.qml") << ""
                                     << QJsonObject{{"Id", 3}, {"Name", "KNX line"}, {"Type", "Knx"}};
        QTest::newRow("Obrik manager") << "manager" << 5 << page("ObrikMgrEntity.qml") << ""
                                       << QJsonObject{{"Id", 5}, {"Name", "Empty line"}, {"Type", "Obrik"}};
        QTest::newRow("no such manager") << "manager" << 99 << "" << "Manager not found: 99" << QJsonObject();
        // Ids are looked up within their type: 1 exists as a server but not as a manager.
        QTest::newRow("a server id as manager") << "manager" << 1 << "" << "Manager not found: 1" << QJsonObject();
        QTest::newRow("KnxRelay") << "provider" << 10 << page("KnxProvider.qml") << ""
                                  << QJsonObject{{"Id", 10}, {"Name", "Relay A"}, {"Type", "KnxRelay"}};
        QTest::newRow("DaliLightSensor") << "provider" << 14 << page("Dali2Instance.qml") << ""
                                         << QJsonObject{{"Id", 14}, {"Name", "Lux"}, {"Type", "DaliLightSensor"}};
        QTest::newRow("lighting area") << "enginery" << 102 << page("LightArea.qml") << ""
                                       << QJsonObject{{"Id", 102}, {"Name", "Hall area"}, {"Type", "LightingArea"}};
        QTest::newRow("dimming light") << "enginery" << 100 << page("DefaultEquipment.qml") << ""
                                       << QJsonObject{{"Id", 100}, {"Name", "Ceiling"}, {"Type", "DimmingLight"}};
        QTest::newRow("no such enginery") << "enginery" << 7 << "" << "Enginery not found: 7" << QJsonObject();
        // A section or a group is not an entity, so it gets the unknown page without rows instead
        // of a message and no page.
        QTest::newRow("section") << "Hardware" << -2 << page("UnknownEntity.qml") << "" << QJsonObject();
        QTest::newRow("provider group") << "sName" << -3 << page("UnknownEntity.qml") << "" << QJsonObject();
        // The type is matched by exact case. "Server" is not "server" and falls through to the
        // unknown page, though the id exists.
        QTest::newRow("type case") << "Server" << 1 << page("UnknownEntity.qml") << "" << QJsonObject();
    }
    void pagesOfEntities()
    {
        QFETCH(QString, type);
        QFETCH(int, id);
        QFETCH(QString, url);
        QFETCH(QString, logged);
        QFETCH(QJsonObject, info);
        // Installed before the selection, since the message is written during it.
        TestSupport::MessageCapture capture;
        inspector()->selectByData(type, id);
        QCOMPARE(inspector()->entityData().value("url").toString(), url);
        if (!logged.isEmpty())
            QVERIFY2(capture.countContaining(QtDebugMsg, logged) > 0, qPrintable(capture.texts(QtDebugMsg).join('\n')));
        // Recorded all the same.
        QCOMPARE(inspector()->history().last().toObject().value("entityId").toInt(), id);
        // With no page there is no item to read rows from, so the row ends here once the previous
        // page has gone.
        if (url.isEmpty()) {
            QTRY_VERIFY(!loadedPage());
            return;
        }
        QTRY_VERIFY(loadedPage());
        QCOMPARE(loadedPage()->property("entityId").toInt(), id);
        QJsonObject rows;
        // Read through pageArray() because the unknown page's rows may be a script array, while
        // the others come from a control.
        for (const QJsonValue &row : pageArray("info"))
            rows.insert(row["key"].toString(), row["val"]);
        QVERIFY2(rows == info, QJsonDocument(rows).toJson(QJsonDocument::Compact).constData());
    }

    void historyAndTabs()
    {
        // The steps build on one another: each expects the entries and the position that the step
        // before left behind.
        EntityInspector *browser = inspector();
        TreeItem *root = rootNode();
        QSignalSpy changes(browser, &EntityInspector::historyChanged);

        // The server by a click on its row; then its managers' tab.
        clickNode(findNode(root, "Main server"));
        verifyPage("neskSrvEntity", 1);
        QCOMPARE(browser->tree()->current(), findNode(root, "Main server"));
        // The server's second tab lists its managers.
        clickTab(1);
        QTRY_COMPARE(caption(), QString("Managers"));
        // Changing the tab rewrites the caption in the current entry; it does not add a new one.
        QCOMPARE(browser->history(), QJsonArray({entry("project", -1, "Info"), entry("server", 1, "Managers")}));

        // The manager's page has no such tab: it shows its first, and only
        // its own entry says so.
        browser->selectByData("manager", 3);
        verifyPage("knxMgrEntity", 3);
        // A selection made in code moves the tree's mark as well, not just a click on the row.
        QCOMPARE(browser->tree()->current(), findNode(root, "KNX line"));
        QTRY_COMPARE(caption(), QString("Info"));
        QCOMPARE(browser->history(), QJsonArray({entry("project", -1, "Info"), entry("server", 1, "Managers"),
                                                 entry("manager", 3, "Info")}));
        QVERIFY(browser->hasUndo() && !browser->hasRedo());

        // Back to the server, on the tab it was left on.
        changes.clear();
        browser->undo();
        // A step back changes position, entity and tab, yet it is announced once.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(browser->historyPosition(), 1);
        QVERIFY(browser->hasUndo() && browser->hasRedo());
        // The bar's caption is right at once, before the server's page has loaded.
        QCOMPARE(caption(), QString("Managers"));
        QCOMPARE(browser->entityData().value("url").toString(), page("NeskSrvEntity.qml"));
        QCOMPARE(browser->tree()->current(), findNode(root, "Main server"));
        verifyPage("neskSrvEntity", 1);
        // The newly loaded page takes over the recorded tab instead of falling back to its first.
        QCOMPARE(loadedPage()->property("currentTab").toString(), QString("Managers"));

        // The last entry's entity again: nothing recorded, the position stays.
        changes.clear();
        browser->selectByData("manager", 3);
        // The position is 1 and the last of the three entries is manager 3 itself. Selecting it
        // again is not recorded, so that entry remains available for redo.
        QCOMPARE(browser->historyPosition(), 1);
        QCOMPARE(browser->history().size(), 3);
        QVERIFY(browser->hasRedo());

        // Redo, and undo again by the bar's buttons.
        browser->redo();
        QCOMPARE(browser->historyPosition(), 2);
        QVERIFY(!browser->hasRedo());
        browser->redo(); // at the last entry
        QCOMPARE(browser->historyPosition(), 2);
        auto *undoButton = findItem(m_bar, "undoButton");
        QVERIFY(undoButton);
        // Waited for, because a click on a disabled button would do nothing.
        QTRY_VERIFY(undoButton->isEnabled());
        QTest::mouseClick(m_view->window, Qt::LeftButton, {},
                          undoButton->mapToScene(QPointF(undoButton->width() / 2, undoButton->height() / 2)).toPoint());
        QTRY_COMPARE(browser->historyPosition(), 1);

        // A provider now drops the manager entry.
        browser->selectByData("provider", 10);
        verifyPage("knxProvider", 10);
        QTRY_COMPARE(caption(), QString("Info"));
        // Recording from position 1 cuts off what lies after it, here the manager at 2, and then
        // appends the provider, which becomes the new position 2.
        QCOMPARE(browser->history(), QJsonArray({entry("project", -1, "Info"), entry("server", 1, "Managers"),
                                                 entry("provider", 10, "Info")}));
        QCOMPARE(browser->historyPosition(), 2);
        QVERIFY(!browser->hasRedo());
        QCOMPARE(browser->tree()->current(), findNode(root, "Relay A"));
        // The tree opened the way to it.
        QVERIFY(!findNode(root, "Main server")->collapsed() && !findNode(root, "KNX line")->collapsed()
                && !findNode(root, "KnxRelay")->collapsed());

        // The same id as another type: shown, not recorded.
        TestSupport::MessageCapture capture;
        // A repeat is recognised by the id alone, so 10 as an enginery counts as the entry already
        // there. There is no such enginery, hence the empty url.
        browser->selectByData("enginery", 10);
        QCOMPARE(browser->entityData().value("url").toString(), QString());
        QCOMPARE(browser->history().size(), 3);

        // Undo down to the first entry, where undo stops.
        browser->undo();
        // The enginery was not recorded, so two steps lead from position 2 to 0.
        browser->undo();
        QCOMPARE(browser->historyPosition(), 0);
        QVERIFY(!browser->hasUndo());
        // At the first entry undo does nothing; the position does not go below 0.
        browser->undo();
        QCOMPARE(browser->historyPosition(), 0);
        QCOMPARE(browser->tree()->current(), root);
        QCOMPARE(browser->entityData().value("url").toString(), page("ProjectEntity.qml"));
    }

    // A click on a group row: the unknown page with the group's id, recorded.
    void groupNode()
    {
        EntityInspector *browser = inspector();
        TreeItem *lighting = findNode(rootNode(), "Lighting");
        // Equipment groups start collapsed, so the click below has something to open.
        QVERIFY(lighting->collapsed());
        clickNode(lighting);
        // One click both expands the group and selects it.
        QVERIFY(!lighting->collapsed());
        QCOMPARE(browser->entityData().value("url").toString(), page("UnknownEntity.qml"));
        // The number comes from the counting shown in openBuildsTheTree().
        QCOMPARE(browser->entityData().value("entityId").toInt(), -8);
        // The group's data has no "type" key, which reads as an empty string and leads to the
        // unknown page.
        QCOMPARE(browser->entityData().value("type").toString(), QString());
        QCOMPARE(browser->history().last().toObject(), entry("", -8, "Info"));
        verifyPage("unknownEntity", -8);
        QCOMPARE(pageArray("info"), QJsonArray());

        // Beside every row: nothing selected, nothing shown or recorded.
        const QPointF below = browser->tree()->mapToScene(QPointF(10, browser->tree()->height() + 5));
        QTest::mouseClick(m_view->window, Qt::LeftButton, {}, below.toPoint());
        // The project and the group: the click beside the rows added nothing.
        QCOMPARE(browser->history().size(), 2);
        QCOMPARE(browser->entityData().value("entityId").toInt(), -8);
    }

    // The tree scrolls to what undo and selections make current.
    void positionAtSelected()
    {
        EntityInspector *browser = inspector();
        // The inspector hands out the scroll view as a plain object; its height and contentY are
        // needed here.
        auto *scroll = qobject_cast<QQuickItem *>(browser->treeScrollView());
        for (int id : {10, 11, 13, 14})
            browser->selectByData("provider", id);
        // Each selection opens the branch that leads to its node. Together these nine make the
        // tree taller than its view, without which there would be nothing to scroll.
        for (int id : {100, 101, 102, 104, 105})
            browser->selectByData("enginery", id);
        // A row counts as in view if it lies entirely between contentY and contentY plus the
        // view's height. Half a pixel of tolerance absorbs rounding.
        const auto inView = [&](TreeItem *node) {
            const qreal top = node->mapToItem(browser->tree(), QPointF()).y();
            const qreal contentY = scroll->property("contentY").toReal();
            return contentY <= top + 0.5 && top + node->height() <= contentY + scroll->height() + 0.5;
        };
        QVERIFY2(browser->tree()->height() > scroll->height(), "the tree must not fit");
        browser->selectByData("enginery", 103);
        QVERIFY(scroll->property("contentY").toReal() > 0);
        QVERIFY(inView(findNode(rootNode(), "Smoke")));
        // The history now holds the project at 0, the nine selections at 1 to 9 and 103 at 10.
        // Nine steps back lead to position 1, which is provider 10, "Relay A", near the top of the
        // tree.
        for (int step = 0; step < 9; ++step)
            browser->undo();
        QCOMPARE(browser->tree()->current(), findNode(rootNode(), "Relay A"));
        QVERIFY(inView(findNode(rootNode(), "Relay A")));
    }

    void emptyProject()
    {
        ModelTesting::ProjectJson json;
        // A root made from a project record without servers, lines, devices or equipment.
        LiveProject empty(json.root());
        showProject(&empty);
        QVERIFY(openBar());
        QStringList lines;
        printTree(inspector()->tree()->topItems(), 0, lines);
        // Both sections are there even when empty. With no device groups in between, Equipments
        // gets -3 here, against -7 for the fixture.
        QCOMPARE(lines, QStringList({R"(Project {"id":-1,"type":"project"} open)",
                                     R"(  Hardware {"id":-2,"type":"Hardware"} open)",
                                     R"(  Equipments {"id":-3,"type":"Equipments"} open)"}));
        // This project was not given setForceInit(true), so its pages are told not to ask for
        // values.
        QCOMPARE(inspector()->forceInit(), false);
        QCOMPARE(inspector()->entityData().value("initialGet").toBool(), false);
        QCOMPARE(pageArray("members"), QJsonArray());
        // The bar is closed while the local model still exists, as its page reads from it.
        closeBar();
    }

    // Lines whose server has no live object still show, at the top of the
    // hardware, with their devices.
    void linesWithoutServerObjects()
    {
        // The same fixture, read afresh, but with the server creators removed, so the records of
        // the servers remain and their live objects do not.
        LiveProject live(fixtureRoot(), false);
        showProject(&live);
        QVERIFY(openBar());
        QStringList lines;
        printTree(inspector()->tree()->topItems(), 0, lines);
        // Skips the project's line and takes the hardware section with its first two lines. They
        // stand one level higher than under a server, and the group ids are still -3 to -6.
        const QStringList hardware = lines.mid(1, 11);
        QCOMPARE(hardware, (QStringList{R"(  Hardware {"id":-2,"type":"Hardware"} open)",
                                        R"(    KNX line {"id":3,"type":"manager"})",
                                        R"(      KnxDimmer {"id":-3,"type":"sName"})",
                                        R"(        Dimmer {"id":11,"type":"provider"})",
                                        R"(      KnxRelay {"id":-4,"type":"sName"})",
                                        R"(        Relay A {"id":10,"type":"provider"})",
                                        R"(        Relay B {"id":12,"type":"provider"})",
                                        R"(    DALI bus {"id":4,"type":"manager"})",
                                        R"(      DaliDimmer {"id":-5,"type":"sName"})",
                                        R"(        Ballast {"id":13,"type":"provider"})",
                                        R"(      DaliLightSensor {"id":-6,"type":"sName"})"}));
        // The line of the second server is kept as well, on the same level, although it has no
        // devices.
        QVERIFY(lines.contains(R"(    Empty line {"id":5,"type":"manager"})"));
        closeBar();
        // Shown before the local model is destroyed at the end of the function, so the view does
        // not keep a pointer to it.
        showProject(m_live.get());
    }

    // The thermostat's state tab: the values the controller reports, in
    // degrees Celsius; the set-point steps by the project's step within its
    // range and the switch toggles, each sent as a set item and shown once
    // answered.
    void thermostatState()
    {
        // Default options, so that the step and the range checked below do not depend on a loaded
        // project.
        Logic::Entities::EntityOptions::setProvider([] { return Logic::Entities::EntityOptions(); });
        // The provider is global to the program; it is taken away again even if a check fails.
        const auto cleanOptions = qScopeGuard([] { Logic::Entities::EntityOptions::setProvider(nullptr); });
        EntityTesting::RecordingManager &manager = m_live->manager;
        // As in hardwareControls(), but for the thermostat, equipment 104 of the shared model.
        const auto report = [&manager](int classId, Zenkot::SynDataBase *payload) {
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(new Zenkot::SynItem(nullptr, qint64(0)));
            item->action = Zenkot::Action::state;
            item->setAddress(new Zenkot::Address(104, classId));
            item->setData(payload);
            QMutexLocker lock(manager.variableManager()->mutex());
            manager.variableManager()->receiveSynItem(*item);
        };
        // A missing item gives "none", so a comparison fails with a readable text instead of
        // following a null pointer.
        const auto text = [this](const char *name) {
            QQuickItem *item = findItem(loadedPage(), QLatin1String(name));
            return item ? item->property("text").toString() : QStringLiteral("none");
        };
        const auto click = [this](const char *name) {
            QQuickItem *item = findItem(loadedPage(), QLatin1String(name));
            QVERIFY(item);
            QTest::mouseClick(m_view->window, Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };

        inspector()->selectByData("enginery", 104);
        verifyPage("thermoregulator", 104);
        // Three tabs where the project's page had two, so the bar has to add one.
        QCOMPARE(pageArray("pages"), QJsonArray({"Info", "State", "Providers"}));
        // The bar's tab row follows the page's tabs.
        QTRY_COMPARE(findItem(m_bar, "tab_2") ? findItem(m_bar, "tab_2")->property("text").toString() : QString(),
                     QStringLiteral("Providers"));
        // The new tabs are checked by caption before the click, as a tab_1 existed on the previous
        // page too.
        QTRY_COMPARE(findItem(m_bar, "tab_1")->property("text").toString(), QStringLiteral("State"));
        // Laid out once the row has placed the new tabs.
        QTRY_VERIFY(findItem(m_bar, "tab_1")->x() > findItem(m_bar, "tab_0")->x());
        clickTab(1);
        QTRY_COMPARE(caption(), QStringLiteral("State"));
        // The tab's content must be visible before its buttons can be clicked.
        QTRY_VERIFY(findItem(loadedPage(), "stateRows")->isVisible());
        // Nothing has answered yet, and an unknown value is shown as such, not as zero or "Off".
        QCOMPARE(text("targetValue"), QStringLiteral("No value"));
        QCOMPARE(text("onValue"), QStringLiteral("No value"));

        // Temperatures travel as hundredths of a kelvin: 29815 is 298.15 K, and less 273.15 that
        // is 25.0 degrees.
        report(Zenkot::ClassId::Thermoregulator_TargetTemperature, new Zenkot::AtomData<quint16>(29815));
        report(Zenkot::ClassId::Thermoregulator_On, new Zenkot::AtomData<bool>(true));
        QTRY_COMPARE(text("targetValue"), QString::fromUtf8("25.0 \u00B0C"));
        QCOMPARE(text("onValue"), QStringLiteral("On"));

        manager.clear();
        click("lowerButton");
        click("onValue");
        QTRY_COMPARE(manager.sent.size(), 2);
        QCOMPARE(manager.sentJson(0).value("address").toObject().value("class").toInt(), int(Zenkot::ClassId::Thermoregulator_TargetTemperature));
        // One step down is half a degree, or 50 in the units sent: 29815 - 50 = 29765.
        QCOMPARE(manager.sentJson(0).value("data").toObject().value("value").toInt(), 29765);
        // The switch showed "On", so the click asks for the opposite. The two items arrive in the
        // order of the clicks.
        QCOMPARE(manager.sentJson(1).value("data").toObject().value("value").toBool(), false);
        // The click alone does not change the display. It waits for the controller to report the
        // new value, which the next line does.
        QCOMPARE(text("targetValue"), QString::fromUtf8("25.0 \u00B0C"));
        report(Zenkot::ClassId::Thermoregulator_TargetTemperature, new Zenkot::AtomData<quint16>(29765));
        QTRY_COMPARE(text("targetValue"), QString::fromUtf8("24.5 \u00B0C"));

        // At the top of the range only the way down is open.
        report(Zenkot::ClassId::Thermoregulator_TargetTemperature, new Zenkot::AtomData<quint16>(30315));
        QTRY_COMPARE(findItem(loadedPage(), "raiseButton")->isEnabled(), false);
        // 30315 is 30.0 degrees, the upper end of the range; lowering is still possible from
        // there.
        QVERIFY(findItem(loadedPage(), "lowerButton")->isEnabled());
        manager.clear();
        click("raiseButton");
        // A fixed wait, because the test is for something that must not happen and there is no
        // event to wait for.
        QTest::qWait(100);
        QVERIFY(manager.sent.isEmpty());
    }

    // The bar on screen: the tree with its root row marked in the skin's colour.
    void screenshot()
    {
        const Logic::Skin *skin = currentSkin();
        QVERIFY(skin);
        const QColor selected = skin->inspectorBarSelected;
        // Pins the skin's own value first, so that a mismatch in the pixels below points to the
        // drawing and not to the skin.
        QCOMPARE(selected, QColor("#fd38ff"));
        QQuickItem *tree = inspector()->tree();
        TreeItem *root = rootNode();
        TreeItem *hardware = findNode(root, "Hardware");
        // Takes a new picture on each call. The point is four pixels from the row's right edge,
        // clear of the caption, and is scaled because the picture is in device pixels while the
        // scene is not.
        const auto pixel = [&](TreeItem *node) {
            const QImage image = m_view->window->grabWindow();
            const QPointF point = node->mapToScene(QPointF(node->width() - 4, node->height() / 2));
            return image.pixelColor(int(point.x() * image.devicePixelRatio()), int(point.y() * image.devicePixelRatio()));
        };
        QVERIFY(tree->isVisible() && tree->width() > 0 && tree->height() > root->height());
        // Polled, since the mark appears with a later frame.
        QTRY_COMPARE(pixel(root), selected);
        QVERIFY(pixel(hardware) != selected);

        // Selection moves the mark.
        inspector()->selectByData("Hardware", -2);
        // Once the new row has the colour, the old one is checked as well: a single row is marked
        // at a time.
        QTRY_COMPARE(pixel(hardware), selected);
        QVERIFY(pixel(root) != selected);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestInspector)
#include "tst_inspector.moc"
