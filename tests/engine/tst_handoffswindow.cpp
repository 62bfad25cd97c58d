// Hand-offs of the real main window over the running embedded demo, each
// driven with the mouse through the page that reaches it: the user's rights
// from the user service grey the bars and side-bar buttons whose commands
// the session would refuse; the climate side bar's group bar shows and
// switches what the project configures for the group; the coworking side
// bar lists everything the project books and opens a resource's booking
// bar; a dynamic lamp's scenes are round fading buttons; a server found on
// the network shows what it says of itself as a tree. Screenshots of the
// climate group bar and of a bar for a viewer are kept beside the test.
#include "engine/controls/lighting/baselightcontrols.h"
#include "engine/fadingcontrol.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/modalbar.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "logic/authdata.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/dynamiclightobject.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "engine/shelltesting.h"
#include "support/discoverypeers.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"

#include <QJsonArray>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Bam::SubgineryType;

class TestHandOffsWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    QQuickWindow *window() const { return m_shell->window(); }
    Mnemo *scene() const { return m_shell->scene(); }
    ModalBar *shownBar(const QString &name) const
    {
        return TestSupport::openBars(m_shell->container(), name, TestSupport::ClosingBars::LeftOut).value(0);
    }
    // The bar of name once it shows and its opening is over.
    ModalBar *openedBar(const QString &name) const
    {
        ModalBar *bar = nullptr;
        if (!QTest::qWaitFor([&] { return (bar = shownBar(name)) != nullptr; }, 30000))
            return nullptr;
        return TestSupport::waitOpened(bar) ? bar : nullptr;
    }
    // The side bar of a subginery kind.
    QQuickItem *sideBar(SubgineryType::Enum kind) const
    {
        for (const char *column : {"leftBars", "rightBars"}) {
            QQuickItem *bars = m_shell->item(QLatin1String(column));
            for (QQuickItem *each : bars ? bars->childItems() : QList<QQuickItem *>()) {
                if (each->property("subginery").toInt() == int(kind))
                    return each;
            }
        }
        return nullptr;
    }
    QQuickItem *sideBarItem(SubgineryType::Enum kind, const QString &name) const
    {
        return TestSupport::findItem(sideBar(kind), name);
    }
    void showLocation(int location)
    {
        m_shell->root()->setCurrentLocId(location);
        QTRY_VERIFY(scene()->currentLocationId() == location && !scene()->animator()->running());
    }
    // What the user service says the user may do, as its answer arrives.
    void grantRights(const char *constraints)
    {
        m_shell->session()->authData()->setConstraints(QJsonDocument::fromJson(constraints).object());
    }
    // A channel property of an object, as QML reads it.
    static QObject *unit(QObject *object, const char *name)
    {
        return object ? object->property(name).value<QObject *>() : nullptr;
    }
    // The outline's chip of the equipment named name.
    QQuickItem *outlineChip(const QString &name) const
    {
        QList<QQuickItem *> pending{m_shell->item("projectOutline")};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (!next)
                continue;
            if (next->objectName() == "outlineEnginery") {
                for (QQuickItem *child : next->childItems())
                    if (child->property("text").toString() == name)
                        return next;
            }
            pending << next->childItems();
        }
        return nullptr;
    }
    Logic::Entities::ClimateObject *climate() const
    {
        return qobject_cast<Logic::Entities::ClimateObject *>(
            m_shell->root()->project()->subgineryById(Demo::officeClimate));
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        QVERIFY(TestSupport::startWindow(m_shell, [](System::CoreOptions &options) { options.setMnemoAnimated(false); }));
        m_shell->sessionSettings.setOperReportMode(false);
        QTRY_VERIFY(TestSupport::openBars(m_shell->container(), "loadingModalBar").isEmpty());
    }
    void cleanup()
    {
        m_shell->options.setStart3D(true);
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
    }
    void cleanupTestCase()
    {
        if (!m_shell)
            return;
        m_shell->session()->releaseProject();
        QTRY_VERIFY(!m_shell->root()->project());
        m_shell.reset();
    }

    // The climate group as one device: the configured member kinds with
    // their counts, the offered choices only, a switch and a choice that
    // reach the group once its couple has answered.
    void climateGroupBar()
    {
        showLocation(Demo::office101);
        Logic::Entities::ClimateObject *group = climate();
        QVERIFY(group);
        QQuickItem *button = sideBarItem(SubgineryType::Climate, "groupButton");
        QVERIFY(button && button->isVisible());
        m_shell->click(button);
        ModalBar *bar = openedBar("climateGroupModalBar");
        QVERIFY(bar);
        QCOMPARE(TestSupport::findItem(bar, "caption")->property("text").toString(), group->name());

        struct Row
        {
            const char *name;
            const char *caption;
        };
        for (const Row &row : {Row{"temperatureRow", "Temperature (2)"}, Row{"thermostatsRow", "Thermostats (2)"},
                               Row{"heatedFloorsRow", "Heated floors (1)"}, Row{"fansRow", "Fans (1)"}}) {
            QQuickItem *line = TestSupport::findItem(bar, QLatin1String(row.name));
            QVERIFY2(line && line->isVisible(), row.name);
            QCOMPARE(line->property("caption").toString(), QLatin1String(row.caption));
        }
        // The demo offers three presets, four modes, four fan speeds and
        // three louver positions; Heat+ and Stop are not among its modes.
        const auto choices = [bar](const char *row) {
            QStringList texts;
            QQuickItem *line = TestSupport::findItem(bar, QLatin1String(row));
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                for (QQuickItem *child : item->childItems()) {
                    if (child->objectName().startsWith(QLatin1String("enum")))
                        texts << child->childItems().value(0)->property("text").toString();
                    walk(child);
                }
            };
            if (line)
                walk(line);
            return texts;
        };
        QCOMPARE(choices("presetRow"), (QStringList{"Manual", "Auto", "Comfort"}));
        QCOMPARE(choices("modeRow"), (QStringList{"Auto", "Cooling", "Heating", "Ventilation"}));
        QCOMPARE(choices("fanSpeedRow"), (QStringList{"Auto", "Low", "Medium", "High"}));
        QCOMPARE(choices("louverRow"), (QStringList{"Auto", "Horizontal", "Vertical"}));
        QTRY_VERIFY(m_shell->saveScreenshot("handoffs-climategroup.png"));

        // Heating for the whole group, and its thermostats switched over.
        m_shell->click(TestSupport::findItem(bar, "enumModeHeating"));
        QTRY_COMPARE(unit(group, "mode")->property("value").toInt(), int(Bam::Mode::Heating));
        QTRY_VERIFY(TestSupport::findItem(bar, "enumModeHeating")->property("lit").toBool());
        QObject *thermostats = unit(group, "trsOn");
        QTRY_VERIFY(thermostats->property("state").toInt() == int(StoreType::IsValid));
        const bool wasOn = thermostats->property("value").toBool() && !thermostats->property("isInconsistent").toBool();
        m_shell->click(TestSupport::findItem(bar, "thermostatsSwitch"));
        QTRY_COMPARE(thermostats->property("value").toBool(), !wasOn);
        QTRY_COMPARE(TestSupport::findItem(bar, "thermostatsSwitch")->property("on").toBool(), !wasOn);
    }

    // The user's rights as the user service hands them, while the side bars
    // and a bar are shown: what the session would refuse greys at once,
    // history below Reviewer goes; without rights everything stays open.
    void rightsGreyWhatIsRefused_data()
    {
        QTest::addColumn<QByteArray>("constraints");
        QTest::addColumn<bool>("barReadOnly");
        QTest::addColumn<bool>("mechanicsEnabled");
        QTest::addColumn<bool>("chartShown");
        QTest::newRow("no rights handed") << QByteArray() << false << true << true;
        QTest::newRow("editor") << QByteArray(R"({"constraints":[{"locationID":505,"accessRights":"Editor"}]})")
                                << false << true << true;
        QTest::newRow("reviewer") << QByteArray(R"({"constraints":[{"locationID":505,"accessRights":"Reviewer"}]})")
                                  << true << false << true;
        QTest::newRow("another place only")
            << QByteArray(R"({"constraints":[{"locationID":507,"accessRights":"Editor"}]})") << true << false << false;
    }
    void rightsGreyWhatIsRefused()
    {
        QFETCH(QByteArray, constraints);
        QFETCH(bool, barReadOnly);
        QFETCH(bool, mechanicsEnabled);
        QFETCH(bool, chartShown);
        // Back to a session without rights from a user service.
        auto noRights = qScopeGuard([this] {
            m_shell->session()->authData()->clear();
            m_shell->session()->session().clearAccessRights();
        });
        showLocation(Demo::office101);
        QQuickItem *mechanics = sideBarItem(SubgineryType::Mechanics, "mechanicsButton");
        QQuickItem *chart = sideBarItem(SubgineryType::Climate, "chartButton");
        QVERIFY(mechanics && chart);
        QTRY_VERIFY(mechanics->property("item").value<QQuickItem *>());
        m_shell->click(sideBarItem(SubgineryType::Climate, "groupButton"));
        ModalBar *bar = openedBar("climateGroupModalBar");
        QVERIFY(bar);
        QQuickItem *note = TestSupport::findItem(bar, "readOnlyNote");
        QVERIFY(note);
        // What the side bar and the open bar show, against the expected.
        const auto check = [&](bool readOnly, bool mechanicsOn, bool chartOn) {
            QCOMPARE(mechanics->isEnabled(), mechanicsOn);
            QCOMPARE(chart->isVisible(), chartOn);
            QCOMPARE(bar->property("readOnly").toBool(), readOnly);
            QCOMPARE(note->isVisible(), readOnly);
            QCOMPARE(TestSupport::findItem(bar, "body")->isEnabled(), !readOnly);
        };
        check(false, true, true);
        if (QTest::currentTestFailed() || constraints.isEmpty())
            return;

        // The rights arrive while both are shown and take hold at once.
        grantRights(constraints.constData());
        check(barReadOnly, mechanicsEnabled, chartShown);
        if (QTest::currentTestFailed())
            return;
        if (barReadOnly) {
            QCOMPARE(note->property("text").toString(), QString("View only"));
            QTRY_VERIFY(m_shell->saveScreenshot("handoffs-viewonly.png"));
            // A click on the greyed switch sends nothing.
            QObject *fans = unit(climate(), "fansOn");
            QTRY_VERIFY(fans->property("state").toInt() == int(StoreType::IsValid));
            const QVariant before = fans->property("value");
            m_shell->click(TestSupport::findItem(bar, "fansSwitch"));
            QTest::qWait(500); // nothing is to happen
            QCOMPARE(fans->property("value"), before);
        }
        // The user's rights grow again: everything opens.
        grantRights(R"({"constraints":[{"locationID":505,"accessRights":"Editor"}]})");
        check(false, true, true);
    }

    // Everything the project books, listed from the coworking side bar; a
    // tap opens the resource's own booking bar.
    void coworkingRooms()
    {
        showLocation(Demo::building);
        QQuickItem *button = sideBarItem(SubgineryType::Coworking, "groupButton");
        QVERIFY(button && button->isVisible());
        m_shell->click(button);
        ModalBar *bar = openedBar("coworkingRoomsModalBar");
        QVERIFY(bar);
        QObject *list = TestSupport::findItem(bar, "resourceList");
        QVERIFY(list);
        // Two meeting rooms first, then the two desks.
        QTRY_COMPARE(list->property("count").toInt(), 4);
        const QVariantList resources = bar->property("resources").toList();
        QStringList kinds;
        for (const QVariant &resource : resources)
            kinds << resource.value<QObject *>()->property("name").toString();
        QCOMPARE(kinds.mid(2), (QStringList{"Desk 1", "Desk 2"}));
        m_shell->click(TestSupport::findItem(bar, "resource_281"));
        ModalBar *booking = openedBar("coworkingResModalBar");
        QVERIFY(booking);
        QCOMPARE(TestSupport::findItem(booking, "caption")->property("text").toString(), QString("Desk 1"));
    }

    // Where the scene is not drawn, a lamp's chip in the outline opens the
    // lamp's own bar, as holding or tapping it on the scene would.
    void outlineChipsOpenLampBars_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("bar");
        QTest::newRow("dynamic lamp") << "Facade light" << "dimmerScenesModalBar";
        QTest::newRow("emergency unit") << "Exit light" << "emergencyUnitBar";
    }
    void outlineChipsOpenLampBars()
    {
        QFETCH(QString, chip);
        QFETCH(QString, bar);
        showLocation(Demo::lobby);
        QTRY_VERIFY(scene()->findControl(Demo::facadeLight) && scene()->findControl(Demo::facadeLight)->valid());
        m_shell->options.setStart3D(false);
        QQuickItem *found = nullptr;
        QTRY_VERIFY((found = outlineChip(chip)) != nullptr);
        m_shell->click(found);
        QVERIFY(openedBar(bar));
        QVERIFY(TestSupport::openBars(m_shell->container(), "bamLoginModalBar").isEmpty());
        m_shell->options.setStart3D(true);
    }

    // The scenes of a dynamic lamp are round fading buttons: a click plays
    // the scene and the button's highlight fades after the release.
    void sceneButtonsFade()
    {
        showLocation(Demo::lobby);
        auto *facade = qobject_cast<Controls::BaseLightControl *>(scene()->findControl(Demo::facadeLight));
        QVERIFY(facade);
        QTRY_VERIFY(facade->valid());
        m_shell->options.setStart3D(false);
        QQuickItem *chip = nullptr;
        QTRY_VERIFY((chip = outlineChip("Facade light")) != nullptr);
        m_shell->click(chip);
        ModalBar *bar = openedBar("dimmerScenesModalBar");
        m_shell->options.setStart3D(true);
        QVERIFY(bar);
        auto *button = qobject_cast<FadingControl *>(TestSupport::findItem(bar, "sceneButton1"));
        QVERIFY(button);
        auto *lamp = dynamic_cast<Logic::Entities::DynamicLightObject *>(facade->equipment());
        QVERIFY(lamp);
        QVERIFY(lamp->scenes().size() > 1);
        const int scene = int(lamp->scenes().at(1).index());
        QSignalSpy decay(button, &FadingControl::decayChanged);
        m_shell->click(button);
        QTRY_VERIFY(decay.count() > 0);
        QTRY_COMPARE(unit(lamp, "index")->property("value").toInt(), scene);
        // The highlight fades out on its own.
        QTRY_COMPARE(button->decay(), 0.0f);
    }

    // The skin's two thumb gradients reach the thumbs of the shading lever
    // (as a shading control makes it) and of the stored slider, and follow a
    // change of skin.
    void thumbGradients_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("thumb");
        QTest::newRow("shading lever") << "Classic/Common/Controls/ShutterCtrl1Dim" << "thumb";
        QTest::newRow("stored slider") << "Classic/Common/Controls/StoredSlider" << "handle";
    }
    void thumbGradients()
    {
        QFETCH(QString, item);
        QFETCH(QString, thumb);
        QQuickItem *made = m_shell->root()->createItem(item);
        QVERIFY(made);
        const auto lastStop = [&] {
            QQuickItem *part = TestSupport::findItem(made, thumb);
            // The rectangle keeps its gradient as a script value.
            const QVariant held = part ? part->property("gradient") : QVariant();
            QObject *gradient = held.userType() == qMetaTypeId<QJSValue>() ? held.value<QJSValue>().toQObject()
                                                                           : held.value<QObject *>();
            QQmlListReference stops(gradient, "stops");
            QObject *last = stops.isValid() && stops.count() > 0 ? stops.at(stops.count() - 1) : nullptr;
            return last ? last->property("color").value<QColor>().name() : QString();
        };
        QCOMPARE(lastStop(), QString("#323232"));
        m_shell->options.setSkin("White");
        QTRY_COMPARE(lastStop(), QString("#888888"));
        m_shell->options.setSkin("Default");
        QTRY_COMPARE(lastStop(), QString("#323232"));
        m_shell->root()->releaseItem(&made);
    }

    // A server found on the network: its info button shows the server's
    // own description as a tree of its keys.
    void serverInfoTree()
    {
        const QJsonObject listen{{"address", "10.0.0.5"}, {"port", 6000}, {"service", "kiro3"}, {"protocol", "tcp"}};
        const QJsonObject reply{
            {"kdp", "1.0"},
            {"server", QJsonObject{{"date", "2026-01-10T09:00:00"}, {"build", 42}, {"version", "3.1"},
                                   {"listen", QJsonArray{listen}}}},
            {"project", QJsonObject{{"id", 7}, {"name", "tower"}, {"title", "Tower"}, {"version", 3}}},
            {"hardware", QJsonObject{{"interfaces", QJsonArray{QJsonObject{{"ip", "10.0.0.5"}}}}}}};
        TestSupport::DiscoveryPeers peer(
            {{QHostAddress(QHostAddress::LocalHost), QJsonDocument(reply).toJson(QJsonDocument::Compact)}});
        QVERIFY(peer.bound);
        peer.pointFinderAt();
        m_shell->click(m_shell->item("findServerButton"));
        QQuickItem *finder = nullptr;
        QTRY_VERIFY((finder = m_shell->item("findServerModalBar")) != nullptr);
        QQuickItem *info = nullptr;
        QTRY_VERIFY((info = TestSupport::findItem(finder, "serverInfoButton")) != nullptr && info->isVisible());
        m_shell->click(info);
        ModalBar *bar = openedBar("serverInfoModalBar");
        QVERIFY(bar);
        auto *tree = qobject_cast<TreeControl *>(TestSupport::findItem(bar, "infoTree"));
        QVERIFY(tree);
        QStringList keys;
        for (TreeItem *item : tree->topItems())
            keys << item->property("caption").toString();
        QVERIFY2(keys.contains("project") && keys.contains("server"), qPrintable(keys.join(", ")));
        bar->close();
        QTRY_VERIFY(!shownBar("serverInfoModalBar"));
        m_shell->click(TestSupport::findItem(finder, "closeButton"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestHandOffsWindow)
#include "tst_handoffswindow.moc"
