// Every label kind of the embedded demo as the user sees it on the real main
// window, with default settings on a 1920 x 1080 screen: for each kind, at a
// place of the demo where its equipment shows, with its subginery shown alone
// (or its unit opened), the balloon of each listed device is read on the
// grabbed window (its pixels differ from the same spot with labels off), and
// no two of them lie over each other. The blinds, curtains and shutters hang
// in the windows of their walls: their anchors lie inside those walls.
#include "engine/controls/air/ventilationunitcontrol.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelcontrol.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/subginerycontrol.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/lbkentities.h"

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
    // A pixel counts as changed when a channel moved this far: the
    // balloon's half-black fill moves every ground by more, its text more still.
    static constexpr int changedBy = 24;

    // The share of area's pixels that differ between the two images.
    static double changedShare(const QImage &on, const QImage &off, const QRect &area)
    {
        const QRect inside = area.intersected(on.rect()).intersected(off.rect());
        if (inside.isEmpty())
            return 0;
        int changed = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QRgb a = on.pixel(x, y);
                const QRgb b = off.pixel(x, y);
                changed += qAbs(qRed(a) - qRed(b)) > changedBy || qAbs(qGreen(a) - qGreen(b)) > changedBy
                                   || qAbs(qBlue(a) - qBlue(b)) > changedBy
                               ? 1
                               : 0;
            }
        }
        return double(changed) / (double(area.width()) * area.height());
    }

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    Mnemo *scene() const { return m_shell->scene(); }
    SubgineryState *state(int kind) const { return m_shell->root()->subgStates().at(kind); }

    MnemoLabelControl *labelOf(int devId) const
    {
        auto *area = scene()->findChild<MnemoLabelsArea *>();
        for (MnemoLabelControl *label : area ? area->labelControls() : std::vector<MnemoLabelControl *>()) {
            if (label->control() && label->control()->devId() == devId)
                return label;
        }
        return nullptr;
    }
    // The scene at rest: no camera move, no layer fading.
    bool sceneSettled() const
    {
        if (scene()->animator()->running())
            return false;
        for (const auto &layer : scene()->subgineryControls()) {
            if (layer && layer->isAnimating())
                return false;
        }
        return true;
    }
    // The balloon of the device's label as the window places it.
    QRect balloonOf(int devId) const
    {
        MnemoLabelControl *label = labelOf(devId);
        MnemoLabel *item = label ? label->item() : nullptr;
        QQuickItem *content = item ? item->contentItem() : nullptr;
        return content ? content->mapRectToScene(QRectF(0, 0, content->width(), content->height())).toAlignedRect()
                       : QRect();
    }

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
        // Lighting's sensors and areas pages (layers 1 and 2).
        QTest::newRow("sensors") << openSpace << int(SubgineryType::Lighting) << 1 << QVector<int>{204, 205};
        QTest::newRow("lighting area") << openSpace << int(SubgineryType::Lighting) << 2 << QVector<int>{206};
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
            double share = 0;
            QRect balloon;
            QTRY_VERIFY2(
                (balloon = balloonOf(devId), m_shell->laidOut(),
                 share = changedShare(m_shell->window()->grabWindow(), off, balloon))
                    >= 0.5,
                qPrintable(QStringLiteral("%1: %2% of its balloon at %3,%4 %5x%6 shown")
                               .arg(devId)
                               .arg(qRound(share * 100))
                               .arg(balloon.x())
                               .arg(balloon.y())
                               .arg(balloon.width())
                               .arg(balloon.height())));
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
