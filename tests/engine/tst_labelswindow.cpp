// Every label kind of the embedded demo as the user sees it on the real main
// window, with default settings on a 1920 x 1080 screen: for each kind, at a
// place of the demo where its equipment shows, with its subginery shown alone
// (or its unit opened), the balloon of each listed device is read on the
// grabbed window (its pixels differ from the same spot with labels off), and
// no two of them lie over each other. The blinds, curtains and shutters hang
// in the windows of their walls: their anchors lie inside those walls.
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/lbkentities.h"

#include "engine/labelprobes.h"
#include "engine/shelltesting.h"
#include "support/tempenvironment.h"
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

    // Places of the demo (tools/demoproject).
    static constexpr int lobby = 504;
    static constexpr int office101 = 505;
    static constexpr int blueRoom = 506;
    static constexpr int openSpace = 507;
    static constexpr int office201 = 508;
    static constexpr int greenRoom = 509;
    static constexpr int plantRoom = 511;
    static constexpr int hall = 512;
    // The plant room's air-handling unit, opened for its parts' labels.
    static constexpr int ahu1 = 291;
    TestSupport::TempEnvironment m_environment;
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
        QTRY_VERIFY(scene() && scene()->findControl(235));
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
        QTest::addColumn<int>("location");
        QTest::addColumn<int>("kind");  // the subginery shown alone; -1 opens the plant room's unit
        QTest::addColumn<int>("layer"); // its page, for lighting
        QTest::addColumn<QVector<int>>("devices");
        const int lamps = SubgineryState::DefaultLayer;
        QTest::newRow("shading in Office 101") << office101 << int(SubgineryType::Shading) << lamps
                                               << QVector<int>{235, 236, 237};
        QTest::newRow("shading in the hall") << hall << int(SubgineryType::Shading) << lamps
                                             << QVector<int>{375, 371, 372, 373, 374};
        QTest::newRow("climate") << office101 << int(SubgineryType::Climate) << lamps << QVector<int>{231, 1450};
        QTest::newRow("generics and indicator") << office101 << int(SubgineryType::Generics) << lamps
                                                << QVector<int>{239, 240, 241, 243, 244};
        QTest::newRow("portal and dashboard") << lobby << int(SubgineryType::Generics) << lamps
                                              << QVector<int>{220, 221};
        QTest::newRow("heating regulator") << office201 << int(SubgineryType::Heating) << lamps << QVector<int>{261};
        QTest::newRow("cooling selector") << office201 << int(SubgineryType::Cooling) << lamps << QVector<int>{262};
        QTest::newRow("electricity indicator") << office201 << int(SubgineryType::Electricity) << lamps
                                               << QVector<int>{263};
        QTest::newRow("lamps") << lobby << int(SubgineryType::Lighting) << lamps << QVector<int>{211, 212, 213, 215};
        // Lighting's sensors and areas pages.
        QTest::newRow("sensors") << openSpace << int(SubgineryType::Lighting) << int(SubgineryState::SensorsControl)
                                 << QVector<int>{204, 205};
        QTest::newRow("lighting area") << openSpace << int(SubgineryType::Lighting)
                                       << int(SubgineryState::LightingAreas) << QVector<int>{206};
        QTest::newRow("water") << plantRoom << int(SubgineryType::Water) << lamps << QVector<int>{313};
        QTest::newRow("coworking, Blue room") << blueRoom << int(SubgineryType::Coworking) << lamps
                                              << QVector<int>{251};
        QTest::newRow("coworking, Green room") << greenRoom << int(SubgineryType::Coworking) << lamps
                                               << QVector<int>{271};
        QTest::newRow("ventilation unit") << plantRoom << int(SubgineryType::Air) << lamps << QVector<int>{ahu1};
        QTest::newRow("air parts") << plantRoom << -1 << lamps << QVector<int>{292, 299, 301};
    }
    void labelsSeen()
    {
        QFETCH(int, location);
        QFETCH(int, kind);
        QFETCH(int, layer);
        QFETCH(QVector<int>, devices);
        m_shell->root()->setCurrentLocId(location);
        QTRY_VERIFY(scene()->currentLocationId() == location && sceneSettled());
        if (kind >= 0) {
            state(kind)->changeState(SubgineryState::MONOPOLY);
            state(kind)->setLayer(layer);
        } else {
            auto *unit = qobject_cast<Controls::VentilationUnitControl *>(scene()->findControl(ahu1));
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
        // Neighbours' texts do not lie over each other.
        for (int i = 0; i < devices.size(); ++i) {
            for (int j = i + 1; j < devices.size(); ++j)
                QVERIFY2(!balloonOf(devices[i]).intersects(balloonOf(devices[j])),
                         qPrintable(QStringLiteral("%1 and %2 cross").arg(devices[i]).arg(devices[j])));
        }
    }
};

PAVIK_TEST_MAIN(TestLabelsWindow)
#include "tst_labelswindow.moc"
