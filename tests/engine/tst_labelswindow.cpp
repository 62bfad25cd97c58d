// Every label kind of the embedded demo as the user sees it on the real main
// window, with default settings on a 1920 x 1080 screen: for each kind, at a
// place of the demo where its equipment shows, with its subginery shown alone
// (or its unit opened), the balloon of each listed device is read on the
// grabbed window (its pixels differ from the same spot with labels off),
// where the row names them its texts are read there with OCR, and no two
// balloons the window shows lie over each other, listed or not. The blinds,
// curtains and shutters hang in the windows of their walls: their anchors lie
// inside those walls.
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/lbkentities.h"

#include "engine/demoids.h"
#include "engine/labelprobes.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
#include "support/textreader.h"
#include "support/windowprobes.h"

#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Bam::SubgineryType;

class TestLabelsWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    TestSupport::TextReader m_reader;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    Mnemo *scene() const { return m_shell->scene(); }
    SubgineryState *state(int kind) const { return m_shell->root()->subgStates().at(kind); }

    MnemoLabelControl *labelOf(int devId) const { return TestSupport::labelOf(scene(), devId); }
    bool sceneSettled() const { return TestSupport::sceneSettled(scene()); }
    QRect balloonOf(int devId) const { return TestSupport::balloonOf(scene(), devId); }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        // Default settings, the window as the program shows it: maximized on
        // the test's 1920 x 1080 screen.
        m_shell = std::make_unique<TestSupport::ShellWindow>();
        QVERIFY(m_shell->window());
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
        QTRY_VERIFY(TestSupport::openBars(m_shell->container(), "loadingModalBar").isEmpty());
        QTRY_VERIFY(scene() && scene()->findControl(Demo::blind));
    }
    void cleanupTestCase() { QVERIFY(TestSupport::closeWindow(m_shell)); }
    void cleanup()
    {
        m_shell->options.setShowLabels(false);
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
        for (SubgineryState *each : m_shell->root()->subgStates())
            each->reset();
    }

    void labelsSeen_data()
    {
        using namespace Demo;
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("kind");  // the subginery shown alone; -1 opens the plant room's unit
        QTest::addColumn<int>("layer"); // its page, for lighting
        QTest::addColumn<QVector<int>>("devices");
        QTest::addColumn<QStringList>("texts"); // read on the devices' balloons in turn; none: not read
        const int lamps = SubgineryState::DefaultLayer;
        QTest::newRow("shading in Office 101") << office101 << int(SubgineryType::Shading) << lamps
                                               << QVector<int>{blind, curtain, shutter} << QStringList();
        QTest::newRow("shading in the hall")
            << hall << int(SubgineryType::Shading) << lamps
            << QVector<int>{hallCurtain, hallLeftBlind, hallRightBlind, hallUngroupedBlind, hallBlind} << QStringList();
        QTest::newRow("climate") << office101 << int(SubgineryType::Climate) << lamps
                                 << QVector<int>{temperature, secondTemperature} << QStringList();
        QTest::newRow("generics and indicator")
            << office101 << int(SubgineryType::Generics) << lamps
            << QVector<int>{coffeeMachine, officeMode, freshAir, powerMonitor, coffeeRecipes} << QStringList();
        QTest::newRow("portal and dashboard") << lobby << int(SubgineryType::Generics) << lamps
                                              << QVector<int>{plantRoomPortal, logViewer} << QStringList();
        QTest::newRow("heating regulator") << office201 << int(SubgineryType::Heating) << lamps
                                           << QVector<int>{radiators} << QStringList();
        QTest::newRow("cooling selector") << office201 << int(SubgineryType::Cooling) << lamps
                                          << QVector<int>{chiller} << QStringList();
        QTest::newRow("electricity indicator") << office201 << int(SubgineryType::Electricity) << lamps
                                               << QVector<int>{electricityMeter} << QStringList();
        QTest::newRow("lamps") << lobby << int(SubgineryType::Lighting) << lamps
                               << QVector<int>{rgbStrip, rgbSpots, wallWasher, exitLight} << QStringList();
        // Lighting's sensors and areas pages.
        QTest::newRow("sensors") << openSpace << int(SubgineryType::Lighting) << int(SubgineryState::SensorsControl)
                                 << QVector<int>{lightSensor, presenceSensor} << QStringList();
        QTest::newRow("lighting area") << openSpace << int(SubgineryType::Lighting)
                                       << int(SubgineryState::LightingAreas) << QVector<int>{openSpaceArea}
                                       << QStringList();
        // The meters stand closer than a balloon is wide.
        QTest::newRow("water") << plantRoom << int(SubgineryType::Water) << lamps
                               << QVector<int>{coldWaterMeter, hotWaterMeter, wasteWaterMeter}
                               << QStringList{"Cold water", "Hot water", "Waste water"};
        QTest::newRow("coworking, Blue room") << blueRoom << int(SubgineryType::Coworking) << lamps
                                              << QVector<int>{blueRoomTable} << QStringList();
        QTest::newRow("coworking, Green room") << greenRoom << int(SubgineryType::Coworking) << lamps
                                               << QVector<int>{greenRoomTable} << QStringList();
        QTest::newRow("ventilation unit") << plantRoom << int(SubgineryType::Air) << lamps << QVector<int>{ahu1}
                                          << QStringList();
        QTest::newRow("air parts") << plantRoom << -1 << lamps
                                   << QVector<int>{supplyFan, recuperator, supplyHumidity} << QStringList();
    }
    void labelsSeen()
    {
        QFETCH(int, location);
        QFETCH(int, kind);
        QFETCH(int, layer);
        QFETCH(QVector<int>, devices);
        QFETCH(QStringList, texts);
        if (!texts.isEmpty())
            QVERIFY2(TestSupport::TextReader::missingTool().isEmpty(),
                     qPrintable("no " + TestSupport::TextReader::missingTool()));
        m_shell->root()->setCurrentLocId(location);
        QTRY_VERIFY(scene()->currentLocationId() == location && sceneSettled());
        if (kind >= 0) {
            state(kind)->changeState(SubgineryState::MONOPOLY);
            state(kind)->setLayer(layer);
        } else {
            auto *unit = qobject_cast<Controls::VentilationUnitControl *>(scene()->findControl(Demo::ahu1));
            QVERIFY(unit);
            QTRY_VERIFY(unit->valid());
            unit->tap(0);
            QTRY_VERIFY(unit->fullScreenMode());
        }
        // The labels come with their equipment's values; the area shows them
        // only with the setting on.
        for (int devId : devices)
            QTRY_VERIFY2(labelOf(devId) && labelOf(devId)->item(), qPrintable(QString::number(devId)));
        QTRY_VERIFY(sceneSettled());
        m_shell->laidOut();
        const QImage off = m_shell->window()->grabWindow();
        const QString shot = QStringLiteral("labels-%1").arg(QTest::currentDataTag()).replace(' ', '-').remove(',');
        off.save(QDir(QCoreApplication::applicationDirPath()).filePath(shot + "-off.png"));

        m_shell->options.setShowLabels(true);
        // Kept beside the test, whatever it finds.
        auto keep = qScopeGuard([&] { m_shell->saveScreenshot(shot + ".png"); });
        for (int devId : devices) {
            TestSupport::BalloonSeen balloon;
            QTRY_VERIFY2((balloon = TestSupport::balloonSeen(*m_shell, devId, off)).seen(),
                         qPrintable(balloon.report()));
        }
        // Each text reads whole in its own balloon: one that another covers
        // loses words to it.
        const QImage shown = m_shell->window()->grabWindow();
        for (int i = 0; i < texts.size(); ++i) {
            const QStringList phrase = texts[i].split(' ');
            const QVector<TestSupport::TextReader::Word> read = m_reader.wordsIn(shown, balloonOf(devices[i]), phrase);
            QVERIFY2(TestSupport::TextReader::phraseOf(read, phrase),
                     qPrintable(QStringLiteral("%1: \"%2\" not read in its balloon, which reads \"%3\"")
                                    .arg(devices[i])
                                    .arg(texts[i], TestSupport::TextReader::textOf(read))));
        }
        // No two balloons the window shows lie over each other, listed or not.
        const QVector<TestSupport::ShownBalloon> balloons = TestSupport::shownBalloons(scene());
        for (int i = 0; i < balloons.size(); ++i) {
            for (int j = i + 1; j < balloons.size(); ++j)
                QVERIFY2(!balloons[i].rect.intersects(balloons[j].rect),
                         qPrintable(QStringLiteral("%1 and %2 cross").arg(balloons[i].devId).arg(balloons[j].devId)));
        }
    }
};

PAVIK_TEST_MAIN(TestLabelsWindow)
#include "tst_labelswindow.moc"
