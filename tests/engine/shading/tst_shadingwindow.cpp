// The office's blind, curtain and shutter in the real main window over the
// running embedded demo, answered by their couples. With JSON packets: a tap
// stops, 300 ms open the lever on the finger (up opens, the centre stops,
// left turns the slats; a curtain's lever has no sideways), lifting only
// removes it, invalid equipment opens nothing; 2 s still open the shading
// bar, whose slider, slat handle, preset and settings button are driven with
// the mouse; a bar that cannot be made leaves nothing open. Without JSON
// packets the older controls open the same lever and no bar, and the
// mechanics group's button moves the group. The office's close view shows
// the markers in wide and squarer windows. Screenshots of the office, the
// closing blind and the bar are kept beside the test.
#include "logic/entities/hurrieddrives.h"
#include "logic/entities/shading/shadingtesting.h"

#include "engine/controls/shading/shadingcontrols.h"
#include "engine/controls/shading/shadinglabelcontrol.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/project.h"
#include "logic/entities/shading/mechanicsobject.h"
#include "logic/entities/shading/olderobjects.h"
#include "logic/entities/shading/shadingcouples.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/zlxclient.h"

#include "engine/demoids.h"
#include "engine/scenepicking.h"
#include "engine/shelltesting.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"

#include <QJsonObject>
#include <QPointer>
#include <QQmlAbstractUrlInterceptor>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using namespace ShadingTesting;
using Controls::ShadeControl;

namespace {


const QString barName = QStringLiteral("shadingModalBar");

// Sends the shading bar's file nowhere, so that no bar can be made.
class MissingShadingBar : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        if (type == QmlFile && url.path().endsWith(QLatin1String("ShadingModalBar.qml")))
            return QUrl(QStringLiteral("qrc:/Classic/Nowhere/ShadingModalBar.qml"));
        return url;
    }
};

} // namespace

class TestShadingWindow : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    bool m_jsonPackets = true;
    bool m_barsMade = false;

    QQuickWindow *window() const { return m_shell->window(); }
    Mnemo *scene() const { return m_shell->scene(); }
    System::SessionSettings &settings() const { return m_shell->sessionSettings; }

    // The window as the program builds it on the embedded demo, with or
    // without JSON packets, showing the office.
    void startWindow(bool jsonPackets)
    {
        if (m_shell && m_jsonPackets == jsonPackets)
            return;
        stopWindow();
        m_jsonPackets = jsonPackets;
        m_shell = std::make_unique<TestSupport::ShellWindow>([jsonPackets](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setMnemoAnimated(true);
            options.setUseJSONPacketsInDemo(jsonPackets);
        });
        QVERIFY(window());
        window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QVERIFY(m_shell->waitForProject());
        settings().setOperReportMode(false);
        QTRY_VERIFY(scene() && scene()->findControl(Demo::blind) && scene()->findControl(Demo::curtain));
        QTRY_VERIFY(TestSupport::openBars(m_shell->container(), "loadingModalBar").isEmpty());
        m_shell->root()->setCurrentLocId(Demo::office101);
        QTRY_VERIFY(scene()->currentLocationId() == Demo::office101 && !scene()->animator()->running());
    }
    void stopWindow()
    {
        if (!m_shell)
            return;
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(1, 1));
        m_shell->session()->releaseProject();
        QTRY_VERIFY(!m_shell->root()->project());
        m_shell.reset();
    }

    ShadeControl *control(int devId) const { return qobject_cast<ShadeControl *>(scene()->findControl(devId)); }
    template<typename T>
    T *object(int devId) const
    {
        MnemoControl *found = scene()->findControl(devId);
        return found ? dynamic_cast<T *>(found->equipment()) : nullptr;
    }
    QQuickItem *lever(int devId) const
    {
        ShadeControl *shade = control(devId);
        return shade ? shade->lever().item() : nullptr;
    }
    ModalBar *shownBar() const { return TestSupport::openBars(m_shell->container(), barName).value(0); }
    QQuickItem *inBar(const char *name) const
    {
        ModalBar *bar = shownBar();
        return bar ? TestSupport::findItem(bar, QLatin1String(name)) : nullptr;
    }

    // Every shading marker of the office in sight, its click part picked
    // where it shows.
    bool officeMarkersInSight(QString *why) const
    {
        const auto *input = scene()->findChild<MnemoInputArea *>();
        for (int devId : {Demo::blind, Demo::curtain, Demo::shutter}) {
            MnemoControl *shade = scene()->findControl(devId);
            if (!shade) {
                *why = QStringLiteral("%1: no control").arg(devId);
                return false;
            }
            for (char signature : {'R', 'C'}) {
                *why = TestSupport::markerOutOfSight(*scene(), *shade, signature);
                if (!why->isEmpty())
                    return false;
            }
            const QPoint point = TestSupport::markerPoint(*scene(), *shade, 'C');
            if (input && input->pick(input->mapFromScene(point).toPoint()).control != shade) {
                *why = QStringLiteral("%1: not picked at %2,%3").arg(devId).arg(point.x()).arg(point.y());
                return false;
            }
        }
        return true;
    }

    // The window point of the control's click part, once the scene picks it there.
    QPoint pointOf(MnemoControl *shade) const
    {
        const auto *input = scene()->findChild<MnemoInputArea *>();
        QPoint point;
        const bool picked = QTest::qWaitFor(
            [&] {
                const MnemoSurface *part = shade->part('C') ? shade->part('C') : shade->part('R');
                const QVector3D world = shade->model()->position() + part->centroid() + shade->offset();
                const QVector4D clip = scene()->projectionMatrix() * scene()->viewMatrix() * QVector4D(world, 1.0f);
                const QPointF local((clip.x() / clip.w() + 1) / 2 * scene()->width(),
                                    (1 - (clip.y() / clip.w() + 1) / 2) * scene()->height());
                point = scene()->mapToScene(local).toPoint();
                return !input || input->pick(input->mapFromScene(point).toPoint()).control == shade;
            },
            10000);
        if (!picked)
            qWarning() << "the scene does not pick" << shade->devId() << "at" << point;
        return point;
    }
    // Where the lever's thumb sits for an action (1 up, 3 left...), in the window.
    QPoint zonePoint(QQuickItem *item, int action) const
    {
        const double w = item->width();
        const double h = item->height();
        const double b = item->property("thumb").toDouble();
        QPointF local(w / 2, h / 2);
        if (action == 1)
            local = {w / 2, b / 2};
        else if (action == 2)
            local = {w / 2, h - b / 2};
        else if (action == 3)
            local = {b / 2, h / 2};
        else if (action == 4)
            local = {w - b / 2, h / 2};
        return item->mapToScene(local).toPoint();
    }
    // Moves the held finger in small steps, as a hand would.
    void dragTo(const QPoint &from, const QPoint &to)
    {
        for (int step = 1; step <= 6; ++step) {
            QTest::mouseMove(window(), from + (to - from) * step / 6);
            QTest::qWait(20);
        }
    }
    void waitStopped(IStoredChannelProp *motion)
    {
        QTRY_COMPARE_WITH_TIMEOUT(motion->value().toInt(), int(MotionState::Stopped), 60000);
    }
    // The demo device as the in-process gateway plays it.
    QObject *couple(int devId) const { return m_shell->demoCouple(devId); }
    Logic::Entities::BlindCouple_ *blindCouple() const
    {
        return dynamic_cast<Logic::Entities::BlindCouple_ *>(couple(Demo::blind));
    }
    // The drive of a demo shade's travel (not a blind's slats).
    Logic::Entities::LoopbackEngine *motionEngine(int devId) const
    {
        QObject *found = couple(devId);
        if (auto *blind = dynamic_cast<Logic::Entities::BlindCouple_ *>(found))
            return blind->motionEngine();
        if (auto *veil = dynamic_cast<Logic::Entities::VeilCouple_ *>(found))
            return veil->motionEngine();
        return nullptr;
    }
    // Turns the blind's slats to raw and waits until the device stands there
    // and the client has heard so. The channel shows a written value at
    // once, before the drive has even started; the drive's first reports
    // (the angle it starts from) come later, and on a loaded machine late.
    void turnTo(Logic::Entities::BlindObject_ *blind, int raw)
    {
        Logic::Entities::BlindCouple_ *couple = blindCouple();
        QVERIFY(couple);
        Logic::Entities::LoopbackEngine *engine = couple->rotationEngine();
        if (engine->value() != raw || engine->state() != Logic::Entities::LoopbackEngine::Stop
            || blind->positionAngle()->value().toInt() != raw)
            blind->positionAngle()->setValue(raw);
        // Where the slats stand matters here, not their pace.
        TestSupport::HurriedDrives hurried({engine});
        QTRY_VERIFY_WITH_TIMEOUT(engine->value() == raw && engine->state() == Logic::Entities::LoopbackEngine::Stop,
                                 60000);
        QTRY_COMPARE_WITH_TIMEOUT(blind->rotation()->value().toInt(), int(RotationState::Stopped), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(blind->positionAngle()->value().toInt(), raw, 60000);
    }
    // Sets a shade's level through its channel and waits for its couple to get there.
    template<typename Shade>
    void travelTo(Shade *shade, int raw)
    {
        if (shade->positionLevel()->value().toInt() != raw)
            shade->positionLevel()->setValue(raw);
        TestSupport::HurriedDrives hurried({motionEngine(shade->devId())});
        QTRY_COMPARE_WITH_TIMEOUT(shade->positionLevel()->value().toInt(), raw, 60000);
        waitStopped(shade->motion());
    }
    // A still hold of 2 s on a control: the bar, with the finger lifted.
    ModalBar *holdForBar(MnemoControl *shade)
    {
        const QPoint at = pointOf(shade);
        m_barsMade = true;
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        if (!QTest::qWaitFor([this] { return shownBar() != nullptr; }, 6000)) {
            QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
            return nullptr;
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        // Opened: the bar reads the object once more at the end of its fade,
        // which on a loaded machine comes late; a click before it would be
        // undone by it.
        ModalBar *bar = shownBar();
        return TestSupport::waitOpened(bar) ? bar : nullptr;
    }
    void closeBar(ModalBar *bar)
    {
        QPointer<ModalBar> guard(bar);
        bar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
    }
    // The window point of the bar's position slider at a value.
    QPoint sliderPoint(int value) const
    {
        QQuickItem *slider = inBar("positionSlider");
        QQuickItem *handle = slider ? TestSupport::findItem(slider, QStringLiteral("handle")) : nullptr;
        if (!handle)
            return {};
        const double travel = slider->height() - handle->height();
        return slider->mapToScene(QPointF(slider->width() / 2, handle->height() / 2 + value / 100.0 * travel)).toPoint();
    }
    // A window point around the bar's disk: dx, dy in disk radii from its centre.
    QPoint diskPoint(double dx, double dy) const
    {
        QQuickItem *disk = inBar("disk");
        const double r = disk->width() / 2;
        return disk->mapToScene(QPointF(r + dx * r, r + dy * r)).toPoint();
    }

private slots:
    void initTestCase() { Logic::Entities::LbkEntities::install(); }
    void cleanupTestCase() { stopWindow(); }
    // A failed case returns with its finger down and its bars open, which
    // the next case would find instead of its own: both go first.
    void cleanup()
    {
        if (!m_shell)
            return;
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
        QTRY_VERIFY_WITH_TIMEOUT(!scene()->animator()->running(), 10000);
    }

    // The office's close view shows its blinds, curtain and shutter, in a
    // wide window and a squarer one: each roll and click part lies inside
    // the window with no wall before it, and a still hold where the
    // curtain shows opens the shading bar.
    void markersInSight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("16:9") << QSize(1280, 720);
        QTest::newRow("5:4") << QSize(1280, 1024);
        QTest::newRow("16:10") << QSize(1280, 800);
    }
    void markersInSight()
    {
        QFETCH(QSize, size);
        startWindow(true);
        window()->resize(size);
        QTRY_COMPARE(window()->size(), size);
        QTRY_VERIFY(!scene()->animator()->running());
        QString why;
        const bool inSight = QTest::qWaitFor([&] { return officeMarkersInSight(&why); }, 10000);
        QVERIFY(m_shell->saveScreenshot(QStringLiteral("shading_office_%1x%2.png").arg(size.width()).arg(size.height())));
        QVERIFY2(inSight, qPrintable(why));

        auto *curtain = object<Logic::Entities::CurtainObject_>(Demo::curtain);
        QTRY_VERIFY(curtain->isValid());
        waitStopped(curtain->motion());
        const QPoint at = TestSupport::markerPoint(*scene(), *control(Demo::curtain), 'C');
        m_barsMade = true;
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(shownBar(), 6000);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        ModalBar *bar = shownBar();
        QCOMPARE(bar->property("object").value<QObject *>(), static_cast<QObject *>(curtain));
        QVERIFY(!control(Demo::curtain)->lever().isOpen());
        QVERIFY(TestSupport::waitOpened(bar));
        closeBar(bar);
        window()->resize(1280, 800);
        QTRY_COMPARE(window()->size(), QSize(1280, 800));
    }

    // A tap on a moving blind stops it and opens no lever; a screenshot of
    // its pulsing roll while it moves is kept first.
    void tapStopsMovingBlind()
    {
        startWindow(true);
        auto *blind = object<Logic::Entities::BlindObject_>(Demo::blind);
        QVERIFY(blind);
        QTRY_VERIFY(blind->isValid());
        waitStopped(blind->motion());
        const bool closing = blind->positionLevel()->value().toInt() < 10000;
        if (closing)
            blind->close();
        else
            blind->open();
        QTRY_COMPARE_WITH_TIMEOUT(blind->motion()->value().toInt(),
                                  int(closing ? MotionState::Closing : MotionState::Opening), 10000);
        QVERIFY(m_shell->saveScreenshot("shading_blind_closing.png"));
        QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(control(Demo::blind)));
        waitStopped(blind->motion());
        QVERIFY(!control(Demo::blind)->lever().isOpen());
        QVERIFY(!shownBar());
    }

    // 300 ms on the blind: the two-axis lever centred on the finger; up
    // opens, the centre stops, left turns the slats; lifting removes it and
    // sends nothing more.
    void blindLeverUnderTheFinger()
    {
        startWindow(true);
        auto *blind = object<Logic::Entities::BlindObject_>(Demo::blind);
        QTRY_VERIFY(blind->isValid());
        travelTo(blind, 5000);
        // Slats flat, so that they can turn either way.
        turnTo(blind, 0);
        if (QTest::currentTestFailed())
            return;
        const QPoint at = pointOf(control(Demo::blind));
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(lever(Demo::blind), 5000);
        QPointer<QQuickItem> item = lever(Demo::blind);
        QCOMPARE(item->objectName(), QStringLiteral("shutterCtrl2Dim"));
        QVERIFY(item->isVisible());
        QVERIFY((item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint() - at).manhattanLength() <= 1);
        QCOMPARE(item->property("action").toInt(), 0);
        QVERIFY(!item->property("changed").toBool());

        dragTo(at, zonePoint(item, 1));
        QCOMPARE(item->property("action").toInt(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(blind->motion()->value().toInt(), int(MotionState::Opening), 10000);
        dragTo(zonePoint(item, 1), zonePoint(item, 0));
        QCOMPARE(item->property("action").toInt(), 0);
        waitStopped(blind->motion());
        dragTo(zonePoint(item, 0), zonePoint(item, 3));
        QCOMPARE(item->property("action").toInt(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(blind->rotation()->value().toInt() != int(RotationState::Stopped)
                                     || blind->positionAngle()->value().toInt() < 0,
                                 10000);
        // Past 2 s: a used lever stays and no bar opens.
        QTest::qWait(2300);
        QVERIFY(item);
        QVERIFY(!shownBar());
        const int level = blind->positionLevel()->value().toInt();
        QTest::mouseRelease(window(), Qt::LeftButton, {}, zonePoint(item, 3));
        QVERIFY(!control(Demo::blind)->lever().isOpen());
        QTRY_VERIFY(!item);
        // Nothing went out on the lift: the travel stays stopped.
        QTest::qWait(500);
        QCOMPARE(blind->motion()->value().toInt(), int(MotionState::Stopped));
        QCOMPARE(blind->positionLevel()->value().toInt(), level);
        blind->stop();
    }

    // A curtain's lever has only the vertical: sideways changes nothing.
    void curtainLeverIgnoresSideways()
    {
        startWindow(true);
        auto *curtain = object<Logic::Entities::CurtainObject_>(Demo::curtain);
        QTRY_VERIFY(curtain->isValid());
        waitStopped(curtain->motion());
        const QPoint at = pointOf(control(Demo::curtain));
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(lever(Demo::curtain), 5000);
        QPointer<QQuickItem> item = lever(Demo::curtain);
        QCOMPARE(item->objectName(), QStringLiteral("shutterCtrl1Dim"));
        const double b = item->property("thumb").toDouble();
        const QPoint side = item->mapToScene(QPointF(item->width() / 2 + b / 2 + 2, item->height() / 2)).toPoint();
        const QPoint far = item->mapToScene(QPointF(item->width() / 2 + b / 2 + 2, b / 2)).toPoint();
        dragTo(at, side);
        dragTo(side, far);
        QCOMPARE(item->property("action").toInt(), 0);
        QVERIFY(!item->property("changed").toBool());
        QTest::qWait(500);
        QCOMPARE(curtain->motion()->value().toInt(), int(MotionState::Stopped));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, far);
        QTRY_VERIFY(!item);
    }

    // The bar: a still 2 s hold swaps the lever for it at the curtain's
    // level; the slider from 30 to 70 sends 7000 and closing keeps
    // {"opening": 70}; closing unchanged keeps nothing; an empty preset is
    // hidden, a stored one loads without sending.
    void curtainBar()
    {
        startWindow(true);
        auto *curtain = object<Logic::Entities::CurtainObject_>(Demo::curtain);
        QTRY_VERIFY(curtain->isValid());
        travelTo(curtain, 3000);
        settings().setCurtainPreset(QJsonObject());

        // Looked at and closed: nothing stored.
        ModalBar *bar = holdForBar(control(Demo::curtain));
        QVERIFY(bar);
        QVERIFY(!control(Demo::curtain)->lever().isOpen());
        QCOMPARE(bar->property("object").value<QObject *>(), static_cast<QObject *>(curtain));
        QVERIFY(!bar->property("useRotation").toBool());
        QCOMPARE(bar->property("level").toInt(), 30);
        QCOMPARE(inBar("levelText")->property("text").toString(), QStringLiteral("30%"));
        QVERIFY(!inBar("preset")->isVisible());
        QVERIFY(!inBar("rotationHandle")->isVisible());
        QCOMPARE(inBar("caption")->property("text").toString(), QStringLiteral("SHADING"));
        closeBar(bar);
        QVERIFY(settings().curtainPreset().isEmpty());

        // The slider taken from 30 to 70: one position, kept as the preset.
        bar = holdForBar(control(Demo::curtain));
        QVERIFY(bar);
        const QPoint from = sliderPoint(30);
        const QPoint to = sliderPoint(70);
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        dragTo(from, to);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
        QCOMPARE(bar->property("level").toInt(), 70);
        QVERIFY(bar->property("changed").toBool());
        QCOMPARE(inBar("levelText")->property("text").toString(), QStringLiteral("70%"));
        QTRY_COMPARE_WITH_TIMEOUT(curtain->motion()->value().toInt(), int(MotionState::Closing), 10000);
        QVERIFY(m_shell->saveScreenshot("shading_bar.png"));
        {
            TestSupport::HurriedDrives hurried({motionEngine(Demo::curtain)});
            QTRY_COMPARE_WITH_TIMEOUT(curtain->positionLevel()->value().toInt(), 7000, 60000);
            waitStopped(curtain->motion());
        }
        closeBar(bar);
        QCOMPARE(settings().curtainPreset(), QJsonObject({{"opening", 70}}));

        // A stored preset shows and loads into the bar; nothing goes out.
        settings().setCurtainPreset(QJsonObject({{"opening", 20}}));
        bar = holdForBar(control(Demo::curtain));
        QVERIFY(bar);
        QQuickItem *preset = inBar("preset");
        QVERIFY(preset->isVisible());
        QCOMPARE(inBar("presetText")->property("text").toString(), QStringLiteral("20%"));
        m_shell->click(preset);
        QTRY_COMPARE(bar->property("level").toInt(), 20);
        QVERIFY(!bar->property("changed").toBool());
        QTest::qWait(500);
        QCOMPARE(curtain->motion()->value().toInt(), int(MotionState::Stopped));
        QCOMPARE(curtain->positionLevel()->value().toInt(), 7000);
        closeBar(bar);
        QCOMPARE(settings().curtainPreset(), QJsonObject({{"opening", 20}}));
    }

    // The blind's bar: the handle above the centre line reads +90 on the
    // left half and -90 on the right; letting it go at the blind's angle
    // sends nothing, below the centre it sends 0; the slider at 70 brings
    // the blind to 7000; closing keeps both as the preset. The settings
    // button opens the inspector.
    void blindBar()
    {
        startWindow(true);
        auto *blind = object<Logic::Entities::BlindObject_>(Demo::blind);
        QTRY_VERIFY(blind->isValid());
        waitStopped(blind->motion());
        turnTo(blind, -9000);
        if (QTest::currentTestFailed())
            return;
        ModalBar *bar = holdForBar(control(Demo::blind));
        QVERIFY(bar);
        QVERIFY(bar->property("useRotation").toBool());
        QCOMPARE(bar->property("angle").toInt(), -90);
        QCOMPARE(inBar("angleText")->property("text").toString(), QString::fromUtf8("-90°"));
        QQuickItem *handle = inBar("rotationHandle");
        QVERIFY(handle->isVisible());
        // At -90 the handle sits right of the centre.
        QVERIFY(handle->mapToScene(QPointF(handle->width() / 2, 0)).x() > diskPoint(0.5, 0).x());

        const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, start);
        dragTo(start, diskPoint(-0.8, -0.4));
        QCOMPARE(bar->property("angle").toInt(), 90);
        QCOMPARE(inBar("angleText")->property("text").toString(), QString::fromUtf8("+90°"));
        dragTo(diskPoint(-0.8, -0.4), diskPoint(0.8, -0.4));
        QCOMPARE(bar->property("angle").toInt(), -90);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, diskPoint(0.8, -0.4));
        QVERIFY(!bar->property("changed").toBool());

        // Straight below the centre: 0 goes out.
        const QPoint again = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, again);
        dragTo(again, diskPoint(0, 0.9));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, diskPoint(0, 0.9));
        QCOMPARE(bar->property("angle").toInt(), 0);
        QVERIFY(bar->property("changed").toBool());
        {
            TestSupport::HurriedDrives hurried({blindCouple()->rotationEngine()});
            QTRY_COMPARE_WITH_TIMEOUT(blind->positionAngle()->value().toInt(), 0, 60000);
        }

        // The slider at 70: the blind reads 7000 from its couple.
        const int level = bar->property("level").toInt();
        const QPoint from = sliderPoint(level);
        QTest::mousePress(window(), Qt::LeftButton, {}, from);
        dragTo(from, sliderPoint(70));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, sliderPoint(70));
        QCOMPARE(bar->property("level").toInt(), 70);
        {
            TestSupport::HurriedDrives hurried({motionEngine(Demo::blind)});
            QTRY_COMPARE_WITH_TIMEOUT(blind->positionLevel()->value().toInt(), 7000, 60000);
            waitStopped(blind->motion());
        }

        // The settings button: the blind's inspector over the bar.
        if (auto *configurator = m_shell->session()->bamCfg())
            configurator->setLogged(true);
        m_shell->click(inBar("settingsButton"));
        QTRY_VERIFY(m_shell->inspectorBar());
        QTRY_COMPARE(m_shell->inspectorPage()->property("entityId").toInt(), Demo::blind);
        QPointer<ModalBar> inspector = m_shell->inspectorBar();
        inspector->close();
        QTRY_VERIFY(!m_shell->inspectorBar());
        closeBar(bar);
        QCOMPARE(settings().blindPreset(), QJsonObject({{"rotation", 0}, {"opening", 70}}));
    }

    // Invalid equipment: a press opens nothing, a tap still stops.
    void invalidOpensNothing()
    {
        startWindow(true);
        auto *shutter = object<Logic::Entities::ShutterObject_>(Demo::shutter);
        QVERIFY(shutter);
        QTRY_VERIFY(shutter->isValid());
        const quint16 raw = quint16(shutter->positionLevel()->value().toUInt());
        deliver(*shutter->session(), item(Zenkot::Action::state, Demo::shutter, C::Shutter_PositionLevel, level(raw),
                                          Zenkot::ActionMode::invalid));
        QVERIFY(!shutter->isValid());
        const QPoint at = pointOf(control(Demo::shutter));
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTest::qWait(2500);
        QVERIFY(!control(Demo::shutter)->lever().isOpen());
        QVERIFY(!shownBar());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        deliver(*shutter->session(), item(Zenkot::Action::state, Demo::shutter, C::Shutter_PositionLevel, level(raw)));
        QVERIFY(shutter->isValid());
    }

    // The blind's label on the office, only while shading is shown alone:
    // its position and slat angle as they stand, then its travel.
    void blindLabel()
    {
        startWindow(true);
        auto *blind = object<Logic::Entities::BlindObject_>(Demo::blind);
        QTRY_VERIFY(blind->isValid());
        waitStopped(blind->motion());
        m_shell->options.setShowLabels(true);
        auto *labels = window()->findChild<MnemoLabelsArea *>("LabelsArea");
        QVERIFY(labels);
        ShadingLabelControl *label = nullptr;
        for (MnemoLabelControl *each : labels->labelControls()) {
            if (each->control() && each->control()->devId() == Demo::blind)
                label = dynamic_cast<ShadingLabelControl *>(each);
        }
        QVERIFY(label);
        SubgineryState *shading = m_shell->root()->subgStates()[Bam::SubgineryType::Shading];
        const auto line = [label] { return label->item() ? label->item()->property("value").toString() : QString(); };
        auto shownAgain = qScopeGuard([&] {
            shading->changeState(SubgineryState::EXPANDED);
            m_shell->options.setShowLabels(false);
        });
        shading->changeState(SubgineryState::EXPANDED);
        QTest::qWait(300);
        QVERIFY(!label->item());
        shading->changeState(SubgineryState::MONOPOLY);
        QTRY_VERIFY(label->item());
        const QString still = QStringLiteral("%1%:%2\u00B0")
                                  .arg(std::lround(blind->positionLevel()->value().toInt() / 100.0))
                                  .arg(std::lround(blind->positionAngle()->value().toInt() / 100.0));
        QTRY_COMPARE(line(), still);
        const bool closing = blind->positionLevel()->value().toInt() < 10000;
        closing ? blind->close() : blind->open();
        QTRY_VERIFY_WITH_TIMEOUT(line().startsWith(closing ? "Closing:" : "Opening:"), 10000);
        blind->stop();
        waitStopped(blind->motion());
        QTRY_VERIFY(line().contains(QRegularExpression(QStringLiteral("^\\d+%:-?\\d+\u00B0$"))));
        shading->changeState(SubgineryState::EXPANDED);
        QTRY_VERIFY(!label->item());
    }

    // A long press whose bar cannot be made leaves no lever and no bar.
    void barThatCannotBeMadeLeavesNothing()
    {
        // The engine keeps what it loaded, a failure too: only a process that
        // made no bar yet can fail to make one, and nothing after it could
        // (ctest runs this function alone too).
        if (m_barsMade)
            QSKIP("a shading bar was made already; see test_engine_shadingwindow_nobar");
        startWindow(true);
        auto *curtain = object<Logic::Entities::CurtainObject_>(Demo::curtain);
        QVERIFY(curtain);
        QTRY_VERIFY(curtain->isValid());
        TestSupport::MessageCapture quiet;
        MissingShadingBar interceptor;
        m_shell->view()->setUrlInterceptor(&interceptor);
        const QPoint at = pointOf(control(Demo::curtain));
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(lever(Demo::curtain), 5000);
        QPointer<QQuickItem> opened = lever(Demo::curtain);
        QTest::qWait(2300);
        m_shell->view()->setUrlInterceptor(nullptr);
        QVERIFY(!control(Demo::curtain)->lever().isOpen());
        QTRY_VERIFY(!opened);
        QVERIFY(!shownBar());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        QVERIFY(!shownBar());
    }

    // The older generation: the blind's two-axis lever over its BlindObject
    // stays past 3 s with no bar; a tap stops a moving shutter.
    void olderControls()
    {
        startWindow(false);
        auto *blind = object<Logic::Entities::BlindObject>(Demo::blind);
        QVERIFY(blind);
        QVERIFY(qobject_cast<Controls::BlindControl *>(scene()->findControl(Demo::blind)));
        QTRY_VERIFY(blind->isValid());
        const QPoint at = pointOf(control(Demo::blind));
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY_WITH_TIMEOUT(lever(Demo::blind), 5000);
        QPointer<QQuickItem> item = lever(Demo::blind);
        QCOMPARE(item->objectName(), QStringLiteral("shutterCtrl2Dim"));
        QCOMPARE(item->property("object").value<QObject *>(), static_cast<QObject *>(blind));
        QTest::qWait(3000);
        QVERIFY(item && item->isVisible());
        QVERIFY(!shownBar());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
        QTRY_VERIFY(!item);
        QVERIFY(!blind->isClosingNow() && !blind->isOpeningNow());

        auto *shutter = object<Logic::Entities::VeilObject>(Demo::shutter);
        QVERIFY(shutter);
        QTRY_VERIFY(shutter->isValid());
        if (shutter->isClosedNow())
            shutter->open();
        else
            shutter->close();
        QTRY_VERIFY_WITH_TIMEOUT(shutter->isMoving(), 10000);
        QTest::mouseClick(window(), Qt::LeftButton, {}, pointOf(control(Demo::shutter)));
        QTRY_VERIFY_WITH_TIMEOUT(!shutter->isMoving(), 10000);
        QVERIFY(!control(Demo::shutter)->lever().isOpen());
    }

    // The mechanics group's button: held, the vertical lever over the group
    // (up opens the group); a click stops it.
    void mechanicsSideBar()
    {
        startWindow(false);
        auto *group = qobject_cast<Logic::Entities::MechanicsObject *>(
            m_shell->root()->project()->subgineryById(Demo::officeMechanics));
        QVERIFY(group);
        QQuickItem *button = nullptr;
        QTRY_VERIFY((button = m_shell->item("MechanicsSideBar")) && button->isVisible());
        QCOMPARE(button->property("object").value<QObject *>(), static_cast<QObject *>(group));
        auto *shutter = object<Logic::Entities::VeilObject>(Demo::shutter);
        QTRY_VERIFY(shutter->isValid());

        const QPoint at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mousePress(window(), Qt::LeftButton, {}, at);
        QQuickItem *opened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((opened = button->property("lever").value<QQuickItem *>()) != nullptr, 5000);
        QPointer<QQuickItem> item = opened;
        QCOMPARE(item->objectName(), QStringLiteral("shutterCtrl1Dim"));
        QCOMPARE(item->property("object").value<QObject *>(), static_cast<QObject *>(group));
        const bool closing = !shutter->isClosedNow();
        dragTo(at, zonePoint(item, closing ? 2 : 1));
        QCOMPARE(item->property("action").toInt(), closing ? 2 : 1);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, zonePoint(item, closing ? 2 : 1));
        QTRY_VERIFY(!item);
        QTRY_VERIFY_WITH_TIMEOUT(shutter->isMoving(), 10000);
        m_shell->click(button);
        QTRY_VERIFY_WITH_TIMEOUT(!shutter->isMoving(), 10000);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShadingWindow)
#include "tst_shadingwindow.moc"
