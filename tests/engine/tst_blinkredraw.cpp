// A blinking marker is drawn whole at every step of its blink. The main
// window over the demo's archive on a broker that holds no state, as the
// operator: every device lacks its value and blinks. A step of the blink
// redraws only where the blinking markers show; every pixel of a marker's
// picture must follow the fade, none keep the shade of an older frame.
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/qmlglobal.h"
#include "engine/subginerystate.h"
#include "logic/projectstatus.h"

#include "engine/demoids.h"
#include "shelltesting.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using TestSupport::ShellWindow;

class TestBlinkRedraw : public QObject
{
    Q_OBJECT

    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    std::unique_ptr<TestSupport::PrivateBroker> m_broker;
    std::unique_ptr<ShellWindow> m_shell;

    QQuickWindow *window() const { return m_shell->window(); }

    bool showLocation(int id)
    {
        m_shell->root()->setCurrentLocId(id);
        Mnemo *scene = m_shell->scene();
        return QTest::qWaitFor([&] { return scene->currentLocationId() == id && !scene->animated(); }, 30000);
    }
    // Where the window shows what the control draws (window pixels): the
    // vertices of its drawn parts, and the billboard marker on its anchor
    // turned to any heading; empty when any of it lies behind the eye.
    QRect pictureRect(const MnemoControl *control) const
    {
        Mnemo *scene = m_shell->scene();
        QMatrix4x4 placed;
        placed.translate(control->model()->position());
        const QMatrix4x4 toClip = scene->projectionMatrix() * scene->viewMatrix() * placed;
        QVector<QVector3D> points;
        for (const quint32 n : control->drawnParts()) {
            for (const Vertex &vertex : control->meshes().at(int(n)).vertices)
                points << vertex.position() + control->offset();
        }
        if (control->markerKind() >= 0 && control->anchor().anchored) {
            for (const Vertex &vertex : builtinMarkerMeshes().at(control->markerKind()).vertices) {
                const float reach = std::hypot(vertex.x, vertex.y);
                for (const QVector3D &aside : {QVector3D(-reach, -reach, 0), QVector3D(reach, reach, 0)})
                    points << control->anchor().position + aside + QVector3D(0, 0, vertex.z);
            }
        }
        QRectF rect;
        for (const QVector3D &point : points) {
            const QVector4D c = toClip * QVector4D(point, 1.0f);
            if (!(c.w() > 0.0f))
                return {};
            const QPointF p(scene->width() * (c.x() / c.w() + 1) / 2, scene->height() * (1 - c.y() / c.w()) / 2);
            rect = rect.isNull() ? QRectF(p, QSizeF(1, 1)) : rect.united(QRectF(p, QSizeF(1, 1)));
        }
        // Edges are drawn a few pixels wide.
        return scene->mapRectToScene(rect).toAlignedRect().adjusted(-4, -4, 4, 4) & QRect(QPoint(), window()->size());
    }
    // The window as it shows now (a partial step of the blink when one is
    // due), then as a whole frame of the very same state: no event runs
    // between the two, so no control moves on.
    std::pair<QImage, QImage> shownAndWhole(const QRect &spot)
    {
        const QImage shown = window()->grabWindow().copy(spot);
        m_shell->scene()->repaint();
        return {shown, window()->grabWindow().copy(spot)};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile demo(QStringLiteral(":/Project1"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        const QString archive = m_dir.filePath("site.kpz");
        QFile file(archive);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(demo.readAll()) > 0);
        file.close();
        TestSupport::PrivateBroker::Options options;
        options.user = "site";
        options.password = "site-secret";
        m_broker = std::make_unique<TestSupport::PrivateBroker>(options);
        QVERIFY(m_broker->start());
        QVERIFY(m_broker->publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}));

        m_shell = std::make_unique<ShellWindow>(
            [](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
            },
            ShellWindow::User::Operator);
        QVERIFY(window());
        window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(window()) && m_shell->waitForProject());
        QmlGlobal *global = QmlGlobal::instance();
        global->addIotProject(m_broker->host(), m_broker->port(), 80, "site", "site-secret", false);
        global->setProjectBroker(global->currentIotProject());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_shell->session()->projectInfo().value("port").toInt() == m_broker->port()
                       && m_shell->session()->projectStatus() == Logic::ProjectStatus::Active
                       && m_shell->waitForProject(0);
            },
            120000));
    }
    void cleanupTestCase()
    {
        QVERIFY(TestSupport::closeWindow(m_shell));
        m_broker.reset();
    }

    void blinkingMarkersFadeWhole_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("location");
        // The kind shown alone, or -1.
        QTest::addColumn<int>("alone");
        // The root's scale: the scene's target has that many pixels per item pixel.
        QTest::addColumn<qreal>("scale");
        const int climate = int(Bam::SubgineryType::Climate);
        QTest::newRow("heated floor's mat") << Demo::heatedFloor << Demo::office101 << climate << 1.0;
        QTest::newRow("fan's box") << Demo::fan << Demo::office101 << climate << 1.0;
        QTest::newRow("coffee machine's cube") << Demo::coffeeMachine << Demo::office101 << -1 << 1.0;
        QTest::newRow("smoke detector's zone and flame") << Demo::smokeDetector << Demo::office101 << -1 << 1.0;
        QTest::newRow("blind") << Demo::blind << Demo::office101 << int(Bam::SubgineryType::Shading) << 1.0;
        QTest::newRow("lamp") << Demo::rgbStrip << Demo::lobby << -1 << 1.0;
        QTest::newRow("heated floor's mat, target scaled") << Demo::heatedFloor << Demo::office101 << climate << 1.5;
    }
    void blinkingMarkersFadeWhole()
    {
        QFETCH(int, device);
        QFETCH(int, location);
        QFETCH(int, alone);
        QFETCH(qreal, scale);
        m_shell->root()->setScale(scale);
        const auto unscale = qScopeGuard([this] { m_shell->root()->setScale(1.0); });
        for (SubgineryState *each : m_shell->root()->subgStates())
            each->reset();
        QVERIFY(showLocation(location));
        if (alone >= 0)
            m_shell->root()->subgStates().at(alone)->changeState(SubgineryState::MONOPOLY);
        MnemoControl *control = m_shell->scene()->findControl(device);
        QVERIFY(control);
        QVERIFY(!control->valid());
        // The layers' own fades are over.
        QTest::qWait(1500);
        const QRect spot = pictureRect(control);
        QVERIFY2(!spot.isEmpty(), "the marker is not in the view");

        // Two moments of the blink at different alpha, each as shown and as
        // a whole frame draws it.
        int fading = 0;
        int stale = 0;
        for (int attempt = 0; attempt < 8 && fading == 0; ++attempt) {
            const auto [shown1, whole1] = shownAndWhole(spot);
            QTest::qWait(370);
            const auto [shown2, whole2] = shownAndWhole(spot);
            for (int y = 0; y < spot.height(); ++y) {
                for (int x = 0; x < spot.width(); ++x) {
                    if (whole1.pixel(x, y) == whole2.pixel(x, y))
                        continue;
                    ++fading;
                    stale += shown1.pixel(x, y) != whole1.pixel(x, y) || shown2.pixel(x, y) != whole2.pixel(x, y);
                }
            }
            if (stale > 0)
                m_shell->saveScreenshot(QStringLiteral("blink_%1.png").arg(QTest::currentDataTag()));
        }
        QVERIFY2(fading > 0, "the marker does not fade");
        QVERIFY2(stale == 0, qPrintable(QStringLiteral("%1 of %2 fading pixels keep an older frame's shade")
                                            .arg(stale)
                                            .arg(fading)));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestBlinkRedraw)
#include "tst_blinkredraw.moc"
