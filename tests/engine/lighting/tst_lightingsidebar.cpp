// The lighting group's side bar on the real main window with the embedded
// demo running through the real session (its couples answer in process):
// a tap on the lighting tab shows the group alone with its panel; the
// panel's page switch shows the group's sensors or its lighting area, with
// their labels, on the grabbed window; its buttons switch all lamps and the
// sensor regulation, set the group level, save (once confirmed, with the
// confirmation chime) and recall the scenes, and open the table of the
// emergency units, whose buttons start and stop their tests.
#include "engine/controls/lighting/lightingareacontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/modalbar.h"
#include "engine/quoraudio.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/lighting/emergencyunitobject.h"
#include "logic/entities/lighting/lightingsubgineryobject.h"
#include "logic/entities/lighting/sensorobjects.h"
#include "logic/entities/project.h"
#include "zenkot/classid.h"
#include "zenkot/units/lbkfunit.h"

#include "support/tempenvironment.h"
#include "support/textreader.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/labelprobes.h"
#include "engine/shelltesting.h"

#include <QPointer>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::EmergencyUnitObject;
using Logic::Entities::LightingObject;

class TestLightingSideBar : public QObject
{
    Q_OBJECT

private:
    static constexpr const char *exitLightName = "Exit light";

    TestSupport::TempEnvironment m_environment;
    TestSupport::TextReader m_reader;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    SubgineryState *lighting() const { return m_shell->root()->subgStates()[Bam::SubgineryType::Lighting]; }
    LightingObject *group(int location) const
    {
        Logic::Entities::ILocation *place = m_shell->root()->project()->location(location);
        if (!place)
            return nullptr;
        for (Logic::Entities::SubgineryShell *each : place->subgineries())
            if (auto *found = qobject_cast<LightingObject *>(each))
                return found;
        return nullptr;
    }
    QQuickItem *panel() const
    {
        QQuickItem *found = m_shell->item(QStringLiteral("lightingSideBar"));
        return found && found->isVisible() ? found : nullptr;
    }
    QQuickItem *panelItem(const QString &name) const { return TestSupport::findItem(panel(), name); }
    // The lighting tab of the left side bars.
    QQuickItem *lightingTab() const
    {
        QQuickItem *bars = m_shell->item(QStringLiteral("leftBars"));
        for (QQuickItem *bar : bars ? bars->childItems() : QList<QQuickItem *>()) {
            if (bar->property("subginery").toInt() == int(Bam::SubgineryType::Lighting))
                return TestSupport::findItem(bar, QStringLiteral("tapArea"));
        }
        return nullptr;
    }
    // Shows the location and taps the lighting tab until the group is alone
    // with its panel.
    void showAlone(int location)
    {
        m_shell->root()->setCurrentLocId(location);
        QTRY_VERIFY(group(location) && lightingTab() && lightingTab()->isVisible());
        QTRY_VERIFY(m_shell->scene()->currentLocationId() == location);
        m_shell->click(lightingTab());
        QTRY_COMPARE(lighting()->state(), SubgineryState::MONOPOLY);
        QTRY_VERIFY(panel() && panel()->property("group").value<QObject *>() == group(location));
    }
    bool lampsAre(LightingObject *lights, bool on) const
    {
        int lamps = 0;
        for (const auto &child : lights->children()) {
            if (auto *lamp = dynamic_cast<Logic::Entities::ILightingObject *>(child.data())) {
                ++lamps;
                if (lamp->isOn() != on)
                    return false;
            }
        }
        return lamps > 0;
    }
    static bool lit(const QQuickItem *button) { return button && button->property("checked").toBool(); }
    // Whether the window now reads phrase (words apart by blanks) in the
    // area, a balloon or the header's filter button (light on dark); what it
    // reads goes to seen.
    bool reads(const QRect &area, const QString &phrase, bool lightOnDark, QString *seen)
    {
        m_shell->laidOut();
        const QStringList words = phrase.split(' ');
        const QVector<TestSupport::TextReader::Word> read =
            m_reader.wordsIn(m_shell->window()->grabWindow(), area, words, lightOnDark);
        *seen = TestSupport::TextReader::textOf(read);
        return TestSupport::TextReader::phraseOf(read, words) != nullptr;
    }
    // Waits until the header's filter button reads name, and each device's
    // balloon its text (a tap shows at the next frames): empty then, else
    // what was read instead.
    QString buttonReads(const QString &name)
    {
        const auto shown = [this] {
            QQuickItem *button = m_shell->item(QStringLiteral("lightFilterButton"));
            // With a margin of the header's ground around the words.
            return button && button->isVisible()
                       ? button->mapRectToScene(QRectF(0, 0, button->width(), button->height()))
                             .toAlignedRect()
                             .adjusted(-8, -8, 8, 8)
                       : QRect();
        };
        QString seen;
        return QTest::qWaitFor([&] { return reads(shown(), name, true, &seen); }, 30000)
                   ? QString()
                   : QStringLiteral("the filter button reads \"%1\", not \"%2\"").arg(seen, name);
    }
    QString balloonsRead(const QVector<int> &devices, const QStringList &texts)
    {
        QString seen;
        for (int i = 0; i < devices.size(); ++i) {
            const auto balloon = [&] { return TestSupport::balloonOf(m_shell->scene(), devices[i]); };
            if (!QTest::qWaitFor([&] { return reads(balloon(), texts[i], false, &seen); }, 30000))
                return QStringLiteral("%1's balloon reads \"%2\", not \"%3\"").arg(devices[i]).arg(seen, texts[i]);
        }
        return QString();
    }
    QList<ModalBar *> bars(const QString &name) const { return TestSupport::openBars(m_shell->container(), name); }
    ModalBar *shownBar(const QString &name) const
    {
        const QList<ModalBar *> list = bars(name);
        return list.size() == 1 && TestSupport::waitOpened(list.first()) ? list.first() : nullptr;
    }
    // Switches all lamps with the panel's button and waits until they are.
    void switchLamps(LightingObject *lights, bool on)
    {
        m_shell->click(panelItem(on ? QStringLiteral("lampsOn") : QStringLiteral("lampsOff")));
        QTRY_VERIFY(lampsAre(lights, on));
        QTRY_VERIFY(lit(panelItem(on ? QStringLiteral("lampsOn") : QStringLiteral("lampsOff"))));
    }
    // The scene's save button, then accept or reject in the confirmation.
    void saveScene(bool accept)
    {
        m_shell->click(panelItem(QStringLiteral("scene1Save")));
        ModalBar *confirm = nullptr;
        QTRY_VERIFY((confirm = shownBar(QStringLiteral("confirmModalBar"))) != nullptr);
        QCOMPARE(confirm->property("message").toString(), QStringLiteral("Save the present lighting as scene 1?"));
        m_shell->click(TestSupport::findItem(confirm, accept ? QStringLiteral("acceptButton") : QStringLiteral("rejectButton")));
        QTRY_VERIFY(bars(QStringLiteral("confirmModalBar")).isEmpty());
    }
    // The demo's function unit of the exit light with class id classId.
    Zenkot::LbkFUnit<bool> *exitLightUnit(int classId) const
    {
        QObject *couple = m_shell->demoCouple(Demo::exitLight);
        for (auto *unit : couple ? couple->findChildren<Zenkot::LbkFUnitBase *>() : QList<Zenkot::LbkFUnitBase *>())
            if (unit->classId() == classId)
                return dynamic_cast<Zenkot::LbkFUnit<bool> *>(unit);
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        // The demo's guest; the confirmations are the user's to answer.
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
        }, TestSupport::ShellWindow::User::Guest, TestSupport::LoadMessages::Left);
        QVERIFY(m_shell->window());
        m_shell->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
    }

    void cleanup()
    {
        m_shell->options.setShowLabels(false);
        m_shell->options.setLightFilter(System::LightFilter::Brightness);
        m_shell->options.setLightSensFilter(System::LightSensFilter::Address);
        m_shell->options.setLightAreaFilter(System::LightAreaFilter::State);
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
        lighting()->changeState(SubgineryState::EXPANDED);
        QTRY_VERIFY(!panel());
    }

    void cleanupTestCase() { QVERIFY(TestSupport::closeWindow(m_shell)); }

    // The panel shows the parts of the kinds the location's group has.
    void partsFollowTheGroup_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("open space") << Demo::openSpace
                                    << QStringList{"lampsPage", "areasPage", "sensorsPage", "lamps", "groupLevel",
                                                   "scene1Recall", "scene2Save", "lightSensors", "presenceSensors"}
                                    << QStringList{"emergencyUnitsButton"};
        // Lamps only: no page to switch to.
        QTest::newRow("lobby") << Demo::lobby
                               << QStringList{"lamps", "groupLevel", "scene1Recall", "emergencyUnitsButton"}
                               << QStringList{"pages", "lightSensors", "presenceSensors"};
    }
    void partsFollowTheGroup()
    {
        QFETCH(int, location);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        showAlone(location);
        for (const QString &name : shown)
            QVERIFY2(panelItem(name) && panelItem(name)->isVisible(), qPrintable(name));
        for (const QString &name : hidden)
            QVERIFY2(!panelItem(name) || !panelItem(name)->isVisible(), qPrintable(name));
        // Tapped again, the group shares the screen and the panel goes.
        m_shell->click(lightingTab());
        QTRY_COMPARE(lighting()->state(), SubgineryState::EXPANDED);
        QTRY_VERIFY(!panel());
    }

    // A tap on a page shows its equipment's labels on the grabbed window
    // (each balloon against the same window with labels off); out of the
    // group's alone view the lamps' page comes back.
    void pagesShowTheirLabels_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("layer");
        QTest::addColumn<QVector<int>>("devices");
        QTest::newRow("sensors") << "sensorsPage" << int(SubgineryState::SensorsControl)
                                 << QVector<int>{Demo::lightSensor, Demo::presenceSensor};
        QTest::newRow("areas") << "areasPage" << int(SubgineryState::LightingAreas)
                               << QVector<int>{Demo::openSpaceArea};
    }
    void pagesShowTheirLabels()
    {
        QFETCH(QString, page);
        QFETCH(int, layer);
        QFETCH(QVector<int>, devices);
        showAlone(Demo::openSpace);
        QVERIFY(lit(panelItem("lampsPage")));
        m_shell->click(panelItem(page));
        QTRY_COMPARE(lighting()->layer(), layer);
        QTRY_VERIFY(lit(panelItem(page)));
        QVERIFY(!lit(panelItem("lampsPage")));
        for (int devId : devices)
            QTRY_VERIFY2(TestSupport::labelOf(m_shell->scene(), devId)
                             && TestSupport::labelOf(m_shell->scene(), devId)->item(),
                         qPrintable(QString::number(devId)));
        QTRY_VERIFY(TestSupport::sceneSettled(m_shell->scene()));
        m_shell->laidOut();
        const QImage off = m_shell->window()->grabWindow();
        m_shell->options.setShowLabels(true);
        for (int devId : devices) {
            TestSupport::BalloonSeen balloon;
            QTRY_VERIFY2((balloon = TestSupport::balloonSeen(*m_shell, devId, off)).seen(),
                         qPrintable(balloon.report()));
        }
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("lighting-side-bar-%1.png").arg(QTest::currentDataTag())));

        m_shell->click(lightingTab());
        QTRY_COMPARE(lighting()->state(), SubgineryState::EXPANDED);
        QCOMPARE(lighting()->layer(), int(SubgineryState::LightingControl));
    }

    // On the sensors and areas pages the header's filter button names the
    // line their labels read and a tap steps it, read on the grabbed window:
    // the sensors go from their bus address to their name, the area from its
    // state to its name. The page's own setting keeps the line (the lamps'
    // stays), and the button goes round every line back to the first.
    void filterButtonStepsThePageLine_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("layer");
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("firstName"); // the button's name of the first line
        QTest::addColumn<QVector<int>>("devices");
        QTest::addColumn<QStringList>("firstLine"); // what each balloon reads first
        QTest::newRow("sensors") << "sensorsPage" << int(SubgineryState::SensorsControl) << QByteArray("lightSensFilter")
                                 << 5 << "Bus address" << QVector<int>{Demo::lightSensor, Demo::presenceSensor}
                                 << QStringList{"A10", "A10"};
        QTest::newRow("areas") << "areasPage" << int(SubgineryState::LightingAreas) << QByteArray("lightAreaFilter")
                               << 7 << "State" << QVector<int>{Demo::openSpaceArea} << QStringList{"Presence:"};
    }
    void filterButtonStepsThePageLine()
    {
        QFETCH(QString, page);
        QFETCH(int, layer);
        QFETCH(QByteArray, setting);
        QFETCH(int, lines);
        QFETCH(QString, firstName);
        QFETCH(QVector<int>, devices);
        QFETCH(QStringList, firstLine);
        QVERIFY2(TestSupport::TextReader::missingTool().isEmpty(),
                 qPrintable("no " + TestSupport::TextReader::missingTool()));
        System::CoreOptions &options = m_shell->options;
        const auto line = [&] { return options.property(setting.constData()).toInt(); };
        QCOMPARE(line(), 0);
        showAlone(Demo::openSpace);
        m_shell->click(panelItem(page));
        QTRY_COMPARE(lighting()->layer(), layer);
        m_shell->click(m_shell->item(QStringLiteral("labelsButton")));
        QTRY_VERIFY(options.showLabels());
        for (int devId : devices)
            QTRY_VERIFY2(TestSupport::labelOf(m_shell->scene(), devId)
                             && TestSupport::labelOf(m_shell->scene(), devId)->item(),
                         qPrintable(QString::number(devId)));
        QTRY_VERIFY(TestSupport::sceneSettled(m_shell->scene()));
        auto keep = qScopeGuard(
            [&] { m_shell->saveScreenshot(QStringLiteral("lighting-filter-%1.png").arg(QTest::currentDataTag())); });

        QStringList names;
        for (int devId : devices)
            names << m_shell->scene()->findControl(devId)->equipment()->name();
        QString failure;
        QVERIFY2((failure = balloonsRead(devices, firstLine)).isEmpty(), qPrintable(failure));
        QVERIFY2((failure = buttonReads(firstName)).isEmpty(), qPrintable(failure));

        m_shell->click(m_shell->item(QStringLiteral("lightFilterButton")));
        QVERIFY2((failure = balloonsRead(devices, names)).isEmpty(), qPrintable(failure));
        QVERIFY2((failure = buttonReads(QStringLiteral("Name"))).isEmpty(), qPrintable(failure));
        QCOMPARE(line(), 1);
        QCOMPARE(options.lightFilter(), System::LightFilter::Brightness);

        for (int next = 2; next <= lines; ++next) {
            m_shell->click(m_shell->item(QStringLiteral("lightFilterButton")));
            QTRY_COMPARE(line(), next % lines);
        }
        QVERIFY2((failure = balloonsRead(devices, firstLine)).isEmpty(), qPrintable(failure));
        QVERIFY2((failure = buttonReads(firstName)).isEmpty(), qPrintable(failure));
    }

    // A lamp line the button does not step through (Unknown, which a
    // settings file may hold: the lamps' labels show nothing) is named, and
    // a tap starts over at the brightness.
    void unknownLampLineStartsOver()
    {
        QVERIFY2(TestSupport::TextReader::missingTool().isEmpty(),
                 qPrintable("no " + TestSupport::TextReader::missingTool()));
        m_shell->options.setLightFilter(System::LightFilter::Unknown);
        showAlone(Demo::openSpace);
        m_shell->click(m_shell->item(QStringLiteral("labelsButton")));
        QTRY_VERIFY(m_shell->options.showLabels());
        QString failure;
        QVERIFY2((failure = buttonReads(QStringLiteral("Empty"))).isEmpty(), qPrintable(failure));
        m_shell->click(m_shell->item(QStringLiteral("lightFilterButton")));
        QTRY_COMPARE(m_shell->options.lightFilter(), System::LightFilter::Brightness);
        QVERIFY2((failure = buttonReads(QStringLiteral("Brightness"))).isEmpty(), qPrintable(failure));
    }

    // The area bar's own page buttons move the side bar's page with them,
    // and closing the bar brings the areas page back.
    void areaBarMovesThePage()
    {
        showAlone(Demo::openSpace);
        m_shell->click(panelItem("areasPage"));
        QTRY_COMPARE(lighting()->layer(), int(SubgineryState::LightingAreas));
        auto *area = qobject_cast<Controls::LightingAreaControl *>(m_shell->scene()->findControl(Demo::openSpaceArea));
        QVERIFY(area && area->model());
        QTRY_VERIFY(TestSupport::sceneSettled(m_shell->scene()));
        // The area bar opens on a hold of the area's marker.
        const QVector3D marker = m_shell->scene()->labelToScreen(area->model()->id(), Demo::openSpaceArea);
        const QPoint at = m_shell->scene()->mapToScene(QPointF(marker.x(), marker.y())).toPoint();
        QTest::mousePress(m_shell->window(), Qt::LeftButton, Qt::NoModifier, at);
        QTRY_VERIFY(area->bar());
        QTest::mouseRelease(m_shell->window(), Qt::LeftButton, Qt::NoModifier, at);
        ModalBar *bar = shownBar(QStringLiteral("lightAreaBarv5"));
        QVERIFY(bar);
        QTRY_VERIFY(lit(panelItem("lampsPage")));
        m_shell->click(TestSupport::findItem(bar, QStringLiteral("sensorsLayerButton")));
        QTRY_COMPARE(lighting()->layer(), int(SubgineryState::SensorsControl));
        QTRY_VERIFY(lit(panelItem("sensorsPage")));
        QVERIFY(lit(TestSupport::findItem(bar, QStringLiteral("sensorsLayerButton"))));
        m_shell->click(TestSupport::findItem(bar, QStringLiteral("closeButton")));
        QTRY_VERIFY(!area->bar());
        QCOMPARE(lighting()->layer(), int(SubgineryState::LightingAreas));
        QTRY_VERIFY(lit(panelItem("areasPage")));
        QVERIFY(!lit(panelItem("sensorsPage")));
    }

    // All lamps off and on, and the group level, through the group's couple.
    void lampsAndLevel()
    {
        showAlone(Demo::openSpace);
        LightingObject *lights = group(Demo::openSpace);
        switchLamps(lights, false);
        QVERIFY(!lit(panelItem("lampsOn")));
        QVERIFY(m_shell->saveScreenshot("lighting-side-bar-off.png"));
        switchLamps(lights, true);
        QVERIFY(!lit(panelItem("lampsOff")));

        // A tap three quarters along the slider's track sets the group level.
        QQuickItem *slider = panelItem("groupLevel");
        QVERIFY(slider);
        const qreal x = slider->property("trackWidth").toReal() * 0.75;
        QVariant expected;
        QVERIFY(QMetaObject::invokeMethod(slider, "valueAt", Q_RETURN_ARG(QVariant, expected), Q_ARG(QVariant, x)));
        const int level = qRound(expected.toDouble());
        QVERIFY2(level > 50 && level < 100, qPrintable(QString::number(level)));
        QVERIFY(lights->level()->value().toInt() != level);
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, {}, slider->mapToScene(QPointF(x, slider->height() / 2)).toPoint());
        QTRY_COMPARE(lights->level()->value().toInt(), level);
        QTRY_COMPARE(qRound(slider->property("value").toDouble()), level);
        QTRY_COMPARE(lights->level()->state(), StoreType::IsValid);
        QVERIFY(m_shell->saveScreenshot("lighting-side-bar.png"));
    }

    // Saving stores the present lighting as the scene only once the user
    // agrees, and the chime says so; a recall brings it back.
    void scenes()
    {
        QuorCue *chime = m_shell->view()->audio()->cue(QuorAudio::Confirm);
        QSignalSpy chimes(chime, &QuorCue::stateChanged);
        const auto chimed = [&chimes] {
            for (const QList<QVariant> &arguments : chimes)
                if (arguments.at(0).value<QuorCue::State>() == QuorCue::Playing)
                    return true;
            return false;
        };
        // The chime plays into the window's private sound server.
        const bool audible = TestSupport::PrivatePulse::installed();
        showAlone(Demo::openSpace);
        LightingObject *lights = group(Demo::openSpace);
        switchLamps(lights, false);
        saveScene(true);
        if (audible)
            QTRY_VERIFY(chimed());
        QTRY_VERIFY(lights->scene1On()->value().toBool());
        QTRY_VERIFY(lit(panelItem("scene1Recall")));

        switchLamps(lights, true);
        QTRY_VERIFY(!lights->scene1On()->value().toBool());
        QVERIFY(!lit(panelItem("scene1Recall")));
        // Refused: the lamps on are no scene, so nothing was stored.
        chimes.clear();
        saveScene(false);
        QTest::qWait(1000);
        QVERIFY(!lights->scene1On()->value().toBool());
        QVERIFY(!chimed());

        m_shell->click(panelItem("scene1Recall"));
        QTRY_VERIFY(lampsAre(lights, false));
        QTRY_VERIFY(lights->scene1On()->value().toBool());
        QTRY_VERIFY(lit(panelItem("scene1Recall")));
        switchLamps(lights, true);
    }

    // The regulation of each sensor kind on and off: the sensors follow.
    void sensorRegulation_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<int>("sensor");
        QTest::newRow("light") << "lightSensors" << Demo::lightSensor;
        QTest::newRow("presence") << "presenceSensors" << Demo::presenceSensor;
    }
    void sensorRegulation()
    {
        QFETCH(QString, part);
        QFETCH(int, sensor);
        showAlone(Demo::openSpace);
        auto *object = dynamic_cast<Logic::Entities::ISensorObject *>(m_shell->scene()->findControl(sensor)->equipment());
        QVERIFY(object);
        for (bool on : {false, true}) {
            m_shell->click(panelItem(part + (on ? "On" : "Off")));
            QTRY_COMPARE(object->isOn(), on);
            QTRY_VERIFY(lit(panelItem(part + (on ? "On" : "Off"))));
            QVERIFY(!lit(panelItem(part + (on ? "Off" : "On"))));
        }
    }

    // The table lists the lobby's exit light; Start runs a test on the
    // unit, which reports its mode and, ten seconds on, a passed record;
    // Stop sends the stop (the demo unit does not simulate one).
    void emergencyUnitsTable()
    {
        showAlone(Demo::lobby);
        m_shell->click(panelItem("emergencyUnitsButton"));
        ModalBar *table = nullptr;
        QTRY_VERIFY((table = shownBar(QStringLiteral("emergencyUnitsModalBar"))) != nullptr);
        QQuickItem *row = TestSupport::findItem(table, QStringLiteral("unitRow_0"));
        QVERIFY(row);
        QVERIFY(!TestSupport::findItem(table, QStringLiteral("unitRow_1")));
        QCOMPARE(TestSupport::findItem(row, QStringLiteral("name"))->property("text").toString(), QString(exitLightName));
        auto *unit = qobject_cast<EmergencyUnitObject *>(m_shell->scene()->findControl(Demo::exitLight)->equipment());
        QVERIFY(unit);
        QTRY_COMPARE(int(unit->mode()->stored().value), int(Zenkot::EmergencyMode::Normal));
        QCOMPARE(TestSupport::findItem(row, QStringLiteral("mode"))->property("text").toString(), QStringLiteral("normal"));

        QQuickItem *function = TestSupport::findItem(row, QStringLiteral("functionTestButton"));
        QQuickItem *duration = TestSupport::findItem(row, QStringLiteral("durationTestButton"));
        QCOMPARE(function->property("text").toString(), QStringLiteral("Start"));
        m_shell->click(function);
        QTRY_COMPARE(int(unit->mode()->stored().value), int(Zenkot::EmergencyMode::FunctionTest));
        QTRY_COMPARE(function->property("text").toString(), QStringLiteral("Stop"));
        QCOMPARE(TestSupport::findItem(row, QStringLiteral("mode"))->property("text").toString(),
                 QStringLiteral("function test"));
        QCOMPARE(duration->property("text").toString(), QStringLiteral("Start"));
        QVERIFY(m_shell->saveScreenshot("lighting-emergency-table.png"));
        Zenkot::LbkFUnit<bool> *stop = exitLightUnit(Zenkot::ClassId::EmergencyUnit_FunctionTest);
        QVERIFY(stop && stop->value);
        m_shell->click(function);
        QTRY_VERIFY(!stop->value);

        // The test ends with a passed record in the table; then the duration test.
        QTRY_COMPARE_WITH_TIMEOUT(int(unit->lastFunctionTestInfo()->stored().value.result()),
                                  int(QTestResult::Passed), 60000);
        QTRY_COMPARE(int(unit->mode()->stored().value), int(Zenkot::EmergencyMode::Normal));
        QTRY_VERIFY(TestSupport::findItem(row, QStringLiteral("functionTestRecord"))->property("text").toString()
                        .startsWith(QStringLiteral("passed\n")));
        QTRY_COMPARE(function->property("text").toString(), QStringLiteral("Start"));
        m_shell->click(duration);
        QTRY_COMPARE(int(unit->mode()->stored().value), int(Zenkot::EmergencyMode::DurationTest));
        QTRY_COMPARE_WITH_TIMEOUT(unit->lastDurationTestInfo()->stored().value.duration(), 10, 60000);
        QTRY_VERIFY(TestSupport::findItem(row, QStringLiteral("durationTestRecord"))->property("text").toString()
                        .startsWith(QStringLiteral("passed, 10 s\n")));
        QVERIFY(m_shell->saveScreenshot("lighting-emergency-table-passed.png"));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestLightingSideBar)
#include "tst_lightingsidebar.moc"
