// The scene input on the fixture building in a real window: scripted mouse
// and touch input through the window (taps, holds, long presses, drags,
// pans, swipes, pinches, three fingers), then the free camera of the second
// input (orbit, grab, wheel), all against the real scene item, its
// animator and the root UI control.
#include "scenefixture.h"

#include "engine/ferloui.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemoinputarea.h"
#include "engine/mnemo/mnemoinputareav2.h"
#include "engine/mnemo/mnemoprivate.h"
#include "engine/qmltypes.h"
#include "engine/rootuicontrol.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::Arrangement;
using Logic::Entities::ViewBox;
using TestSupport::MessageCapture;

namespace {

// What the scene asked of the controls, in order, e.g. "10 tap S".
QStringList s_calls;
// Run by a hold after it is noted (a control that takes the pointer).
std::function<void()> s_onHold;

class RecordingControl : public TestControl
{
    Q_OBJECT

public:
    using TestControl::TestControl;

    void tap(int part) override { note(QStringLiteral("tap %1").arg(QChar(part))); }
    void hold(int part, const QPoint &) override
    {
        note(QStringLiteral("hold %1").arg(QChar(part)));
        if (s_onHold)
            s_onHold();
    }
    void longPress(int part, const QPoint &) override { note(QStringLiteral("longPress %1").arg(QChar(part))); }
    void dragTo(const QPoint &) override { note(QStringLiteral("dragTo")); }
    void release() override { note(QStringLiteral("release")); }

private:
    void note(const QString &what) { s_calls << QStringLiteral("%1 %2").arg(devId()).arg(what); }
};

MnemoControlCreators recordingCreators()
{
    MnemoControlCreators creators = controlCreators();
    for (auto it = creators.controls.begin(); it != creators.controls.end(); ++it) {
        const QString name = it.key();
        it.value() = [name](EngineryShell *equipment) -> MnemoControl * { return new RecordingControl(name, equipment); };
    }
    return creators;
}

bool close(const QVector3D &a, const QVector3D &b, float tolerance)
{
    return (a - b).length() <= tolerance;
}

QString describe(const ViewBox &view)
{
    QString text;
    QDebug(&text) << view.position << view.center;
    return text;
}

} // namespace

class TestSceneInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Taps, holds and drags.
    void tapHoldAndLongPress();
    void holdOnMark();
    void dragCancelsHold();
    void nothingPickedWhileControlsFade();
    // Pans and swipes.
    void panSpringsBack();
    void swipeAcrossMark();
    void noNavigation();
    // Fingers.
    void pinchGoesBack();
    void spreadOpensMark();
    void threeFingers();
    // The free camera.
    void orbit();
    void middleDragNeverTaps();
    void grabKeepsPointUnderPointer();
    void grabAfterHoldLetsGo();
    void holdThatTakesThePointerIsQuiet();
    void emptySpaceGrabsFloor();
    void wheel();
    // The 3D page of the alternative interface.
    void alternativePage();

private:
    // The fixture shown in the hall, with an input area of type T over the scene.
    template<typename T>
    T *showFixture();
    QPoint screenOf(const QVector3D &world) const;
    // The window hands finger moves over at its next frame.
    void nextFrame();
    QPoint lightPoint() const { return screenOf(markerCentre(Light1) + QVector3D(0, 0, Geometry::markerTop)); }
    // The middle of the navigation patch to the room, on the screen.
    QPoint roomMarkPoint() const { return screenOf(QVector3D(800, 450, 1)); }
    // A point of the floor with nothing to pick.
    QPoint emptyPoint() const { return screenOf(QVector3D(300, 200, 0)); }
    const ViewBox &view() const { return m_mnemo->currentArrangement().viewBox; }
    ViewBox hallView() const { return m_scene->project()->location(Hall)->arrangements().front().viewBox; }
    QTouchDevice *touchDevice() const { return m_touch; }

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<FerloUI> m_ui;
    std::unique_ptr<RootUIControl> m_root;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<Mnemo> m_mnemo;
    MnemoInputArea *m_input = nullptr; // child of the scene
    QTouchDevice *m_touch = nullptr;
};

void TestSceneInput::initTestCase()
{
    linkQmlModule();
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_session = std::make_unique<System::SessionSettings>();
    m_ui = std::make_unique<FerloUI>();
    m_ui->calculate(800, 600);
    m_root = std::make_unique<RootUIControl>();
    MessageCapture quiet;
    m_scene = std::make_unique<Scene>();
    const QSharedDataPointer<Bam::Root> fixture = projectRoot();
    MnemoPrivate::setDocumentSource([fixture](const Logic::Entities::Project *) { return fixture; });
    m_touch = QTest::createTouchDevice();
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Half a cell must lie below the pan threshold for the drag test.
    QVERIFY(m_ui->c() * MnemoInputArea::dragCells < 800 / MnemoInputArea::panDivisor);
}

void TestSceneInput::init()
{
    m_options->setMnemoAnimated(false);
    m_session->setOperReportMode(false);
    m_session->setSpacePressed(false);
    s_calls.clear();
    s_onHold = nullptr;
}

void TestSceneInput::cleanup()
{
    // Whatever a test left pressed goes with the scene.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton}) {
        if (QGuiApplication::mouseButtons() & button)
            QTest::mouseRelease(m_window.get(), button, {}, QPoint(1, 1));
    }
    m_mnemo.reset();
    m_input = nullptr;
    m_root->setProject(nullptr, -1);
}

void TestSceneInput::cleanupTestCase()
{
    MnemoPrivate::setDocumentSource(nullptr);
    m_mnemo.reset();
    m_window.reset();
    m_root.reset();
    m_scene.reset();
}

template<typename T>
T *TestSceneInput::showFixture()
{
    MessageCapture quiet;
    m_mnemo = std::make_unique<Mnemo>();
    Mnemo *scene = m_mnemo.get();
    scene->setControlCreators(recordingCreators());
    scene->setSize(QSizeF(800, 600));
    static_cast<QQmlParserStatus *>(scene)->classBegin();
    static_cast<QQmlParserStatus *>(scene)->componentComplete();
    scene->setParentItem(m_window->contentItem());
    auto *input = new T(scene);
    input->setSize(scene->size());
    static_cast<QQmlParserStatus *>(input)->classBegin();
    static_cast<QQmlParserStatus *>(input)->componentComplete();
    m_input = input;
    // What main.qml binds.
    connect(m_root.get(), &RootUIControl::projectChanged, scene, [this, scene] { scene->setProject(m_root->project()); });
    scene->setInnerBounds(QVector4D(0, 0, 800, 0));
    m_root->setProject(m_scene->project(), Hall);
    if (!QTest::qWaitFor([&] {
            return scene->models().size() == 2 && scene->currentLocationId() == Hall && !scene->animator()->running();
        })) {
        qWarning() << "the fixture was not shown";
    }
    return input;
}

void TestSceneInput::nextFrame()
{
    // Two frames: the first may have begun before the fingers moved.
    for (int frame = 0; frame < 2; ++frame) {
        QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
        m_window->update();
        QVERIFY(swapped.wait(10000));
    }
}

QPoint TestSceneInput::screenOf(const QVector3D &world) const
{
    const QVector4D clip = m_mnemo->projectionMatrix() * m_mnemo->viewMatrix() * QVector4D(world, 1.0f);
    return QPoint(qRound(800 * (clip.x() / clip.w() + 1) / 2), qRound(600 - 600 * (clip.y() / clip.w() + 1) / 2));
}

// A release within 300 ms taps once (with the touch sound) and never holds;
// a longer press holds, lets go on release and never taps; 2000 ms make a
// long press.
void TestSceneInput::tapHoldAndLongPress()
{
    showFixture<MnemoInputArea>();
    QSignalSpy touch(m_mnemo.get(), &Mnemo::playTouch);
    const QPoint light = lightPoint();
    QCOMPARE(m_input->pick(light).control, m_mnemo->findControl(Light1));
    QCOMPARE(m_input->pick(light).part, int('S'));

    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, light);
    QCOMPARE(s_calls, QStringList({"10 tap S", "10 release"}));
    QCOMPARE(touch.count(), 1);
    QTest::qWait(MnemoInputArea::holdMs + 200);
    QCOMPARE(s_calls.size(), 2);

    s_calls.clear();
    QElapsedTimer pressed;
    pressed.start();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, light);
    QTRY_COMPARE(s_calls, QStringList({"10 hold S"}));
    QVERIFY(m_mnemo->findControl(Light1)->isPressed());
    QTRY_COMPARE_WITH_TIMEOUT(s_calls.size(), 2, 10000);
    QCOMPARE(s_calls.last(), QStringLiteral("10 longPress S"));
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(pressed.elapsed() >= MnemoInputArea::longPressMs * 95 / 100, qPrintable(QString::number(pressed.elapsed())));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, light);
    QCOMPARE(s_calls, QStringList({"10 hold S", "10 longPress S", "10 release"}));
    QVERIFY(!m_mnemo->findControl(Light1)->isPressed());
    QCOMPARE(touch.count(), 1);
}

// Holding a navigation mark opens its location at 300 ms, silently; a
// quick tap on it opens it too.
void TestSceneInput::holdOnMark()
{
    showFixture<MnemoInputArea>();
    QSignalSpy touch(m_mnemo.get(), &Mnemo::playTouch);
    const QPoint mark = roomMarkPoint();
    QCOMPARE(m_input->pick(mark).mark, int(Room));
    QCOMPARE(m_input->pick(mark).control, nullptr);

    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, mark);
    QTRY_COMPARE(m_root->currentLocId(), int(Room));
    QCOMPARE(touch.count(), 0);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, mark);
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));
    QCOMPARE(touch.count(), 0);
    QVERIFY(s_calls.isEmpty());

    // Back in the hall, a tap.
    m_root->setCurrentLocId(Hall);
    QTRY_VERIFY(m_mnemo->currentLocationId() == Hall && !m_mnemo->animator()->running());
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, roomMarkPoint());
    QCOMPARE(m_root->currentLocId(), int(Room));
}

// A move beyond half a cell (but short of a pan) cancels hold and long
// press; the control still follows the pointer and is not tapped.
void TestSceneInput::dragCancelsHold()
{
    showFixture<MnemoInputArea>();
    const QPoint light = lightPoint();
    const int step = int(std::ceil((m_ui->c() * MnemoInputArea::dragCells + 800.0 / MnemoInputArea::panDivisor) / 2));
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, light);
    QTest::mouseMove(m_window.get(), light + QPoint(step, 0));
    QCOMPARE(s_calls, QStringList({"10 dragTo"}));
    QCOMPARE(m_input->gestureState(), int(MnemoInputArea::Dragging));
    QTest::qWait(MnemoInputArea::holdMs + 200);
    QCOMPARE(s_calls, QStringList({"10 dragTo"}));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, light + QPoint(step, 0));
    QCOMPARE(s_calls, QStringList({"10 dragTo", "10 release"}));
    QVERIFY(view() == hallView());

    // A smaller move keeps the hold.
    s_calls.clear();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, light);
    QTest::mouseMove(m_window.get(), light + QPoint(int(m_ui->c() * MnemoInputArea::dragCells) - 1, 0));
    QTRY_COMPARE(s_calls, QStringList({"10 dragTo", "10 hold S"}));
}

// While the controls fade (a camera move) nothing is picked.
void TestSceneInput::nothingPickedWhileControlsFade()
{
    showFixture<MnemoInputArea>();
    m_mnemo->setCtrlsOpacity(0.0f);
    QCOMPARE(m_input->pick(lightPoint()).control, nullptr);
    QCOMPARE(m_input->pick(roomMarkPoint()).mark, -1);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, lightPoint());
    QVERIFY(s_calls.isEmpty());
    QCOMPARE(m_root->currentLocId(), int(Hall));
}

// A move beyond a twentieth of the width pans the camera in the floor plane
// with the pointer; the release brings it back, animated.
void TestSceneInput::panSpringsBack()
{
    showFixture<MnemoInputArea>();
    m_options->setMnemoAnimated(true);
    const ViewBox start = view();
    const QPoint from = emptyPoint();
    QCOMPARE(m_input->pick(from).control, nullptr);
    QCOMPARE(m_input->pick(from).mark, -1);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    // Below the threshold: nothing moves.
    QTest::mouseMove(m_window.get(), from - QPoint(800 / MnemoInputArea::panDivisor, 0));
    QVERIFY(view() == start);
    QTest::mouseMove(m_window.get(), from - QPoint(100, 0));
    QVERIFY2(view() != start, qPrintable(describe(view())));
    // Dragged to the left, the camera goes right, in the floor plane.
    QVERIFY(view().position.x() > start.position.x());
    QCOMPARE(view().position.z(), start.position.z());
    QVERIFY(close(view().center - start.center, view().position - start.position, 1e-3f));
    QVERIFY(!m_mnemo->animator()->running());
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from - QPoint(100, 0));
    QVERIFY(m_mnemo->animator()->running());
    QTRY_VERIFY(!m_mnemo->animator()->running());
    QVERIFY(close(view().position, start.position, 1e-2f));
    QVERIFY(close(view().center, start.center, 1e-2f));
    QCOMPARE(m_root->currentLocId(), int(Hall));
}

// A swipe whose line from the centre crosses a navigation mark opens that
// location (one crossing none pans: panSpringsBack).
void TestSceneInput::swipeAcrossMark()
{
    showFixture<MnemoInputArea>();
    QVERIFY(m_input->navSurfaces().count(Room) == 1);
    QVERIFY(m_input->navSurfaces().count(Hall) == 0);
    const QPointF centre(400, 300);
    const QPointF toMark = QPointF(roomMarkPoint()) - centre;
    const QPointF direction = toMark / std::hypot(toMark.x(), toMark.y());
    const QPoint from = emptyPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_window.get(), from + (direction * 80).toPoint());
    QCOMPARE(m_root->currentLocId(), int(Room));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + (direction * 80).toPoint());
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));

    // The marks follow the location: the room's way back is of the other
    // kind and no swipe target.
    QTRY_VERIFY(m_input->navSurfaces().empty());
}

// Without navigation a drag never pans and a release never resets.
void TestSceneInput::noNavigation()
{
    showFixture<MnemoInputArea>();
    m_options->setMnemoAnimated(true);
    Arrangement moved = m_mnemo->currentArrangement();
    moved.viewBox.position += QVector3D(50, 0, 0);
    moved.viewBox.center += QVector3D(50, 0, 0);
    m_mnemo->animator()->setArrangement(moved, false);
    m_mnemo->setUseNavigation(false);
    QCOMPARE(m_input->pick(roomMarkPoint()).mark, -1);

    const QPoint from = emptyPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_window.get(), from - QPoint(100, 0));
    QVERIFY(view() == moved.viewBox);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from - QPoint(100, 0));
    QVERIFY(!m_mnemo->animator()->running());
    QVERIFY(view() == moved.viewBox);
}

// Two fingers closing to under 60 % of their distance go back, once.
void TestSceneInput::pinchGoesBack()
{
    showFixture<MnemoInputArea>();
    m_root->setCurrentLocId(Room);
    QTRY_VERIFY(m_mnemo->currentLocationId() == Room && !m_mnemo->animator()->running());
    QWindow *window = m_window.get();
    QTest::touchEvent(window, touchDevice()).press(0, QPoint(200, 300), window);
    QTest::touchEvent(window, touchDevice()).stationary(0).press(1, QPoint(600, 300), window);
    // 70 %: nothing yet.
    QTest::touchEvent(window, touchDevice()).move(0, QPoint(260, 300), window).move(1, QPoint(540, 300), window);
    nextFrame();
    QCOMPARE(m_root->currentLocId(), int(Room));
    QCOMPARE(m_input->gestureState(), int(MnemoInputArea::TwoFingers));
    // 50 %.
    QTest::touchEvent(window, touchDevice()).move(0, QPoint(300, 300), window).move(1, QPoint(500, 300), window);
    nextFrame();
    QCOMPARE(m_root->currentLocId(), int(Hall));
    QCOMPARE(m_input->gestureState(), int(MnemoInputArea::Ignoring));
    QTest::touchEvent(window, touchDevice()).release(0, QPoint(300, 300), window).release(1, QPoint(500, 300), window);
    QCOMPARE(m_root->currentLocId(), int(Hall));
}

// Two fingers moving apart open the mark between them, with the sound.
void TestSceneInput::spreadOpensMark()
{
    showFixture<MnemoInputArea>();
    QSignalSpy touch(m_mnemo.get(), &Mnemo::playTouch);
    QWindow *window = m_window.get();
    const QPoint mark = roomMarkPoint();
    const QPoint apart(10, 0);
    // Both fingers in one event.
    QTest::touchEvent(window, touchDevice()).press(0, mark - apart, window).press(1, mark + apart, window);
    QTest::touchEvent(window, touchDevice()).move(0, mark - 4 * apart, window).move(1, mark + 4 * apart, window);
    nextFrame();
    QCOMPARE(m_root->currentLocId(), int(Room));
    QCOMPARE(touch.count(), 1);
    QTest::touchEvent(window, touchDevice()).release(0, mark - 4 * apart, window).release(1, mark + 4 * apart, window);
    QTRY_COMPARE(m_mnemo->currentLocationId(), int(Room));
    QCOMPARE(touch.count(), 1);
    QVERIFY(s_calls.isEmpty());
}

// A third finger ends the gesture: the control under the first finger lets
// go, and no hold, tap or pinch follows until every finger is up; then a
// tap works again.
void TestSceneInput::threeFingers()
{
    showFixture<MnemoInputArea>();
    QWindow *window = m_window.get();
    const QPoint light = lightPoint();
    QTest::touchEvent(window, touchDevice()).press(0, light, window);
    QTest::touchEvent(window, touchDevice()).stationary(0).press(1, QPoint(100, 500), window).press(2, QPoint(700, 500), window);
    QCOMPARE(m_input->gestureState(), int(MnemoInputArea::Ignoring));
    QCOMPARE(s_calls, QStringList({"10 release"}));
    s_calls.clear();
    QTest::qWait(MnemoInputArea::holdMs + 200);
    // Fingers closing as in a pinch, then two lifted: still nothing.
    QTest::touchEvent(window, touchDevice()).move(0, light, window).move(1, QPoint(380, 320), window).move(2, QPoint(420, 320), window);
    nextFrame();
    QTest::touchEvent(window, touchDevice()).stationary(0).release(1, QPoint(380, 320), window).release(2, QPoint(420, 320), window);
    QTest::touchEvent(window, touchDevice()).move(0, light + QPoint(0, 1), window);
    nextFrame();
    QVERIFY2(s_calls.isEmpty(), qPrintable(s_calls.join(", ")));
    QCOMPARE(m_root->currentLocId(), int(Hall));
    QTest::touchEvent(window, touchDevice()).release(0, light, window);
    QVERIFY2(s_calls.isEmpty(), qPrintable(s_calls.join(", ")));
    QVERIFY(!m_mnemo->findControl(Light1)->isPressed());

    QTest::touchEvent(window, touchDevice()).press(0, light, window);
    QTest::touchEvent(window, touchDevice()).release(0, light, window);
    QCOMPARE(s_calls, QStringList({"10 tap S", "10 release"}));
}

// The middle button turns the camera about the point under the pointer by
// 500 degrees per item width; a step that would leave 90 to 170 degrees
// from +z is refused.
void TestSceneInput::orbit()
{
    auto *input = showFixture<MnemoInputAreaV2>();
    const QPoint from = emptyPoint();
    const ViewBox start = view();
    QTest::mousePress(m_window.get(), Qt::MiddleButton, {}, from);
    const QVector3D pivot = input->grabPoint();
    // On the floor under the pointer.
    QVERIFY2(std::abs(pivot.z()) < 0.5f, qPrintable(QString::number(pivot.z())));
    QVERIFY(close(QVector3D(pivot.x(), pivot.y(), 0), QVector3D(300, 200, 0), 5));

    QTest::mouseMove(m_window.get(), from + QPoint(16, 0)); // 10 degrees
    ViewBox expected = start;
    expected.rotate(pivot, QVector3D(0, 0, 1), 10.0f);
    QVERIFY2(close(view().position, expected.position, 0.05f), qPrintable(describe(view()) + describe(expected)));
    QVERIFY(close(view().center, expected.center, 0.05f));
    // The distance to the pivot stays.
    QVERIFY(std::abs((view().position - pivot).length() - (start.position - pivot).length()) < 0.05f);

    // 8 px down: 5 degrees of tilt about the horizontal axis.
    const ViewBox level = view();
    QTest::mouseMove(m_window.get(), from + QPoint(16, 8));
    expected = level;
    expected.rotate(pivot, QVector3D::crossProduct(level.center - level.position, QVector3D(0, 0, 1)), 5.0f);
    QVERIFY(view() != level);
    QVERIFY(close(view().position, expected.position, 0.05f));

    // 50 degrees at once: past 170 or up to 90 from +z, refused either way.
    const ViewBox tilted = view();
    QTest::mouseMove(m_window.get(), from + QPoint(16, 8 + 80));
    QVERIFY2(view() == tilted, qPrintable(describe(view()) + describe(tilted)));
    QTest::mouseMove(m_window.get(), from + QPoint(16, 8));
    QVERIFY(view() == tilted);
    QTest::mouseRelease(m_window.get(), Qt::MiddleButton, {}, from + QPoint(16, 8));
    // The release leaves the camera where it is.
    QVERIFY(!m_mnemo->animator()->running());
    QVERIFY(view() == tilted);
}

// A middle drag over a control never taps, holds or pans the base way.
void TestSceneInput::middleDragNeverTaps()
{
    showFixture<MnemoInputAreaV2>();
    QSignalSpy touch(m_mnemo.get(), &Mnemo::playTouch);
    const QPoint light = lightPoint();
    QTest::mousePress(m_window.get(), Qt::MiddleButton, {}, light);
    QTest::qWait(MnemoInputArea::holdMs + 200);
    QTest::mouseMove(m_window.get(), light + QPoint(100, 0));
    QTest::mouseRelease(m_window.get(), Qt::MiddleButton, {}, light + QPoint(100, 0));
    QVERIFY2(s_calls.isEmpty(), qPrintable(s_calls.join(", ")));
    QCOMPARE(touch.count(), 0);
    QCOMPARE(m_root->currentLocId(), int(Hall));
}

// With space held the left button drags the scene: the grabbed point stays
// under the pointer (within a pixel); no tap at the release.
void TestSceneInput::grabKeepsPointUnderPointer()
{
    auto *input = showFixture<MnemoInputAreaV2>();
    m_session->setSpacePressed(true);
    const QPoint from = emptyPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    const QVector3D grabbed = input->grabPoint();
    for (const QPoint &to : {from + QPoint(-120, 40), from + QPoint(60, -90), from + QPoint(250, 10)}) {
        QTest::mouseMove(m_window.get(), to);
        const QPoint seen = screenOf(grabbed);
        QVERIFY2((seen - to).manhattanLength() <= 2 && std::abs(seen.x() - to.x()) <= 1 && std::abs(seen.y() - to.y()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 for %3,%4").arg(seen.x()).arg(seen.y()).arg(to.x()).arg(to.y())));
    }
    // The camera keeps its height and direction.
    const ViewBox start = hallView();
    QVERIFY(close(view().center - view().position, start.center - start.position, 1e-2f));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + QPoint(250, 10));
    QVERIFY(!m_mnemo->animator()->running());
    QVERIFY(view() != start);

    // Without the key the same drag pans and springs back.
    m_session->setSpacePressed(false);
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, from);
    QTest::mouseMove(m_window.get(), from + QPoint(-120, 0));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, from + QPoint(-120, 0));
    QTRY_VERIFY(view() == start);
}

// A grab after a hold: no tap, but the held control lets go at the release.
void TestSceneInput::grabAfterHoldLetsGo()
{
    showFixture<MnemoInputAreaV2>();
    const QPoint light = lightPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, light);
    QTRY_COMPARE(s_calls, QStringList({"10 hold S"}));
    m_session->setSpacePressed(true);
    QTest::mouseMove(m_window.get(), light + QPoint(50, 0));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, light + QPoint(50, 0));
    QCOMPARE(s_calls, QStringList({"10 hold S", "10 release"}));
    QVERIFY(!m_mnemo->findControl(Light1)->isPressed());
}

// A hold whose control takes the pointer (a lamp's level slider) ungrabs
// the area from inside the hold: no timer is killed twice.
void TestSceneInput::holdThatTakesThePointerIsQuiet()
{
    showFixture<MnemoInputArea>();
    MessageCapture capture;
    s_onHold = [this] { m_input->ungrabMouse(); };
    const QPoint light = lightPoint();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, light);
    // The ungrab lets the control go.
    QTRY_COMPARE(s_calls, QStringList({"10 hold S", "10 release"}));
    s_onHold = nullptr;
    QTest::qWait(100);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, light);
    QVERIFY2(capture.countContaining(QtWarningMsg, "killTimer") == 0, qPrintable(capture.texts(QtWarningMsg).join('\n')));
}

// Over nothing the grabbed point lies on the plane z = 0.
void TestSceneInput::emptySpaceGrabsFloor()
{
    auto *input = showFixture<MnemoInputAreaV2>();
    // Near the top of the window the view passes far beyond the building.
    const QPoint sky(400, 20);
    QTest::mousePress(m_window.get(), Qt::MiddleButton, {}, sky);
    const QVector3D grabbed = input->grabPoint();
    QTest::mouseRelease(m_window.get(), Qt::MiddleButton, {}, sky);
    QVERIFY2(grabbed.y() > Geometry::depth + 100, qPrintable(QString::number(grabbed.y())));
    QVERIFY2(std::abs(grabbed.z()) < 1e-3f * grabbed.distanceToPoint(view().position), qPrintable(QString::number(grabbed.z())));
    QVERIFY(std::abs(screenOf(grabbed).x() - sky.x()) <= 1 && std::abs(screenOf(grabbed).y() - sky.y()) <= 1);
}

// Each wheel step moves the camera a tenth of the way to the point under
// the pointer; a step back does not quite return.
void TestSceneInput::wheel()
{
    auto *input = showFixture<MnemoInputAreaV2>();
    const QPoint at = emptyPoint();
    const auto turn = [&](int angle) {
        QWheelEvent event(QPointF(at), QPointF(m_window->mapToGlobal(at)), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &event);
    };
    const ViewBox start = view();
    const float depth = input->depthUnder(at);
    QVector3D nearPoint;
    QVector3D farPoint;
    input->pointerRay(at, m_mnemo->projectionMatrix() * m_mnemo->viewMatrix(), &nearPoint, &farPoint);
    const QVector3D target = nearPoint + depth * (farPoint - nearPoint);
    // The floor is what lies there.
    QVERIFY2(close(target, QVector3D(300, 200, 0), 2), qPrintable(describe(ViewBox(target, nearPoint))));

    turn(120);
    const QVector3D moved = view().position - start.position;
    QVERIFY(close(moved, depth / 10 * (farPoint - nearPoint), 0.05f));
    QVERIFY(close(view().center - start.center, moved, 0.05f));
    // Toward the target, and it stays under the pointer.
    QVERIFY(QVector3D::dotProduct(moved.normalized(), (target - start.position).normalized()) > 0.9999f);
    QVERIFY((screenOf(target) - at).manhattanLength() <= 2);

    turn(-120);
    QVERIFY(view() != start);
    QVERIFY(close(view().position, start.position, 0.05f * start.position.distanceToPoint(target)));
    // Short of the start: each step is a tenth of the distance then.
    QVERIFY(view().position.distanceToPoint(target) < start.position.distanceToPoint(target));
    QVERIFY(!m_mnemo->animator()->running());
}

// The page of the resources puts the free-camera input over its scene; the
// input is enabled while the scene has a project, and orbits it.
void TestSceneInput::alternativePage()
{
    MessageCapture quiet;
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl("qrc:/Classic/Alt/Scene3DPage.qml"));
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(page, qPrintable(component.errorString()));
    page->setParentItem(m_window->contentItem());
    page->setSize(QSizeF(800, 600));
    auto *scene = page->property("mnemo").value<Mnemo *>();
    auto *input = page->findChild<MnemoInputAreaV2 *>("mnemoInputArea");
    QVERIFY(scene && input);
    QCOMPARE(input->scene(), scene);
    QCOMPARE(input->size(), QSizeF(800, 600));
    scene->setControlCreators(recordingCreators());
    connect(m_root.get(), &RootUIControl::projectChanged, scene, [this, scene] { scene->setProject(m_root->project()); });
    m_root->setProject(m_scene->project(), Hall);
    QTRY_VERIFY(scene->currentLocationId() == Hall && !scene->animator()->running());
    QVERIFY(input->isEnabled());
    const ViewBox start = scene->currentArrangement().viewBox;
    QTest::mousePress(m_window.get(), Qt::MiddleButton, {}, QPoint(300, 400));
    QTest::mouseMove(m_window.get(), QPoint(316, 400));
    QTest::mouseRelease(m_window.get(), Qt::MiddleButton, {}, QPoint(316, 400));
    QVERIFY(scene->currentArrangement().viewBox != start);
    m_root->setProject(nullptr, -1);
    QVERIFY(!input->isEnabled());
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSceneInput)
#include "tst_sceneinput.moc"
