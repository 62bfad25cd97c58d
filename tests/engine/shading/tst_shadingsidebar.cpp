// The shading group's side bar on the real main window with the embedded
// demo running through the real session (its couples answer in process): a
// tap on the shading tab shows the group alone with its panel. The hall's
// blinds and curtain are named with groups: the panel shows group 1's
// general blind as its group button over its members sorted by name, group
// 2's member under its caption, and the ungrouped ones (among them
// "Hall#1 left", whose mark is no plain number) under their kind. An
// entry's buttons drive its device, the group button the general blind,
// and grey below Editor the moment the rights say so; a tap on a name
// opens the device's shading bar.
// The older classes are driven the same way and open the inspector from
// the name.
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/authdata.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/entities/subgineryshell.h"
#include "logic/entities/shading/shadingtesting.h"
#include "logic/lkiruisession.h"
#include "zenkot/protocolenums.h"
#include "zenkot/units/storedchannel.h"

#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/shelltesting.h"

#include <QJsonDocument>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using ShadingTesting::channel;
using ShadingTesting::MotionState;

class TestShadingSideBar : public QObject
{
    Q_OBJECT


    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    bool m_jsonPackets = true;

    // The window as the program builds it on the embedded demo, with or
    // without JSON packets (the newer or the older shading classes).
    void startWindow(bool jsonPackets)
    {
        if (m_shell && m_jsonPackets == jsonPackets)
            return;
        QVERIFY(TestSupport::closeWindow(m_shell));
        m_jsonPackets = jsonPackets;
        m_shell = std::make_unique<TestSupport::ShellWindow>([jsonPackets](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setUseJSONPacketsInDemo(jsonPackets);
        });
        QVERIFY(m_shell->window());
        m_shell->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
    }

    SubgineryState *shading() const { return m_shell->root()->subgStates()[Bam::SubgineryType::Shading]; }
    Logic::Entities::SubgineryShell *group(int location) const
    {
        Logic::Entities::ILocation *place = m_shell->root()->project()->location(location);
        if (!place)
            return nullptr;
        for (Logic::Entities::SubgineryShell *each : place->subgineries())
            if (each->type() == Bam::SubgineryType::Shading)
                return each;
        return nullptr;
    }
    QObject *device(int devId) const { return m_shell->root()->project()->engineryById(devId); }
    // Rights on the hall's shading: its blinds Editor, its curtains as given.
    static QByteArray hallShading(const char *curtains)
    {
        return QStringLiteral(R"({"constraints":[{"locationID":512,"accessRights":"Editor","constraints":[)"
                              R"({"subgineryType":"Shading","accessRights":"Editor","constraints":[)"
                              R"({"engineryType":"Blind","accessRights":"Editor"},)"
                              R"({"engineryType":"Curtain","accessRights":"%1"}]}]}]})")
            .arg(QLatin1String(curtains))
            .toUtf8();
    }
    QQuickItem *panel() const
    {
        QQuickItem *found = m_shell->item(QStringLiteral("shadingSideBar"));
        return found && found->isVisible() ? found : nullptr;
    }
    // The shading tab of the left side bars.
    QQuickItem *shadingTab() const
    {
        QQuickItem *bars = m_shell->item(QStringLiteral("leftBars"));
        for (QQuickItem *bar : bars ? bars->childItems() : QList<QQuickItem *>()) {
            if (bar->property("subginery").toInt() == int(Bam::SubgineryType::Shading))
                return TestSupport::findItem(bar, QStringLiteral("tapArea"));
        }
        return nullptr;
    }
    // Shows the location and taps the shading tab until the group is alone
    // with its panel.
    void showAlone(int location)
    {
        m_shell->root()->setCurrentLocId(location);
        QTRY_VERIFY(group(location) && shadingTab() && shadingTab()->isVisible());
        QTRY_VERIFY(m_shell->scene()->currentLocationId() == location);
        m_shell->click(shadingTab());
        QTRY_COMPARE(shading()->state(), SubgineryState::MONOPOLY);
        QTRY_VERIFY(panel() && panel()->property("group").value<QObject *>() == group(location));
    }

    // The panel as it reads from top to bottom: each section's caption, its
    // group button as "[name] id", its members as "name id". Empty when an
    // item stands above the one before it.
    QStringList lines() const
    {
        QStringList result;
        qreal lastY = -1;
        const auto add = [&](QQuickItem *item, const QString &line) {
            const qreal y = item->mapToScene(QPointF(0, 0)).y();
            if (y <= lastY)
                return false;
            lastY = y;
            result << line;
            return true;
        };
        const auto entryLine = [](QQuickItem *entry, bool button) {
            const QString name = TestSupport::findItem(entry, QStringLiteral("name"))->property("text").toString();
            return (button ? '[' + name + ']' : name) + ' ' + QString::number(entry->property("devId").toInt());
        };
        for (int i = 0;; ++i) {
            QQuickItem *section = TestSupport::findItem(panel(), QStringLiteral("shadingSection_%1").arg(i));
            if (!section)
                return result;
            if (!add(TestSupport::findItem(section, QStringLiteral("caption")),
                     TestSupport::findItem(section, QStringLiteral("caption"))->property("text").toString()))
                return {};
            QQuickItem *button = TestSupport::findItem(section, QStringLiteral("groupButton"));
            if (button->isVisible() && !add(button, entryLine(button, true)))
                return {};
            for (int j = 0;; ++j) {
                QQuickItem *single = TestSupport::findItem(section, QStringLiteral("single_%1").arg(j));
                if (!single)
                    break;
                if (!add(single, entryLine(single, false)))
                    return {};
            }
        }
    }
    // The shown entry of a device: a group button or a member.
    QQuickItem *entry(int devId) const
    {
        QList<QQuickItem *> pending{panel()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (!item)
                continue;
            const QString name = item->objectName();
            if ((name == QLatin1String("groupButton") || name.startsWith(QLatin1String("single_")))
                && item->isVisible() && item->property("devId").toInt() == devId)
                return item;
            pending << item->childItems();
        }
        return nullptr;
    }
    QQuickItem *inEntry(int devId, const char *name) const
    {
        return TestSupport::findItem(entry(devId), QLatin1String(name));
    }
    static bool lit(const QQuickItem *button) { return button && button->property("checked").toBool(); }
    QString stateText(int devId) const
    {
        QQuickItem *text = inEntry(devId, "state");
        return text ? text->property("text").toString() : QString();
    }

private slots:
    void initTestCase() { startWindow(true); }

    void cleanup()
    {
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
        shading()->changeState(SubgineryState::EXPANDED);
        QTRY_VERIFY(!panel());
    }

    void cleanupTestCase() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    // Group buttons over their members sorted by name (the hall lists them
    // out of order), numbered groups first, then each kind's ungrouped ones.
    void groupsInOrder_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("hall") << Demo::hall
                              << QStringList{"Group 1",  "[Hall] 370",       "Hall left 371", "Hall right 372",
                                             "Group 2",  "Hall 374",         "Curtains",      "Hall curtain 375",
                                             "Blinds",   "Hall#1 left 373"};
        QTest::newRow("office, nothing grouped") << Demo::office101
                                                 << QStringList{"Curtains", "Curtain 236", "Blinds", "Blind 235"};
    }
    void groupsInOrder()
    {
        QFETCH(int, location);
        QFETCH(QStringList, expected);
        showAlone(location);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(lines(), expected);
        if (location == Demo::hall)
            QVERIFY(m_shell->saveScreenshot("shading-side-bar.png"));
        // Tapped again, the group shares the screen and the panel goes.
        m_shell->click(shadingTab());
        QTRY_COMPARE(shading()->state(), SubgineryState::EXPANDED);
        QTRY_VERIFY(!panel());
    }

    // An entry's buttons drive its own device: the group button the
    // group's general blind. The way lights while the device reports it.
    void buttonsDriveTheirDevice_data()
    {
        QTest::addColumn<int>("devId");
        QTest::newRow("group button: the general blind") << Demo::hallGeneralBlind;
        QTest::newRow("member of a group") << Demo::hallLeftBlind;
        QTest::newRow("ungrouped curtain") << Demo::hallCurtain;
    }
    void buttonsDriveTheirDevice()
    {
        QFETCH(int, devId);
        showAlone(Demo::hall);
        if (QTest::currentTestFailed())
            return;
        IStoredChannelProp *motion = channel(device(devId), "motion");
        IStoredChannelProp *level = channel(device(devId), "positionLevel");
        QVERIFY(motion && level);
        QTRY_VERIFY(level->state() == StoreType::IsValid && motion->value().toInt() == MotionState::Stopped);
        QTRY_COMPARE(stateText(devId), QStringLiteral("%1%").arg(qRound(level->value().toInt() / 100.0)));

        // Towards the end it is farther from.
        const bool closing = level->value().toInt() < 5000;
        const char *way = closing ? "closeButton" : "openButton";
        const char *otherWay = closing ? "openButton" : "closeButton";
        m_shell->click(inEntry(devId, way));
        QTRY_COMPARE(motion->value().toInt(), int(closing ? MotionState::Closing : MotionState::Opening));
        QTRY_VERIFY(lit(inEntry(devId, way)));
        QVERIFY(!lit(inEntry(devId, otherWay)));
        QCOMPARE(stateText(devId), closing ? QStringLiteral("Closing") : QStringLiteral("Opening"));
        if (devId == Demo::hallGeneralBlind)
            QVERIFY(m_shell->saveScreenshot("shading-side-bar-general.png"));

        m_shell->click(inEntry(devId, "stopButton"));
        QTRY_COMPARE(motion->value().toInt(), int(MotionState::Stopped));
        QTRY_VERIFY(!lit(inEntry(devId, way)));
        QTRY_COMPARE(stateText(devId), QStringLiteral("%1%").arg(qRound(level->value().toInt() / 100.0)));
    }

    // A tap on a name opens that device's shading bar.
    void nameOpensTheShadingBar_data()
    {
        QTest::addColumn<int>("devId");
        QTest::newRow("group button") << Demo::hallGeneralBlind;
        QTest::newRow("member") << Demo::hallLeftBlind;
    }
    void nameOpensTheShadingBar()
    {
        QFETCH(int, devId);
        showAlone(Demo::hall);
        if (QTest::currentTestFailed())
            return;
        m_shell->click(inEntry(devId, "nameArea"));
        ModalBar *bar = nullptr;
        QTRY_VERIFY((bar = TestSupport::openBars(m_shell->container(), QStringLiteral("shadingModalBar")).value(0)));
        QCOMPARE(bar->property("object").value<QObject *>(), device(devId));
    }

    // Each device's own right: below Editor the session refuses its
    // commands, so its buttons grey and a click sends nothing. A right on
    // the hall alone names none of its equipment. The rights arrive while
    // the panel is shown and the buttons follow at once, back again when
    // the user's rights grow.
    void rightsGreyTheButtons_data()
    {
        QTest::addColumn<QByteArray>("constraints");
        QTest::addColumn<QVector<bool>>("enabled"); // the general blind, a member, the curtain
        QTest::newRow("blinds editor, curtains reviewer")
            << hallShading("Reviewer") << QVector<bool>{true, true, false};
        QTest::newRow("the hall only")
            << QByteArray(R"({"constraints":[{"locationID":512,"accessRights":"Editor"}]})")
            << QVector<bool>{false, false, false};
    }
    void rightsGreyTheButtons()
    {
        QFETCH(QByteArray, constraints);
        QFETCH(QVector<bool>, enabled);
        auto noRights = qScopeGuard([this] {
            m_shell->session()->authData()->clear();
            m_shell->session()->session().clearAccessRights();
        });
        showAlone(Demo::hall);
        if (QTest::currentTestFailed())
            return;
        const int devices[] = {Demo::hallGeneralBlind, Demo::hallLeftBlind, Demo::hallCurtain};
        // Each button's enabled state against the expected one; empty when all agree.
        const auto misfits = [&](const QVector<bool> &expected) {
            QStringList wrong;
            for (int i = 0; i < 3; ++i) {
                for (const char *button : {"openButton", "stopButton", "closeButton"}) {
                    QQuickItem *found = inEntry(devices[i], button);
                    if (!found || found->isEnabled() != expected.at(i))
                        wrong << QStringLiteral("%1 of %2").arg(button).arg(devices[i]);
                }
            }
            return wrong.join(", ");
        };
        // The curtain's open glyph as the window shows it.
        const auto curtainInk = [this] {
            QQuickItem *button = inEntry(Demo::hallCurtain, "openButton");
            return TestSupport::inkOf(m_shell->window()->grabWindow(), button).ratio;
        };
        IStoredChannelProp *motion = channel(device(Demo::hallCurtain), "motion");
        QTRY_VERIFY(motion->state() == StoreType::IsValid && motion->value().toInt() == MotionState::Stopped);
        QCOMPARE(misfits({true, true, true}), QString());
        const double openInk = curtainInk();

        // What the user service says the user may do, as its answer arrives.
        m_shell->session()->authData()->setConstraints(QJsonDocument::fromJson(constraints).object());
        QCOMPARE(misfits(enabled), QString());
        const double greyInk = curtainInk();
        QVERIFY2(greyInk < openInk * 0.7, qPrintable(QStringLiteral("%1 before, %2 now").arg(openInk).arg(greyInk)));
        if (enabled.at(0))
            QVERIFY(m_shell->saveScreenshot("shading-side-bar-rights.png"));
        m_shell->click(inEntry(Demo::hallCurtain, "closeButton"));
        m_shell->click(inEntry(Demo::hallCurtain, "openButton"));
        QTest::qWait(500); // nothing is to happen
        QCOMPARE(motion->value().toInt(), int(MotionState::Stopped));

        // Editor over all of the hall's shading.
        m_shell->session()->authData()->setConstraints(QJsonDocument::fromJson(hallShading("Editor")).object());
        QCOMPARE(misfits({true, true, true}), QString());
    }

    // The older classes report each way as a boolean and take no position:
    // the group button drives the general blind, its name opens the
    // inspector's page of it.
    void olderClasses()
    {
        startWindow(false);
        if (QTest::currentTestFailed())
            return;
        showAlone(Demo::hall);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(lines().mid(0, 3), (QStringList{"Group 1", "[Hall] 370", "Hall left 371"}));
        QObject *general = device(Demo::hallGeneralBlind);
        IStoredChannelProp *closingNow = channel(general, "isClosing");
        IStoredChannelProp *openingNow = channel(general, "isOpening");
        IStoredChannelProp *level = channel(general, "closenessLevel");
        QVERIFY(closingNow && openingNow && level && !channel(general, "positionLevel"));
        QTRY_COMPARE(level->state(), StoreType::IsValid);
        QTRY_VERIFY(!closingNow->value().toBool() && !openingNow->value().toBool());
        const bool closing = level->value().toInt() < 50;
        IStoredChannelProp *moving = closing ? closingNow : openingNow;
        m_shell->click(inEntry(Demo::hallGeneralBlind, closing ? "closeButton" : "openButton"));
        QTRY_VERIFY(moving->value().toBool());
        QTRY_VERIFY(lit(inEntry(Demo::hallGeneralBlind, closing ? "closeButton" : "openButton")));
        QCOMPARE(stateText(Demo::hallGeneralBlind), closing ? QStringLiteral("Closing") : QStringLiteral("Opening"));
        m_shell->click(inEntry(Demo::hallGeneralBlind, "stopButton"));
        QTRY_VERIFY(!moving->value().toBool());
        QTRY_COMPARE(stateText(Demo::hallGeneralBlind), QStringLiteral("%1%").arg(level->value().toInt()));

        m_shell->session()->bamCfg()->setLogged(true);
        m_shell->click(inEntry(Demo::hallGeneralBlind, "nameArea"));
        QTRY_VERIFY(m_shell->inspectorPage() && m_shell->inspectorPage()->objectName() == "shadingEquipment");
        QCOMPARE(m_shell->inspectorPage()->property("entityId").toInt(), Demo::hallGeneralBlind);
        QVERIFY(TestSupport::openBars(m_shell->container(), QStringLiteral("shadingModalBar")).isEmpty());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShadingSideBar)
#include "tst_shadingsidebar.moc"
