// A view that does not change draws no frame. The main window as the program
// builds it, on each project source (the embedded demo, a file, a broker on a
// private mosquitto, a controller on loopback), at each level (the building,
// a floor, a room, a lamp's bar over the room, the journal): once the view
// settled, it swaps at most a handful of frames in five idle seconds.
#include "engine/mnemo/mnemo.h"
#include "engine/qmlglobal.h"
#include "logic/entities/history/journalsettings.h"
#include "logic/projectstatus.h"

#include "demoplan.h"
#include "engine/demoids.h"
#include "fakecontroller.h"
#include "shelltesting.h"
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

} // namespace

class TestIdleFrames : public QObject
{
    Q_OBJECT

public:
    TestSupport::TempEnvironment m_environment;
    QTemporaryDir m_dir;
    QByteArray m_demo;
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

        TestSupport::PrivateBroker::Options options;
        options.user = "site";
        options.password = "site-secret";
        m_broker = std::make_unique<TestSupport::PrivateBroker>(options);
        QVERIFY(m_broker->start());
        QVERIFY(m_broker->publish({"-t", "Project/1/Kpz", "-f", file.fileName(), "-r"}));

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
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestIdleFrames)
#include "tst_idleframes.moc"
