// The main window with the building on screen: the real main page on the
// test display (Mesa), the fixture building shown by its scene item and read
// back from the window, the window's keys, the camera placement copied to
// the X clipboard, and the measured frame rate. Run under both scene-graph
// render loops (QSG_RENDER_LOOP).
#include "scenefixture.h"

#include "engine/ferlowindow.h"
#include "engine/langpack.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemoanimator.h"
#include "engine/mnemo/mnemoprivate.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/skin.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

using namespace SceneFixture;
using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using Logic::Entities::Arrangement;
using Logic::Entities::ViewBox;

namespace {

bool near(const QColor &got, const QColor &expected, int tolerance)
{
    return qAbs(got.red() - expected.red()) <= tolerance && qAbs(got.green() - expected.green()) <= tolerance
           && qAbs(got.blue() - expected.blue()) <= tolerance;
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// The same hue, strongly coloured: a lit surface of that colour.
bool sameHue(const QColor &got, const QColor &expected)
{
    return got.hsvSaturation() > 150 && qAbs(got.hsvHue() - expected.hsvHue()) <= 8;
}

#define COMPARE_PIXEL(got, expected, tolerance) \
    QVERIFY2(near(got, expected, tolerance), qPrintable(describe(got) + QStringLiteral(" != ") + describe(expected)))

// Counts the keys that reach an item.
class KeySink : public QQuickItem
{
public:
    using QQuickItem::QQuickItem;
    QList<int> pressed;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        pressed.append(event->key());
        event->accept();
    }
};

} // namespace

class TestSceneWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void title();
    void keys();
    void buildingOnScreen();
    void copyPlacement_data();
    void copyPlacement();
    void framesPerSecond();

private:
    // The window's pixel under a point of the building (model space of a
    // model placed at the origin).
    QColor pixelOf(const QImage &image, const QVector3D &world) const;
    // Pixels matching within radius of a point of the building.
    int countAround(const QImage &image, const QVector3D &world, int radius,
                    const std::function<bool(const QColor &)> &match) const;
    QImage grab() const;
    void showAt(int locationId);

    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_session;
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<QuorView> m_view;
    FerloWindow *m_window = nullptr;
    RootUIControl *m_root = nullptr;
    Mnemo *m_mnemo = nullptr;
};

void TestSceneWindow::initTestCase()
{
    qInfo() << "render loop:" << qgetenv("QSG_RENDER_LOOP");
    m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
    m_options->setSkin("Light"); // a navigation colour apart from black
    m_options->setMnemoAnimated(false);
    m_session = std::make_unique<System::SessionSettings>();
    {
        TestSupport::MessageCapture quiet;
        m_scene = std::make_unique<Scene>();
    }
    const QSharedDataPointer<Bam::Root> fixture = projectRoot();
    MnemoPrivate::setDocumentSource([fixture](const Logic::Entities::Project *) { return fixture; });

    m_view = std::make_unique<QuorView>();
    m_view->rootContext()->setContextProperty("ClientSettings", m_options.get());
    m_view->langpack()->load("en", false);
    m_view->load(QUrl("qrc:/Classic/main.qml"));
    m_window = qobject_cast<FerloWindow *>(m_view->window);
    QVERIFY(m_window);
    m_root = m_view->rootControl();
    QVERIFY(m_root);
    m_mnemo = m_window->findChild<Mnemo *>("Mnemo");
    QVERIFY(m_mnemo);
    QCOMPARE(m_view->rootContext()->contextProperty("mnemo").value<QObject *>(), m_mnemo);
    m_mnemo->setControlCreators(controlCreators());
    m_window->resize(800, 600);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestSceneWindow::cleanupTestCase()
{
    if (m_root)
        m_root->setProject(nullptr, -1);
    m_view.reset();
    MnemoPrivate::setDocumentSource(nullptr);
    m_scene.reset();
    m_session.reset();
    m_options.reset();
}

int TestSceneWindow::countAround(const QImage &image, const QVector3D &world, int radius,
                                 const std::function<bool(const QColor &)> &match) const
{
    const QVector4D clip = m_mnemo->projectionMatrix() * m_mnemo->viewMatrix() * QVector4D(world, 1);
    const QPointF local(m_mnemo->width() * (clip.x() / clip.w() + 1) / 2,
                        m_mnemo->height() - m_mnemo->height() * (clip.y() / clip.w() + 1) / 2);
    const QPoint at = (m_mnemo->mapToScene(local) * image.devicePixelRatio()).toPoint();
    int found = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            found += match(image.pixelColor(at.x() + dx, at.y() + dy)) ? 1 : 0;
    return found;
}

QImage TestSceneWindow::grab() const
{
    return m_window->grabWindow();
}

QColor TestSceneWindow::pixelOf(const QImage &image, const QVector3D &world) const
{
    const QVector4D clip = m_mnemo->projectionMatrix() * m_mnemo->viewMatrix() * QVector4D(world, 1);
    const QPointF local(m_mnemo->width() * (clip.x() / clip.w() + 1) / 2,
                        m_mnemo->height() - m_mnemo->height() * (clip.y() / clip.w() + 1) / 2);
    const QPointF scene = m_mnemo->mapToScene(local);
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(scene.x() * ratio), int(scene.y() * ratio));
}

void TestSceneWindow::showAt(int locationId)
{
    TestSupport::MessageCapture quiet;
    if (m_root->project() != m_scene->project()) {
        m_view->showProject(m_scene->project(), locationId);
        QTRY_COMPARE(m_mnemo->models().size(), size_t(2));
        // No session document here: the title keeps the program's name.
        QCOMPARE(m_window->title(), QString("PAVIK connect"));
    } else {
        m_root->setCurrentLocId(locationId);
    }
    QTRY_VERIFY(m_mnemo->currentLocationId() == locationId && !m_mnemo->animated());
    // The page eases the controls back in.
    QTRY_COMPARE(m_mnemo->ctrlsOpacity(), 1.0f);
}

// "PAVIK connect" alone, or after the project's name.
void TestSceneWindow::title()
{
    QCOMPARE(m_window->title(), QString("PAVIK connect"));
    m_window->updateTitle("Office");
    QCOMPARE(m_window->title(), QString("Office - PAVIK connect"));
    m_window->updateTitle(QString());
    QCOMPARE(m_window->title(), QString("PAVIK connect"));
}

// Escape goes back and reaches no item; Space is held while pressed; F11
// twice leaves the window as it was; releasing the copy sequence saves the
// arrangement once.
void TestSceneWindow::keys()
{
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    KeySink sink(m_window->contentItem());
    sink.forceActiveFocus();
    QVERIFY(sink.hasActiveFocus());
    QSignalSpy back(m_window, &FerloWindow::backPressed);
    QSignalSpy save(m_window, &FerloWindow::saveArrangement);

    QTest::keyClick(m_window, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    QVERIFY(sink.pressed.isEmpty());
    QTest::keyClick(m_window, Qt::Key_A);
    QCOMPARE(sink.pressed, QList<int>{Qt::Key_A});
    QCOMPARE(back.count(), 1);

    QTest::keyPress(m_window, Qt::Key_Space);
    QVERIFY(m_session->spacePressed());
    QTest::keyRelease(m_window, Qt::Key_Space);
    QVERIFY(!m_session->spacePressed());

    const bool fullScreen = m_options->fullScreen();
    const QWindow::Visibility visibility = m_window->visibility();
    QTest::keyClick(m_window, Qt::Key_F11);
    QCOMPARE(m_options->fullScreen(), !fullScreen);
    QTest::keyClick(m_window, Qt::Key_F11);
    QCOMPARE(m_options->fullScreen(), fullScreen);
    QCOMPARE(m_window->visibility(), visibility);

    QCOMPARE(save.count(), 0);
    QTest::keyClick(m_window, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(save.count(), 1);
}

// The building drawn into the window: the current location's navigation
// patch in the skin's colour, the controls' markers (gone while the
// controls are faded out), a billboard, and the
// vignette in the corners following the item's colour.
void TestSceneWindow::buildingOnScreen()
{
    showAt(Room);
    const Logic::Skin *skin = currentSkin();
    QVERIFY(skin);
    QCOMPARE(m_mnemo->vigettingColor(), skin->application.vignette);
    QCOMPARE(m_mnemo->backgroundColor(), skin->application.background);

    // The room's patch back to the hall (a transition of the other kind) shows.
    QImage image = grab();
    const QVector3D patch(200, 175, 1);
    const QVector3D floor(700, 300, 0);
    qInfo() << "patch" << describe(pixelOf(image, patch)) << "floor" << describe(pixelOf(image, floor))
            << "navSurface" << describe(skin->navSurface);
    COMPARE_PIXEL(pixelOf(image, patch), skin->navSurface, 40);
    QVERIFY(!near(pixelOf(image, floor), skin->navSurface, 40));

    // In the hall the patch to the room is no current patch: the floor shows.
    showAt(Hall);
    QTRY_VERIFY(!near(pixelOf(grab(), {800, 450, 1}), skin->navSurface, 40));

    // The indicator's marker in its control colour, gone with the controls' opacity.
    const QVector3D marker = markerCentre(Indicator) + QVector3D(0, 0, Geometry::markerTop);
    const QColor markerColour = qobject_cast<TestControl *>(m_mnemo->findControl(Indicator))->colour;
    image = grab();
    qInfo() << "marker" << describe(pixelOf(image, marker));
    QVERIFY2(sameHue(pixelOf(image, marker), markerColour), qPrintable(describe(pixelOf(image, marker))));
    m_mnemo->setCtrlsOpacity(0);
    QTRY_VERIFY(!sameHue(pixelOf(grab(), marker), markerColour));
    m_mnemo->setCtrlsOpacity(1);
    QTRY_VERIFY(sameHue(pixelOf(grab(), marker), markerColour));

    // The fire sensor's red billboard stands above its anchor.
    const auto red = [](const QColor &c) { return c.red() > 80 && c.green() < 40 && c.blue() < 40; };
    QVERIFY(countAround(grab(), labelPosition(Fire) + QVector3D(0, 0, 60), 3, red) > 12);
    QCOMPARE(countAround(grab(), labelPosition(Fire) - QVector3D(0, 0, 20), 1, red), 0);

    // The corners take the vignette's colour.
    const QPoint corner = m_mnemo->mapToScene(QPointF(1, m_mnemo->height() - 2)).toPoint();
    m_mnemo->setVigettingColor(QColor(255, 0, 0));
    QTRY_VERIFY(near(grab().pixelColor(corner), QColor(255, 0, 0), 8));
    m_mnemo->setVigettingColor(QColor(0, 0, 255));
    QTRY_VERIFY(near(grab().pixelColor(corner), QColor(0, 0, 255), 8));
    // The reset goes through the window's colour animation.
    m_mnemo->resetVigettingColor();
    QTRY_COMPARE(m_mnemo->vigettingColor(), skin->application.vignette);
}

// Ctrl+C in the window puts the camera's placement on the clipboard and
// says so in white.
void TestSceneWindow::copyPlacement_data()
{
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QVector3D(1, 2.5f, 10) << "1/2.5/10/0/0/0";
    QTest::newRow("large") << QVector3D(1234567, 0, -3) << "1.23457e+06/0/-3/0/0/0";
}

void TestSceneWindow::copyPlacement()
{
    QFETCH(QVector3D, position);
    QFETCH(QString, text);
    showAt(Hall);
    Arrangement placed = m_mnemo->currentArrangement();
    placed.viewBox = ViewBox(position, QVector3D(0, 0, 0));
    m_mnemo->applyArrangement(placed);
    QSignalSpy message(m_root, &RootUIControl::showMessage);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(m_window, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(QClipboard::Clipboard), text);
    QCOMPARE(message.count(), 1);
    QCOMPARE(message.at(0).at(0).toString(), QString("Аспект скопирован"));
    QCOMPARE(message.at(0).at(1).value<QColor>(), QColor(Qt::white));
    m_mnemo->resetArrangement();
    QTRY_VERIFY(!m_mnemo->animated());
}

// The rate of render passes, measured over windows longer than 200 ms and
// reported on the GUI thread.
void TestSceneWindow::framesPerSecond()
{
    showAt(Hall);
    QSignalSpy fps(m_mnemo, &Mnemo::fpsChanged);
    QThread *gui = QThread::currentThread();
    QThread *emitted = nullptr;
    connect(m_mnemo, &Mnemo::fpsChanged, this, [&emitted] { emitted = QThread::currentThread(); },
            Qt::DirectConnection);
    // Keep the scene repainting until a window closes.
    QTimer repaint;
    connect(&repaint, &QTimer::timeout, m_mnemo, &Mnemo::repaint);
    repaint.start(20);
    QTRY_VERIFY_WITH_TIMEOUT(fps.count() > 0 && m_mnemo->fps() > 0, 10000);
    QCOMPARE(emitted, gui);
}

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestSceneWindow)
#include "tst_scenewindow.moc"
