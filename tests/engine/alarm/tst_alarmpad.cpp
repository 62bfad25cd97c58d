// The alarm and handling controls on the real main window, over the demo
// loaded through the real session as a site's project file whose cameras
// stream from the test's RTSP server on a free port: the intruder marker's PIN
// pad (four digits submit, a wrong entry marks the right quarter and is
// named until the next digit, the throttle's wait is shown, Delete clears,
// the demo PIN toggles the guard), the alarm side bar arming the group
// after the same pad, the camera's flight and viewer playing the local RTSP
// test stream with its pages turned by a mouse drag, a door phone's call
// opened from the events bar, every kind of event tapped in the events bar
// showing where its equipment is, and the side tabs' captions whole in
// every language pack.
#include "engine/controls/alarm/alarmsensorcontrols.h"
#include "engine/controls/alarm/handlingcontrols.h"
#include "engine/ferloui.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "logic/entities/alarm/alarmobject.h"
#include "logic/entities/alerts.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/entities/media/doorphoneobject.h"
#include "logic/lkiruisession.h"
#include "engine/demosite.h"
#include "engine/rtspserver.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/attemptthrottle.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "support/contrast.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "engine/scenepicking.h"

#include <QDir>
#include <QJSValue>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Controls::IntruderSensorControl;

namespace {
const char demoPin[] = "2580";

bool channelIs(const Quor::Ferlo::IStoredChannelProp *channel, bool value)
{
    return channel->state() == StoreType::IsValid && channel->value().toBool() == value;
}
} // namespace

// What the pad asks of the control that opens it: every PIN is wrong, and
// entries are held back for waitMs.
class HeldBackControl : public QObject
{
    Q_OBJECT
public:
    int waitMs = 0;
    Q_INVOKABLE bool checkPin(const QString &) const { return false; }
    Q_INVOKABLE int pinWaitMs() const { return waitMs; }
};

class TestAlarmPad : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_siteFolder;
    // The site's cameras stream from this port (the demo's own from 8554,
    // which a running demo's server may hold).
    const quint16 m_cameraPort = freeServicePort();
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    QuorView *m_view = nullptr;

    Mnemo *mnemo() const { return m_view->window->findChild<Mnemo *>("Mnemo"); }
    RootUIControl *root() const { return m_view->rootUI(); }
    IntruderSensorControl *guardControl() const
    {
        return qobject_cast<IntruderSensorControl *>(mnemo()->findControl(Demo::entranceGuard));
    }
    ModalBar *pad() const
    {
        const auto bars = TestSupport::openBars(m_shell->container(), "pinpadModalBar", TestSupport::ClosingBars::LeftOut);
        return bars.isEmpty() ? nullptr : bars.first();
    }
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void type(ModalBar *bar, const QString &digits)
    {
        for (const QChar digit : digits)
            click(TestSupport::findItem(bar, QStringLiteral("pinpadKey") + digit));
    }
    QList<ModalBar *> bars(const char *name) const
    {
        return TestSupport::openBars(m_shell->container(), name, TestSupport::ClosingBars::LeftOut);
    }
    // The scene shows the current location's own view again.
    bool showsLocationView() const
    {
        const Logic::Entities::ILocation *location = currentLocationObject();
        const int index = root()->currentArr();
        return location && index >= 0 && index < int(location->arrangements().size())
               && !mnemo()->animator()->running()
               && !arrangementDiffers(mnemo()->currentArrangement(), location->arrangements()[size_t(index)]);
    }
    void showLobby()
    {
        root()->setCurrentLocId(Demo::lobby);
        QTRY_VERIFY(showsLocationView());
    }
    static bool wrongShown(ModalBar *bar)
    {
        QQuickItem *wrong = TestSupport::findItem(bar, "pinpadProgressWrong");
        return wrong && wrong->isVisible();
    }

private slots:
    void initTestCase()
    {
        const QString site = m_siteFolder.filePath("site.kpz");
        const QString written = TestSupport::writeDemoSite(site, m_cameraPort);
        QVERIFY2(written.isEmpty(), qPrintable(written));
        m_shell = std::make_unique<TestSupport::ShellWindow>([site](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setProjectType("file");
            options.setProjectFile(site);
        }, TestSupport::ShellWindow::User::Guest, TestSupport::LoadMessages::Left);
        m_view = m_shell->view();
        QVERIFY(m_view->window);
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));
        QVERIFY(m_shell->waitForProject());
        QVERIFY(mnemo());
        root()->setCurrentLocId(Demo::lobby);
        QTRY_VERIFY_WITH_TIMEOUT(guardControl() && guardControl()->isPlaced(), 30000);
        root()->subgStates()[Bam::SubgineryType::Alarm]->setStateAndVisible(SubgineryState::MONOPOLY, true);
        guardControl()->updateOpacity();
        IntruderSensorControl::pinThrottle() = Logic::AttemptThrottle();
    }

    void cleanupTestCase()
    {
        if (m_view && m_view->session())
            m_view->session()->releaseProject();
        m_shell.reset();
    }

    void wrongThenRight()
    {
        IntruderSensorControl *control = guardControl();
        QVERIFY(control);
        control->tap(0);
        QTRY_VERIFY(pad());
        ModalBar *bar = pad();
        QTRY_VERIFY(TestSupport::findItem(bar, "pinpadKey1"));

        type(bar, "1111");
        QVERIFY(wrongShown(bar));
        QVERIFY(pad());
        QCOMPARE(bar->property("pwd").toString(), QString("1111"));
        // The next digit starts a new entry.
        type(bar, "2");
        QVERIFY(!wrongShown(bar));
        QCOMPARE(bar->property("pwd").toString(), QString("2"));
        QTest::keyClick(m_view->window, Qt::Key_Delete);
        QCOMPARE(bar->property("pwd").toString(), QString());
        click(TestSupport::findItem(bar, "pinpadKey5"));
        click(TestSupport::findItem(bar, "pinpadReset"));
        QCOMPARE(bar->property("pwd").toString(), QString());

        auto *guard = control->equipment()->guard();
        const bool armed = guard->state() == StoreType::IsValid && guard->value().toBool();
        type(bar, QString::fromLatin1(demoPin));
        QTRY_VERIFY(!pad());
        QTRY_VERIFY_WITH_TIMEOUT(guard->state() == StoreType::IsValid && guard->value().toBool() == !armed, 15000);
    }

    // A wrong PIN is named on the pad; once the throttle holds entries
    // back the pad says so and for how long, and names the wrong PIN again
    // when the wait is over. The wait runs on the test's clock: on a busy
    // machine the screenshots alone may outlast a real second.
    void wrongPinSaysWhy()
    {
        IntruderSensorControl::pinThrottle() = Logic::AttemptThrottle();
        auto now = std::make_shared<qint64>(1000);
        IntruderSensorControl::pinThrottle().setClock([now] { return *now; });
        const auto restore = qScopeGuard([] { IntruderSensorControl::pinThrottle() = Logic::AttemptThrottle(); });
        IntruderSensorControl *control = guardControl();
        QVERIFY(control);
        control->tap(0);
        QTRY_VERIFY(pad());
        ModalBar *bar = pad();
        QTRY_VERIFY(TestSupport::findItem(bar, "pinpadKey1"));
        QQuickItem *message = TestSupport::findItem(bar, "pinpadMessage");
        QVERIFY(message);
        QCOMPARE(message->property("text").toString(), QString());

        type(bar, "1111");
        QCOMPARE(message->property("text").toString(), QString("Wrong PIN"));
        QVERIFY(message->isVisible());
        QVERIFY(m_shell->saveScreenshot("alarm-pin-wrong.png"));
        // The next digit starts a new entry and clears the text.
        type(bar, "2");
        QCOMPARE(message->property("text").toString(), QString());
        type(bar, "222");
        type(bar, "3333");
        QCOMPARE(IntruderSensorControl::pinThrottle().failures(), Logic::AttemptThrottle::freeAttempts);
        const QString waiting = QStringLiteral("Too many wrong PINs: try again in 1 s");
        QCOMPARE(message->property("text").toString(), waiting);
        QVERIFY(m_shell->saveScreenshot("alarm-pin-wait.png"));
        // Held back, even the right PIN is not checked; the pad still says why.
        type(bar, QString::fromLatin1(demoPin));
        QVERIFY(pad());
        QCOMPARE(message->property("text").toString(), waiting);
        *now += Logic::AttemptThrottle::firstDelayMs - 1;
        QTest::qWait(300);
        QCOMPARE(message->property("text").toString(), waiting);
        *now += 1;
        QTRY_COMPARE(message->property("text").toString(), QString("Wrong PIN"));
        pad()->close();
        QTRY_VERIFY(!pad());
    }

    // A touch on the intruder marker opens the pad only while the alarm
    // group is shown alone.
    void intruderTouchByLayer()
    {
        showLobby();
        SubgineryState *alarm = root()->subgStates()[Bam::SubgineryType::Alarm];
        alarm->setStateAndVisible(SubgineryState::EXPANDED, true);
        IntruderSensorControl *control = guardControl();
        QTRY_VERIFY(!control->part('Z')->drawFlag);
        // Once the layer has settled the touch finds other equipment or
        // nothing, never the marker (a real click could open the camera
        // whose view covers the zone).
        const auto *input = mnemo()->findChild<MnemoInputArea *>();
        QVERIFY(input);
        QTRY_VERIFY(!mnemo()->animator()->running());
        const QPoint point = TestSupport::markerPoint(*mnemo(), *control, 'Z');
        QTRY_VERIFY(input->pick(input->mapFromScene(point).toPoint()).control != control);

        alarm->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QTRY_VERIFY(control->part('Z')->drawFlag);
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier,
                          TestSupport::pickPoint(*mnemo(), control, 'Z'));
        QTRY_VERIFY(pad());
        pad()->close();
        QTRY_VERIFY(!pad());
    }

    // The side bar of the alarm group, shown alone, arms and disarms the
    // whole group after the same pad; a wrong PIN writes nothing.
    void sideBarArmsGroup()
    {
        root()->setCurrentLocId(Demo::building);
        QTRY_VERIFY(showsLocationView());
        root()->subgStates()[Bam::SubgineryType::Alarm]->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QTRY_VERIFY(m_shell->item("alarmGuardButtons") && m_shell->item("alarmGuardButtons")->isVisible());
        auto *group = qobject_cast<Logic::Entities::AlarmObject *>(
            m_shell->item("alarmGuardButtons")->property("group").value<QObject *>());
        QVERIFY(group);
        IStoredChannelProp *guard = group->guard();
        IntruderSensorControl::pinThrottle() = Logic::AttemptThrottle();

        for (const bool arm : {true, false}) {
            click(m_shell->item(arm ? "alarmArmAll" : "alarmDisarmAll"));
            QTRY_VERIFY(pad());
            ModalBar *bar = pad();
            QTRY_VERIFY(TestSupport::findItem(bar, "pinpadKey1"));
            if (arm) {
                type(bar, "0000");
                QVERIFY(wrongShown(bar));
                QTest::qWait(300);
                QVERIFY(!channelIs(guard, true));
            }
            type(bar, QString::fromLatin1(demoPin));
            QTRY_VERIFY(!pad());
            QTRY_VERIFY_WITH_TIMEOUT(channelIs(guard, arm), 15000);
            QTRY_VERIFY(m_shell->item(arm ? "alarmArmAll" : "alarmDisarmAll")->property("lit").toBool());
        }
        // Both captions read as the window shows them, over the dark scene
        // of this skin: the lit one on the alarm colour, the unlit one on
        // the tab's face; so does the tab's title beside them.
        QVERIFY(!m_shell->item("alarmArmAll")->property("lit").toBool());
        QQuickItem *tab = m_shell->item("alarmGuardButtons")->parentItem();
        while (tab && !TestSupport::findItem(tab, "title"))
            tab = tab->parentItem();
        QVERIFY(tab);
        const QImage shot = m_view->window->grabWindow();
        for (const char *name : {"alarmArmAll", "alarmDisarmAll", "title"}) {
            const QQuickItem *label = qstrcmp(name, "title") == 0 ? TestSupport::findItem(tab, name)
                                                                  : m_shell->item(name)->childItems().value(0);
            QVERIFY(label);
            const TestSupport::Ink ink = TestSupport::inkOn(
                shot, label->mapRectToScene(QRectF(0, 0, label->width(), label->height())).toAlignedRect());
            QVERIFY2(ink.ratio >= 4.5, qPrintable(QStringLiteral("%1: %2 on %3: %4:1")
                                                      .arg(name, ink.ink.name(), ink.ground.name())
                                                      .arg(ink.ratio, 0, 'f', 2)));
        }
    }

    // The pad reads in every skin as the window shows it: its digits and
    // reset key on the workspace, inside keys framed in the alarm colour,
    // a wrong PIN named and the wait for the next entry.
    void pinPadReadsInEverySkin()
    {
        HeldBackControl control;
        ModalBar *bar = root()->createBar(QStringLiteral("Classic/Common/Bars/ModalBars/Centered/PinpadModalBar"),
                                          {{QStringLiteral("control"), QVariant::fromValue<QObject *>(&control)}});
        QVERIFY(bar);
        bar->open();
        QVERIFY(TestSupport::waitOpened(bar));
        auto restore = qScopeGuard([this] {
            m_shell->options.setSkin("Default");
            if (ModalBar *shown = pad())
                shown->close();
            QTRY_VERIFY(TestSupport::openBars(m_shell->container(), "pinpadModalBar").isEmpty());
        });
        QQuickItem *workspace = TestSupport::findItem(bar, "workspace");
        QQuickItem *message = TestSupport::findItem(bar, "pinpadMessage");
        QVERIFY(workspace && message);
        QList<QQuickItem *> keys;
        for (const QString &key : {"pinpadKey0", "pinpadKey1", "pinpadKey2", "pinpadKey3", "pinpadKey4", "pinpadKey5",
                                   "pinpadKey6", "pinpadKey7", "pinpadKey8", "pinpadKey9", "pinpadReset"}) {
            QQuickItem *label = TestSupport::findItem(TestSupport::findItem(bar, key), "label");
            QVERIFY2(label, qPrintable(key));
            keys << label;
        }
        const QStringList skins = TestSupport::skinNames();
        QVERIFY(skins.contains("Default") && skins.contains("Pavik"));
        for (const bool held : {false, true}) {
            control.waitMs = held ? 30000 : 0;
            type(bar, "1111");
            QCOMPARE(message->property("text").toString(),
                     held ? QStringLiteral("Too many wrong PINs: try again in 30 s") : QStringLiteral("Wrong PIN"));
            for (const QString &skin : skins) {
                m_shell->options.setSkin(skin);
                QTRY_COMPARE(workspace->property("color").value<QColor>(), currentSkin()->commonBar.centerModalBarWorkspace);
                const QImage shot = m_view->window->grabWindow();
                QList<QQuickItem *> texts{message};
                if (!held)
                    texts << keys;
                for (QQuickItem *text : texts) {
                    const TestSupport::Ink ink = TestSupport::inkOf(shot, text);
                    const QString what = skin + ", " + (text == message ? message->property("text").toString()
                                                                        : text->property("text").toString());
                    QVERIFY2(ink.ratio >= 4.5, qPrintable(TestSupport::inkText(what, ink)));
                }
            }
        }
    }

    // A camera bound to a close view here flies there and then opens the
    // viewer on its own page, playing its stream; two taps during the
    // flight open one viewer; closing flies back to the location's view.
    void cameraViewer()
    {
        showLobby();
        auto *control = qobject_cast<Controls::CameraControl *>(mnemo()->findControl(Demo::entranceCamera));
        QVERIFY(control);
        auto *camera = control->equipment();
        RtspServer server(m_cameraPort);
        const bool streaming = server.start();
        if (!streaming)
            qWarning("no stream to play: %s", qPrintable(server.error()));

        control->tap('F');
        QVERIFY(mnemo()->animator()->running());
        control->tap('F');
        QVERIFY(bars("CameraViewerModalBar").isEmpty());
        QTRY_COMPARE(bars("CameraViewerModalBar").size(), 1);
        QVERIFY(!showsLocationView());
        ModalBar *viewer = bars("CameraViewerModalBar").first();
        const std::vector<Logic::Entities::CameraObject *> cameras =
            Controls::CameraControl::locationCameras(currentLocationObject()->subgineries());
        QCOMPARE(int(cameras.size()), 2);
        QCOMPARE(viewer->property("count").toInt(), 2);
        QCOMPARE(viewer->property("current").toInt(), Controls::CameraControl::cameraIndex(cameras, camera));
        QCOMPARE(TestSupport::findItem(viewer, "caption")->property("text").toString(), camera->name());
        QQuickItem *page = TestSupport::findItem(viewer, "cameraPage" + viewer->property("current").toString());
        QVERIFY(page);
        QQuickItem *video = TestSupport::findItem(page, "cameraVideo");
        QTRY_VERIFY(video->property("playing").toBool());
        QCOMPARE(video->property("url").toString(), camera->path());
        if (streaming) {
            QTRY_COMPARE(video->property("streamState").toInt(), 2); // running
            // Nothing said once its pictures come.
            QTRY_COMPARE(video->property("status").toString(), QString());
            QVERIFY(m_shell->saveScreenshot("alarm-camera-viewer.png"));
        }
        QTest::qWait(500);
        QCOMPARE(bars("CameraViewerModalBar").size(), 1);

        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
        QTRY_VERIFY(showsLocationView());
    }

    // A tap on a camera marker right after the Handling tab was tapped to
    // show the kind alone opens the viewer; so does a press the scene takes
    // for a hold (held past the tap's time, or released late by a busy
    // scene while the kind fades in alone).
    void cameraTapRightAfterHandlingAlone_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("tap") << 0;
        QTest::newRow("held past the tap's time") << MnemoInputArea::holdMs + 200;
    }
    void cameraTapRightAfterHandlingAlone()
    {
        QFETCH(int, heldMs);
        showLobby();
        SubgineryState *handling = root()->subgStates()[Bam::SubgineryType::Handling];
        handling->setStateAndVisible(SubgineryState::EXPANDED, true);
        for (SubgineryState *state : root()->subgStates())
            state->setVisible(true);
        QQuickItem *tab = nullptr;
        QTRY_VERIFY([&] {
            for (QQuickItem *item : m_shell->item(QStringLiteral("leftBars"))->childItems()) {
                if (item->property("subginery").toInt() == int(Bam::SubgineryType::Handling) && item->isVisible())
                    tab = item;
            }
            return tab != nullptr;
        }());
        auto *control = qobject_cast<Controls::CameraControl *>(mnemo()->findControl(Demo::entranceCamera));
        QVERIFY(control);
        const QPoint marker = TestSupport::pickPoint(*mnemo(), control, 'F');
        click(tab);
        QCOMPARE(handling->state(), SubgineryState::MONOPOLY);
        QTest::mousePress(m_view->window, Qt::LeftButton, Qt::NoModifier, marker);
        if (heldMs > 0)
            QTest::qWait(heldMs);
        QTest::mouseRelease(m_view->window, Qt::LeftButton, Qt::NoModifier, marker);
        QTRY_COMPARE_WITH_TIMEOUT(bars("CameraViewerModalBar").size(), 1, 10000);
        bars("CameraViewerModalBar").first()->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
        QTRY_VERIFY(showsLocationView());
        handling->changeState(SubgineryState::EXPANDED);
    }

    // The viewer's pages turn under a horizontal mouse drag: the dots
    // follow, the caption names the new camera, and only the current page
    // plays. A drag back returns to the first camera.
    void cameraViewerPagesTurn()
    {
        showLobby();
        auto *control = qobject_cast<Controls::CameraControl *>(mnemo()->findControl(Demo::entranceCamera));
        QVERIFY(control);
        RtspServer server(m_cameraPort);
        const bool streaming = server.start();
        if (!streaming)
            qWarning("no stream to play: %s", qPrintable(server.error()));
        m_shell->sessionSettings.setOperReportMode(true);
        control->tap('F');
        m_shell->sessionSettings.setOperReportMode(false);
        QTRY_COMPARE(bars("CameraViewerModalBar").size(), 1);
        ModalBar *viewer = bars("CameraViewerModalBar").first();
        QTRY_VERIFY(!viewer->property("closing").toBool() && viewer->opacity() > 0);
        const std::vector<Logic::Entities::CameraObject *> cameras =
            Controls::CameraControl::locationCameras(currentLocationObject()->subgineries());
        QCOMPARE(int(cameras.size()), 2);
        QQuickItem *pages = TestSupport::findItem(viewer, "cameraPages");
        QQuickItem *dots = TestSupport::findItem(viewer, "cameraPageIndicator");
        QQuickItem *caption = TestSupport::findItem(viewer, "caption");
        QVERIFY(pages && dots && caption);
        QTRY_COMPARE(TestSupport::findItem(viewer, "frame")->opacity(), 1.0);
        const auto video = [viewer](int page) {
            return TestSupport::findItem(TestSupport::findItem(viewer, "cameraPage" + QString::number(page)),
                                         "cameraVideo");
        };

        const int first = viewer->property("current").toInt();
        const int second = 1 - first;
        QTRY_VERIFY(video(first)->property("playing").toBool());
        // A drag across most of the page, towards the other camera.
        const QRectF area = pages->mapRectToScene(QRectF(0, 0, pages->width(), pages->height()));
        const auto drag = [this, area](bool toNext) {
            const int y = int(area.center().y());
            const int from = int(toNext ? area.right() - area.width() * 0.1 : area.left() + area.width() * 0.1);
            const int to = int(toNext ? area.left() + area.width() * 0.2 : area.right() - area.width() * 0.2);
            QTest::mousePress(m_view->window, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
            for (int step = 1; step <= 12; ++step)
                QTest::mouseMove(m_view->window, QPoint(from + (to - from) * step / 12, y), 16);
            QTest::mouseRelease(m_view->window, Qt::LeftButton, Qt::NoModifier, QPoint(to, y), 16);
        };
        drag(second > first);
        QTRY_COMPARE(viewer->property("current").toInt(), second);
        QCOMPARE(pages->property("currentIndex").toInt(), second);
        QCOMPARE(dots->property("currentIndex").toInt(), second);
        QCOMPARE(caption->property("text").toString(), cameras[size_t(second)]->name());
        QTRY_VERIFY(video(second)->property("playing").toBool());
        QCOMPARE(video(second)->property("url").toString(), cameras[size_t(second)]->path());
        QVERIFY(!video(first)->property("playing").toBool());
        if (streaming) {
            QTRY_COMPARE_WITH_TIMEOUT(video(second)->property("streamState").toInt(), 2, 20000); // running
            QVERIFY(m_shell->saveScreenshot("alarm-camera-viewer-second.png"));
        }

        drag(first > second);
        QTRY_COMPARE(viewer->property("current").toInt(), first);
        QCOMPARE(dots->property("currentIndex").toInt(), first);
        QTRY_VERIFY(video(first)->property("playing").toBool());
        QVERIFY(!video(second)->property("playing").toBool());

        viewer->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
        QTRY_VERIFY(showsLocationView());
    }

    // Moves that jump (operator-report mode) end no flight: the viewer
    // opens at once. A location change during a flight drops the viewer.
    void cameraWithoutFlight()
    {
        showLobby();
        auto *control = qobject_cast<Controls::CameraControl *>(mnemo()->findControl(Demo::entranceCamera));
        QVERIFY(control);
        m_shell->sessionSettings.setOperReportMode(true);
        control->tap('F');
        m_shell->sessionSettings.setOperReportMode(false);
        QVERIFY(!mnemo()->animator()->running());
        QTRY_COMPARE(bars("CameraViewerModalBar").size(), 1);
        bars("CameraViewerModalBar").first()->close();
        QTRY_VERIFY(bars("CameraViewerModalBar").isEmpty());
        QTRY_VERIFY(showsLocationView());

        control->tap('F');
        QVERIFY(mnemo()->animator()->running());
        root()->setCurrentLocId(Demo::floor1);
        QTRY_VERIFY(showsLocationView());
        QTest::qWait(700);
        QVERIFY(bars("CameraViewerModalBar").isEmpty());
        QCOMPARE(root()->currentLocId(), Demo::floor1);
    }

    // Where the project binds no close view for the camera (the floor's
    // plan), a tap changes nothing.
    void cameraWithoutView()
    {
        root()->setCurrentLocId(Demo::floor1);
        QTRY_VERIFY(showsLocationView());
        auto *control = qobject_cast<Controls::CameraControl *>(mnemo()->findControl(Demo::entranceCamera));
        QVERIFY(control);
        const auto before = mnemo()->currentArrangement();
        control->tap('F');
        QVERIFY(!mnemo()->animator()->running());
        QTest::qWait(700);
        QVERIFY(bars("CameraViewerModalBar").isEmpty());
        QVERIFY(!arrangementDiffers(before, mnemo()->currentArrangement()));
    }

    // A ringing door phone's event, tapped in the events bar, opens the
    // door-phone bar with the visitor camera's stream.
    void doorPhoneFromEvents()
    {
        showLobby();
        auto *control = qobject_cast<Controls::DoorPhoneControl *>(mnemo()->findControl(Demo::entranceDoorPhone));
        QVERIFY(control);
        Logic::Entities::DoorPhoneObject *phone = control->equipment();
        phone->setState(Logic::Entities::DoorPhoneObject::Idle);
        phone->setState(Logic::Entities::DoorPhoneObject::Incoming);
        QQuickItem *events = m_shell->item("EventsBar");
        QVERIFY(events);
        QTRY_VERIFY(TestSupport::findItem(events, "rowOpen"));
        click(TestSupport::findItem(events, "rowOpen"));
        QTRY_COMPARE(bars("doorPhoneBar").size(), 1);
        ModalBar *bar = bars("doorPhoneBar").first();
        QCOMPARE(control->bar(), bar);
        QVERIFY(bar->property("ringing").toBool());
        QCOMPARE(bar->property("url").toString(), phone->videoUrl());
        QCOMPARE(TestSupport::findItem(bar, "caption")->property("text").toString(), QString("Door phone"));
        QTRY_COMPARE(TestSupport::findItem(bar, "doorPhoneVideo")->property("url").toString(), phone->videoUrl());
        bar->close();
        QTRY_VERIFY(bars("doorPhoneBar").isEmpty());
        QVERIFY(!control->bar());
        phone->setState(Logic::Entities::DoorPhoneObject::Idle);
    }

    // A tapped event, of every kind, marks its message opened on the event's
    // node and shows the location of the event's equipment; the door phone's
    // call then opens its bar there.
    void eventShowsItsLocation_data()
    {
        QTest::addColumn<int>("devId");
        QTest::addColumn<int>("location");
        QTest::newRow("leak sensor") << Demo::leakSensor << Demo::plantRoom;
        QTest::newRow("smoke detector") << Demo::smokeDetector << Demo::office101;
        QTest::newRow("door phone") << Demo::entranceDoorPhone << Demo::lobby;
    }
    void eventShowsItsLocation()
    {
        QFETCH(int, devId);
        QFETCH(int, location);
        root()->setCurrentLocId(Demo::building);
        QTRY_VERIFY(showsLocationView());
        Logic::Entities::EngineryShell *equipment = root()->project()->engineryById(devId);
        QVERIFY(equipment);
        auto *phone = qobject_cast<Logic::Entities::DoorPhoneObject *>(equipment);
        if (phone) {
            // A call opened before (doorPhoneFromEvents) left its mark.
            phone->clearMessageNavigated();
            phone->setState(Logic::Entities::DoorPhoneObject::Idle);
            phone->setState(Logic::Entities::DoorPhoneObject::Incoming);
        } else {
            auto *sensor = dynamic_cast<Logic::Entities::IAlertObjectWDemo *>(equipment);
            QVERIFY(sensor);
            sensor->demoAlarm(true);
        }
        // The event's row, as the bar lists it.
        QQuickItem *events = m_shell->item("EventsBar");
        QVERIFY(events);
        int index = -1;
        QObject *node = nullptr;
        QString funit;
        QTRY_VERIFY([&] {
            const QVariantList rows = events->property("rows").value<QJSValue>().toVariant().toList();
            for (index = 0; index < rows.size(); ++index) {
                const QVariantMap row = rows.at(index).toMap();
                node = row.value("object").value<QObject *>();
                auto *alert = qobject_cast<Logic::Entities::IAlertNode *>(node);
                if (alert && alert->entity() && alert->entity()->id() == devId) {
                    funit = row.value("funit").toString();
                    return true;
                }
            }
            return false;
        }());
        auto *alert = qobject_cast<Logic::Entities::IAlertNode *>(node);
        QVERIFY(!alert->isNavigated(funit));
        // A side tab chosen before would hide the equipment.
        root()->subgStates().at(int(Bam::SubgineryType::Air))->changeState(Engine::SubgineryState::COLLAPSED);
        root()->subgStates().at(int(Bam::SubgineryType::Lighting))->changeState(Engine::SubgineryState::MONOPOLY);
        QQuickItem *list = TestSupport::findItem(events, "rows");
        QQuickItem *row = nullptr;
        QTRY_VERIFY(QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index))
                    && row && TestSupport::findItem(row, "rowOpen"));
        click(TestSupport::findItem(row, "rowOpen"));

        QTRY_COMPARE(root()->currentLocId(), location);
        QTRY_VERIFY(showsLocationView());
        QCOMPARE(mnemo()->currentLocationId(), location);
        for (Engine::SubgineryState *state : root()->subgStates()) {
            QCOMPARE(state->state(), Engine::SubgineryState::EXPANDED);
            QVERIFY(state->visible());
        }
        if (phone) {
            // The call's bar opened where the door phone hangs.
            QTRY_COMPARE(bars("doorPhoneBar").size(), 1);
            bars("doorPhoneBar").first()->close();
            QTRY_VERIFY(bars("doorPhoneBar").isEmpty());
            phone->setState(Logic::Entities::DoorPhoneObject::Idle);
        } else {
            QVERIFY(alert->isNavigated(funit));
            QVERIFY(m_shell->saveScreenshot(QStringLiteral("event-location-%1.png").arg(devId)));
            dynamic_cast<Logic::Entities::IAlertObjectWDemo *>(equipment)->demoAlarm(false);
        }
    }

    // Every side tab shows its whole caption while expanded, and the alarm
    // tab also while alone with its buttons, in every language pack that
    // ships.
    void sideTabCaptionsFit_data()
    {
        QTest::addColumn<QString>("language");
        const QStringList packs = QDir(QStringLiteral(":/Classic/Language")).entryList({QStringLiteral("*.qml")});
        QVERIFY(packs.size() > 2);
        for (const QString &pack : packs) {
            if (pack != QLatin1String("Base.qml"))
                QTest::newRow(qPrintable(pack)) << pack.chopped(4).toLower();
        }
    }
    void sideTabCaptionsFit()
    {
        QFETCH(QString, language);
        System::CoreOptions *options = System::CoreOptions::instance();
        options->setLanguage(language);
        const auto tabs = [this] {
            QList<QQuickItem *> shown;
            for (const char *column : {"leftBars", "rightBars"}) {
                for (QQuickItem *tab : m_shell->item(QLatin1String(column))->childItems()) {
                    if (tab->property("subginery").isValid() && tab->isVisible())
                        shown << tab;
                }
            }
            return shown;
        };
        const auto cut = [](QQuickItem *tab) {
            QQuickItem *title = TestSupport::findItem(tab, "title");
            return !title || title->property("text").toString().isEmpty() || title->property("truncated").toBool()
                       ? title ? title->property("text").toString() + QStringLiteral(" (cut)") : QStringLiteral("no title")
                       : QString();
        };
        int checked = 0;
        for (const int location :
             {Demo::building, Demo::lobby, Demo::office101, Demo::openSpace, Demo::coworking, Demo::plantRoom}) {
            root()->setCurrentLocId(location);
            for (SubgineryState *state : root()->subgStates())
                state->setStateAndVisible(SubgineryState::EXPANDED, true);
            // The tabs of the new location show and lay out.
            QTest::qWait(200);
            for (QQuickItem *tab : tabs()) {
                QVERIFY2(cut(tab).isEmpty(), qPrintable(QStringLiteral("%1 at %2: %3").arg(language).arg(location).arg(cut(tab))));
                ++checked;
            }
        }
        QVERIFY(checked >= 6);
        root()->setCurrentLocId(Demo::building);
        QTRY_VERIFY(showsLocationView());
        if (language == QLatin1String("en"))
            QVERIFY(m_shell->saveScreenshot("alarm-side-tabs.png"));
        SubgineryState *alarm = root()->subgStates()[Bam::SubgineryType::Alarm];
        alarm->setStateAndVisible(SubgineryState::MONOPOLY, true);
        QTRY_VERIFY(m_shell->item("alarmGuardButtons") && m_shell->item("alarmGuardButtons")->isVisible());
        QQuickItem *alarmTab = nullptr;
        for (QQuickItem *tab : tabs()) {
            if (tab->property("subginery").toInt() == int(Bam::SubgineryType::Alarm))
                alarmTab = tab;
        }
        QVERIFY(alarmTab);
        QTest::qWait(50);
        QVERIFY2(cut(alarmTab).isEmpty(), qPrintable(cut(alarmTab)));
        alarm->setStateAndVisible(SubgineryState::EXPANDED, true);
        options->setLanguage(QStringLiteral("en"));
    }

    // The alarms bar at the top right stands beside the side tabs, never
    // over them: in the building (Coworking's tab on top of the right
    // column), the coworking and the lobby, with the tabs collapsed,
    // expanded and one of them alone.
    void alertsBesideSideTabs()
    {
        QQuickItem *alarms = m_shell->item("AlarmsBar");
        QVERIFY(alarms);
        QVERIFY(QMetaObject::invokeMethod(alarms, "addRawMessage", Q_ARG(QVariant, QVariant::fromValue<QObject *>(root())),
                                          Q_ARG(QVariant, 0), Q_ARG(QVariant, true), Q_ARG(QVariant, "Intrusion"),
                                          Q_ARG(QVariant, QDateTime::currentDateTime()),
                                          Q_ARG(QVariant, QDateTime::currentDateTime())));
        QTRY_VERIFY(alarms->isVisible());
        const auto sceneRect = [](const QQuickItem *item) {
            return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        };
        // The shown tabs the alarms bar covers, named.
        const auto covered = [&] {
            QStringList found;
            const QRectF bar = sceneRect(alarms);
            for (const char *column : {"leftBars", "rightBars"}) {
                for (QQuickItem *tab : m_shell->item(QLatin1String(column))->childItems()) {
                    if (tab->property("subginery").isValid() && tab->isVisible() && sceneRect(tab).intersects(bar))
                        found << TestSupport::findItem(tab, "title")->property("text").toString();
                }
            }
            return found.join(QStringLiteral(", "));
        };
        const auto setAll = [this](SubgineryState::Enum state) {
            for (SubgineryState *kind : root()->subgStates())
                kind->setStateAndVisible(state, true);
        };
        int rightTabs = 0;
        for (const int location : {Demo::building, Demo::coworking, Demo::lobby}) {
            root()->setCurrentLocId(location);
            QTRY_VERIFY(showsLocationView());
            for (const auto state : {SubgineryState::COLLAPSED, SubgineryState::EXPANDED, SubgineryState::MONOPOLY}) {
                setAll(SubgineryState::EXPANDED);
                if (state == SubgineryState::MONOPOLY)
                    root()->subgStates()[Bam::SubgineryType::Coworking]->setStateAndVisible(state, true);
                else
                    setAll(state);
                QTest::qWait(100);
                QTRY_VERIFY2(covered().isEmpty(), qPrintable(QStringLiteral("at %1 in state %2: %3")
                                                                 .arg(location)
                                                                 .arg(int(state))
                                                                 .arg(covered())));
            }
            for (QQuickItem *tab : m_shell->item(QStringLiteral("rightBars"))->childItems())
                rightTabs += tab->property("subginery").isValid() && tab->isVisible() ? 1 : 0;
        }
        QVERIFY(rightTabs > 0);
        root()->setCurrentLocId(Demo::building);
        QTRY_VERIFY(showsLocationView());
        QVERIFY(m_shell->saveScreenshot("alarm-alerts-beside-tabs.png"));
        setAll(SubgineryState::EXPANDED);
        QVERIFY(QMetaObject::invokeMethod(alarms, "clear"));
        QTRY_VERIFY(!alarms->isVisible());
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestAlarmPad)
#include "tst_alarmpad.moc"
