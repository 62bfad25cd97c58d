// A view that does not change draws no frame. The main window as the program
// builds it, on each project source (the embedded demo, a file, a broker on a
// private mosquitto, a controller on loopback, both holding the states a
// site's gateway reports), at each level (the building, a floor, a room, a
// lamp's bar over the room, the journal): once the view settled, it swaps at
// most a handful of frames in five idle seconds. Equipment without a value
// blinks while it is seen, and asks for no frame while it is not. The demo's
// operator at home (Office 101, a chart of a sensor sending every second)
// sees a frame only when the chart's picture changes.
#include "engine/charts/chartview.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/qmlglobal.h"
#include "engine/subginerystate.h"
#include "logic/entities/history/journalsettings.h"
#include "logic/projectstatus.h"
#include "system/coreoptions.h"

#include "demoplan.h"
#include "engine/demoids.h"
#include "fakecontroller.h"
#include "shelltesting.h"
#include "support/gatewaystates.h"
#include "support/privatebroker.h"
#include "support/tempenvironment.h"

#include <QElapsedTimer>
#include <QQmlContext>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;
using TestSupport::ShellWindow;

class TestIdleFrames;
// What a case sets as the project source.
using IdleSource = std::function<void(TestIdleFrames *)>;
Q_DECLARE_METATYPE(IdleSource)

namespace {

// A clock may draw now and then and a text field's caret blinks twice a
// second (a login bar); a view that asks for every frame swaps about 300 in
// the five seconds.
constexpr int idleFramesAllowed = 12;
constexpr int idleMs = 5000;
// The invalid look fades in over 1.5 s.
constexpr int blinkMs = 1500;

// The broker of a site: its project archive and its equipment's states
// retained, but for those of the devices left out.
std::unique_ptr<TestSupport::PrivateBroker> siteBroker(const QString &archive,
                                                       const QVector<TestSupport::GatewayState> &states,
                                                       const QVector<int> &leftOut)
{
    TestSupport::PrivateBroker::Options options;
    options.user = "site";
    options.password = "site-secret";
    auto broker = std::make_unique<TestSupport::PrivateBroker>(options);
    if (!broker->start() || !broker->publish({"-t", "Project/1/Kpz", "-f", archive, "-r"}))
        return nullptr;
    QVector<TestSupport::GatewayState> kept;
    for (const TestSupport::GatewayState &state : states)
        if (!leftOut.contains(state.engineryId))
            kept << state;
    QString error;
    if (!TestSupport::publishRetained(*broker, kept, &error)) {
        qWarning() << error;
        return nullptr;
    }
    return broker;
}

} // namespace

class TestIdleFrames : public QObject
{
    Q_OBJECT

public:
    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    QByteArray m_demo;
    QVector<TestSupport::GatewayState> m_states;
    QByteArray m_statePacket;
    std::unique_ptr<TestSupport::PrivateBroker> m_broker;
    std::unique_ptr<FakeKiro::Controller> m_controller;
    std::unique_ptr<ShellWindow> m_shell;

private:
    QQuickWindow *window() const { return m_shell->window(); }
    QQuickItem *container() const { return m_shell->container(); }

    // The frames the window swaps within ms (the render thread counts).
    int framesWithin(int ms)
    {
        std::atomic<int> frames{0};
        const QMetaObject::Connection counting = connect(
            window(), &QQuickWindow::frameSwapped, this, [&frames] { ++frames; }, Qt::DirectConnection);
        QTest::qWait(ms);
        disconnect(counting);
        return frames;
    }
    // Settled: a second without a frame, or fifteen seconds gone.
    void settle()
    {
        QElapsedTimer waited;
        waited.start();
        while (framesWithin(1000) > 0 && waited.elapsed() < 15000) {
        }
    }
    // The frames of five idle seconds at a level, noted when above the handful.
    void measure(const QString &level, QStringList *busy)
    {
        // A message of the last step fades out on its own first.
        QQuickItem *message = m_shell->item("messageBar");
        QTRY_VERIFY_WITH_TIMEOUT(!message || !message->isVisible(), 15000);
        settle();
        const int frames = framesWithin(idleMs);
        if (frames > idleFramesAllowed) {
            *busy << QStringLiteral("%1: %2 frames").arg(level).arg(frames);
            m_shell->saveScreenshot(QStringLiteral("idle_%1_%2.png").arg(QTest::currentDataTag(), level));
        }
    }
    bool showLocation(int id)
    {
        m_shell->root()->setCurrentLocId(id);
        Mnemo *scene = m_shell->scene();
        return QTest::qWaitFor([&] { return scene->currentLocationId() == id && !scene->animated(); }, 30000);
    }
    // Where the window shows the control's drawn parts; empty when none of
    // it lies in front of the eye.
    QRect screenRect(MnemoControl *control) const
    {
        Mnemo *scene = m_shell->scene();
        QVector3D low, high;
        if (!control->drawnBounds(&low, &high))
            return {};
        QMatrix4x4 placed;
        placed.translate(control->model()->position());
        const QMatrix4x4 toClip = scene->projectionMatrix() * scene->viewMatrix() * placed;
        QRectF rect;
        for (int corner = 0; corner < 8; ++corner) {
            const QVector4D c = toClip * QVector4D(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                                                   corner & 4 ? high.z() : low.z(), 1.0f);
            if (!(c.w() > 0.0f))
                return {};
            const QPointF p(scene->width() * (c.x() / c.w() + 1) / 2, scene->height() * (1 - c.y() / c.w()) / 2);
            rect = rect.isNull() ? QRectF(p, QSizeF(1, 1)) : rect.united(QRectF(p, QSizeF(1, 1)));
        }
        return scene->mapRectToScene(rect).toAlignedRect().adjusted(-2, -2, 2, 2) & QRect(QPoint(), window()->size());
    }
    // How often the picture of the spot changed between grabs 150 ms apart
    // over the blink's period, once the place's own transitions (its layers
    // fading in) are over.
    int changesOverBlink(const QRect &spot)
    {
        QTest::qWait(1000);
        int changes = 0;
        QImage last = window()->grabWindow().copy(spot);
        for (int elapsed = 150; elapsed <= blinkMs; elapsed += 150) {
            QTest::qWait(150);
            const QImage grab = window()->grabWindow().copy(spot);
            changes += grab != last;
            last = grab;
        }
        return changes;
    }
    QList<ModalBar *> openBars() const
    {
        QList<ModalBar *> open;
        for (QQuickItem *item : container()->childItems())
            if (auto *bar = qobject_cast<ModalBar *>(item); bar && bar->isVisible())
                open << bar;
        return open;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile demo(QStringLiteral(":/Project1"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        m_demo = demo.readAll();
        QFile file(m_dir.filePath("site.kpz"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(m_demo) == m_demo.size());
        file.close();

        // What the site's gateway reports at rest, retained on its broker
        // and sent by its controller.
        QString error;
        m_states = TestSupport::gatewayStates(m_demo, &error);
        QVERIFY2(!m_states.isEmpty(), qPrintable(error));
        m_statePacket = TestSupport::gatewayStatePacket(m_demo, &error);
        QVERIFY2(!m_statePacket.isEmpty(), qPrintable(error));
        m_broker = siteBroker(file.fileName(), m_states, {});
        QVERIFY(m_broker);

        m_controller = std::make_unique<FakeKiro::Controller>();
        m_controller->archive = m_demo;
        m_controller->password = "right";

        // A source without a journal server lets a journal query time out:
        // the spinner turns until then.
        Logic::Entities::JournalSettings::setProvider([] {
            Logic::Entities::JournalSettings settings;
            settings.pendingQueryTimeout = 3000;
            return settings;
        });
        QVERIFY(TestSupport::startWindow(m_shell));
    }
    void cleanupTestCase()
    {
        Logic::Entities::JournalSettings::setProvider({});
        QVERIFY(TestSupport::closeWindow(m_shell));
        m_controller.reset();
        m_broker.reset();
    }

    void idleViewsDrawNothing_data()
    {
        QTest::addColumn<IdleSource>("source");
        QTest::addColumn<QString>("type");
        QTest::newRow("demo") << IdleSource([](TestIdleFrames *) {
            QmlGlobal::instance()->setProjectEmbedded("://Project1");
        }) << "embedded";
        QTest::newRow("file") << IdleSource([](TestIdleFrames *test) {
            QmlGlobal::instance()->setProjectFile(test->m_dir.filePath("site.kpz"));
        }) << "file";
        QTest::newRow("broker") << IdleSource([](TestIdleFrames *test) {
            QmlGlobal *global = QmlGlobal::instance();
            global->addIotProject(test->m_broker->host(), test->m_broker->port(), 80, "site", "site-secret", false);
            global->setProjectBroker(global->currentIotProject());
        }) << "broker";
        QTest::newRow("controller") << IdleSource([](TestIdleFrames *test) {
            QmlGlobal *global = QmlGlobal::instance();
            global->addServerProject("127.0.0.1", test->m_controller->port(), "right", "Site", false);
            global->setProjectServer("127.0.0.1", test->m_controller->port(), "right", false);
        }) << "server";
    }
    void idleViewsDrawNothing()
    {
        QFETCH(IdleSource, source);
        QFETCH(QString, type);
        if (type != QLatin1String("embedded")) {
            source(this);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return m_shell->session()->projectInfo().value("type").toString() == type
                           && m_shell->session()->projectStatus() == Logic::ProjectStatus::Active
                           && m_shell->waitForProject(0);
                },
                120000));
            if (type == QLatin1String("server"))
                m_controller->send(m_statePacket);
        }
        const DemoProject::Device *lamp = nullptr;
        for (const DemoProject::Device &device : DemoProject::devices())
            if (device.id == Demo::ceilingLight)
                lamp = &device;
        QVERIFY(lamp);
        const DemoProject::Room *room = DemoProject::roomOf(lamp->room);
        QVERIFY(room);

        QStringList busy;
        QVERIFY(showLocation(DemoProject::buildingId));
        measure("building", &busy);
        QVERIFY(showLocation(room->floor));
        measure("floor", &busy);
        QVERIFY(showLocation(room->location));
        measure("room", &busy);

        // The lamp's bar, or its inspector while the lamp has not reported.
        QMetaObject::invokeMethod(window(), "openEquipment", Q_ARG(QVariant, Demo::ceilingLight));
        QTRY_COMPARE(openBars().size(), 1);
        ModalBar *bar = openBars().first();
        measure("bar " + bar->objectName(), &busy);
        bar->close();
        QTRY_VERIFY(openBars().isEmpty());

        QQuickItem *journalButton = m_shell->item("journalButton");
        QTRY_VERIFY(journalButton && journalButton->isVisible());
        m_shell->click(journalButton);
        QTRY_VERIFY(!TestSupport::openBars(container(), "historyTopBar").isEmpty());
        ModalBar *journal = TestSupport::openBars(container(), "historyTopBar").first();
        QTRY_VERIFY(TestSupport::findItem(journal, "busyIndicator")
                    && !TestSupport::findItem(journal, "busyIndicator")->isVisible());
        measure("journal", &busy);
        TestSupport::openBars(container(), "historyTopBar").first()->close();
        QTRY_VERIFY(openBars().isEmpty());

        QVERIFY2(busy.isEmpty(), qPrintable(busy.join(QStringLiteral("; "))));
    }

    // A blind of Office 101 without a value, on a broker that holds every
    // other state: it blinks while it is on screen, and the room draws no
    // frame once its kind is hidden (the room's climate shown alone) or from
    // a place that does not show it.
    void invalidEquipmentBlinksWhileSeen()
    {
        const auto broker = siteBroker(m_dir.filePath("site.kpz"), m_states, {Demo::blind});
        QVERIFY(broker);
        QmlGlobal *global = QmlGlobal::instance();
        global->addIotProject(broker->host(), broker->port(), 80, "site", "site-secret", false);
        global->setProjectBroker(global->currentIotProject());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return m_shell->session()->projectInfo().value("port").toInt() == broker->port()
                       && m_shell->session()->projectStatus() == Logic::ProjectStatus::Active
                       && m_shell->waitForProject(0);
            },
            120000));
        Mnemo *scene = m_shell->scene();
        MnemoControl *blind = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (blind = scene->findControl(Demo::blind)); }, 30000));
        // Every other device of the room has its value by then.
        MnemoControl *curtain = scene->findControl(Demo::curtain);
        QVERIFY(curtain);
        QVERIFY(QTest::qWaitFor([&] { return curtain->valid(); }, 30000));
        QVERIFY(!blind->valid());

        QStringList busy;
        QVERIFY(showLocation(Demo::office101));
        const QRect spot = screenRect(blind);
        QVERIFY2(!spot.isEmpty(), "the blind is not in the room's view");
        // Ten steps of the blink; a still look changes at none.
        const int changes = changesOverBlink(spot);
        if (changes < 5)
            m_shell->saveScreenshot("idle_blind_still.png");
        QVERIFY2(changes >= 5, qPrintable(QStringLiteral("the blind changed at %1 of 10 grabs").arg(changes)));

        m_shell->root()->subgStates().at(int(Bam::SubgineryType::Climate))->changeState(SubgineryState::MONOPOLY);
        measure("blind's kind hidden", &busy);
        for (SubgineryState *each : m_shell->root()->subgStates())
            each->reset();
        QVERIFY(showLocation(Demo::building));
        measure("building", &busy);
        QVERIFY2(busy.isEmpty(), qPrintable(busy.join(QStringLiteral("; "))));

        // And blinks again once shown.
        QVERIFY(showLocation(Demo::office101));
        QVERIFY(changesOverBlink(screenRect(blind)) >= 5);
    }

    // The operator's home, Office 101, with the room's temperature widget,
    // whose sensor sends a value every second: once the alarm the demo
    // raises at the login is accepted, the window draws only when the
    // chart's picture changes.
    void operatorHomeDrawsOnlyChanges()
    {
        QVERIFY(TestSupport::closeWindow(m_shell));
        m_shell = std::make_unique<ShellWindow>(
            [](System::CoreOptions &options) {
                options.setSkin("Default");
                options.setLanguage("en");
                // The cases before left a broker as the last source.
                options.setProjectType("embedded");
                options.setEmbeddedProject("://Project1");
            },
            ShellWindow::User::Operator);
        QVERIFY(m_shell->window());
        m_shell->window()->resize(1280, 800);
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()) && m_shell->waitForProject());
        Mnemo *scene = m_shell->scene();
        QVERIFY(QTest::qWaitFor(
            [&] { return scene->currentLocationId() == Demo::office101 && !scene->animated(); }, 30000));
        QQuickItem *widget = m_shell->item("chartWidget");
        QVERIFY(widget);
        auto *chart = widget->property("chart").value<Charts::ChartView *>();
        QVERIFY(chart);
        QTRY_VERIFY(widget->isVisible() && !chart->graphs().empty() && chart->dataSpan().second.isValid());
        QQuickItem *accept = nullptr;
        QTRY_VERIFY((accept = m_shell->item("acceptButton")) && accept->isVisible());
        m_shell->click(accept);
        QTRY_VERIFY(!m_shell->item("acceptButton") || !m_shell->item("acceptButton")->isVisible());

        QStringList busy;
        measure("operator's home", &busy);
        QVERIFY2(busy.isEmpty(), qPrintable(busy.join(QStringLiteral("; "))));
        // The values still arrive and the widget still shows them.
        QVERIFY(widget->isVisible());
        const QDateTime newest = chart->dataSpan().second;
        QTRY_VERIFY(newest < chart->dataSpan().second);

        QVERIFY(TestSupport::closeWindow(m_shell));
        QVERIFY(TestSupport::startWindow(m_shell));
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestIdleFrames)
#include "tst_idleframes.moc"
