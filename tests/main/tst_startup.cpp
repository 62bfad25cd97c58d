// The application object in a real window: context properties, browser links,
// pausing, operator activity and closing.
#include "app/filelog.h"
#include "app/logcontainer.h"
#include "main/ferloapp.h"
#include "engine/awayprocessor.h"
#include "engine/ferloui.h"
#include "engine/qmlglobal.h"
#include "engine/quorview.h"
#include "engine/swipehelper.h"
#include "logic/bamconfigurator.h"
#include "logic/lkiruisession.h"
#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QOpenGLContext>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Quor::Ferlo;

namespace {
// main hands this link to the app, and commandLineCodeArrivesBeforeTheSessionGetsItsGlobal expects
// its twelve digits back, so the two must change together.
const QString commandLineLink = QStringLiteral("pavik://loadproject?cloudCode=123456789012");
}

// Qt Test runs the slots in the order they are declared, and all of them work on the one app built
// in main, so state carries over: the checks of the command-line code come before other links
// replace it, and the test that makes the session release its QmlGlobal comes after those that
// need it.
class TestStartup : public QObject
{
    Q_OBJECT

public:
    // The timer ticks only while the event loop runs, which here means inside waits such as
    // QTRY_VERIFY and qWait. Bars are therefore confirmed while a test waits, not between two
    // plain statements.
    explicit TestStartup(FerloApp *app) : m_app(app)
    {
        // The operator: a load that ends with a message waits until it is
        // confirmed, so every message bar is confirmed as it appears.
        connect(&m_operator, &QTimer::timeout, this, [this] {
            const QQmlContext *context = m_app->view()->rootContext();
            // Until the QML side has set this property the variant converts to a null pointer, and
            // the tick is skipped; a later one tries again.
            auto *container = context->contextProperty("dynBarsContainer").value<QQuickItem *>();
            if (!container)
                return;
            // A bar that is already closing can still be visible at the next tick, 20 ms later, so
            // the closing flag keeps it from being confirmed twice. The list is a copy, so a bar
            // that leaves the container during done does not disturb the loop.
            for (QQuickItem *item : container->childItems()) {
                if (item->objectName() == QLatin1String("confirmModalBar") && item->isVisible()
                    && !item->property("closing").toBool())
                    QMetaObject::invokeMethod(item, "done", Q_ARG(QVariant, true));
            }
        });
        m_operator.start(20);
    }

private:
    Logic::LKiroUISession *session() const { return m_app->view()->session(); }
    QQuickWindow *window() const { return m_app->view()->window; }

private slots:
    void initTestCase()
    {
        // The link was handed over before the event loop ran; startListen is
        // queued behind the main object's creation.
        QTRY_VERIFY(session()->qmlGlobal());
        // A plain check is enough here: the global arrives through startListen, which runs after
        // the main object is created, so the wait above covers the window too.
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }

    void commandLineCodeArrivesBeforeTheSessionGetsItsGlobal()
    {
        // What the session applied when it received QmlGlobal is already the
        // cloud code; its digits sum to 48, a code no storage serves.
        const QJsonObject record = Engine::QmlGlobal::instance()->projectSettings();
        QCOMPARE(record.value("type").toString(), QString("cloud"));
        QCOMPARE(record.value("path").toString(), QString("123456789012"));
        // A link taken before the session has its QmlGlobal is kept as the bare code.
        // linksFromTheBrowser shows the other case, where the pending link is the text of the
        // whole URL.
        QCOMPARE(m_app->pendingLink(), QString("123456789012"));
        QVERIFY(!session()->isLoading());
        // The code was applied to the settings but led to no project, so the session is idle and
        // still describes an empty one.
        QCOMPARE(session()->projectInfo(), QJsonObject({{"type", "empty"}}));
    }

    void contextProperties()
    {
        const QStringList names = FerloApp::contextPropertyNames();
        // The count and both ends pin the list: adding or removing a context property, or moving
        // the first or last one, means changing these lines as well.
        QCOMPARE(names.size(), 24);
        QCOMPARE(names.first(), QString("Skin"));
        QCOMPARE(names.last(), QString("isDebug"));
        QQmlContext *context = m_app->view()->rootContext();
        // contextProperty gives an invalid variant for a name that was not set, so this proves
        // that each listed name was really handed to QML. The comparisons below then check that
        // some of them are the very objects C++ uses, not merely objects of the right type.
        for (const QString &name : names)
            QVERIFY2(context->contextProperty(name).isValid(), qPrintable(name));
        QCOMPARE(context->contextProperty("pApplication").value<QObject *>(), m_app);
        QCOMPARE(context->contextProperty("logic").value<QObject *>(), session());
        QCOMPARE(context->contextProperty("ClientSettings").value<QObject *>(), &m_app->options());
        QCOMPARE(context->contextProperty("Global").value<QObject *>(), Engine::QmlGlobal::instance());
        QCOMPARE(context->contextProperty("engine").value<QObject *>(), m_app->view());
        QCOMPARE(context->contextProperty("bamCfgManager").value<QObject *>(), session()->bamCfg());
        QCOMPARE(context->contextProperty("awayProcessor").value<QObject *>(), m_app->view()->awayProcessor);
        QCOMPARE(context->contextProperty("logContainer").value<QObject *>(), LogContainer::instance());
        QCOMPARE(context->contextProperty("isDebug").toBool(), false);
        QCOMPARE(context->contextProperty("isDemoSrc").toBool(), true);
        QVERIFY(context->contextProperty("ferloVersion").toString().startsWith("pavik-4.21.0.5656-"));
        QVERIFY(context->contextProperty("Skin").value<QObject *>());
        QVERIFY(context->contextProperty("ui").value<QObject *>());
        QVERIFY(context->contextProperty("Langpack").value<QObject *>());
    }

    void windowSharesTheProcessContext()
    {
        // The dashboards' web view reaches the window's textures through the
        // process's shared context, made while the shell was read.
        QOpenGLContext *shared = QOpenGLContext::globalShareContext();
        // QVERIFY leaves the test when it fails, so the null check has to come before the pointer
        // is used.
        QVERIFY(shared);
        QVERIFY(shared->isValid());
        QVERIFY(window()->openglContext());
        QVERIFY(QOpenGLContext::areSharing(window()->openglContext(), shared));
    }

    void windowShowsSomething()
    {
        const QImage image = window()->grabWindow();
        QVERIFY(!image.isNull());
        QSet<QRgb> colours;
        // Every fourth pixel of every fourth row is read, one in sixteen, which keeps the scan
        // short. A window filled with one colour would give a set of size 1; at least five are
        // asked for.
        for (int y = 0; y < image.height(); y += 4)
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 4, qPrintable(QString::number(colours.size())));
    }

    void linksFromTheBrowser_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("path"); // empty: the project settings stay as they were
        QTest::newRow("cloud code") << "pavik://loadproject?cloudCode=210987654321" << "210987654321";
        QTest::newRow("code with other items") << "pavik://loadproject?type=cloud&cloudCode=555555555555" << "555555555555";
        QTest::newRow("upper-case scheme") << "PAVIK://loadproject?cloudCode=444444444444" << "444444444444";
        // This row and the next each differ from an accepted link in one part only, so a failure
        // points to the check of that part.
        QTest::newRow("other host") << "pavik://other?cloudCode=333333333333" << "";
        QTest::newRow("other scheme") << "https://loadproject?cloudCode=222222222222" << "";
        QTest::newRow("no code") << "pavik://loadproject?path=x" << "";
    }
    void linksFromTheBrowser()
    {
        QFETCH(QString, link);
        QFETCH(QString, path);
        Engine::QmlGlobal *global = Engine::QmlGlobal::instance();
        // Each row starts from a file project, so a refused link can be recognised by the type
        // still being "file". The spy is made afterwards and does not count this change.
        global->setProjectFile("/tmp/x.kpz");
        QSignalSpy changed(global, &Engine::QmlGlobal::projectSettingsChanged);
        m_app->openFromBrowser(QUrl(link));
        // The link is remembered even when it is refused; only the project settings tell the two
        // cases apart.
        QCOMPARE(m_app->pendingLink(), QUrl(link).toString());
        if (path.isEmpty()) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(global->projectSettings().value("type").toString(), QString("file"));
        } else {
            // Applied at once: the session already holds its QmlGlobal.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(global->projectSettings().value("path").toString(), path);
        }
    }

    // A server picked in the find-server bar becomes the source; one already
    // listed keeps its entry and becomes current.
    void serverFromTheFindBar()
    {
        Engine::QmlGlobal *global = Engine::QmlGlobal::instance();
        // The returned bool says only that the window has such a method and that it was called;
        // what the choice did is checked separately below.
        const auto choose = [&](const char *address, int port, const char *name) {
            return QMetaObject::invokeMethod(window(), "chooseServer", Q_ARG(QVariant, address), Q_ARG(QVariant, port),
                                             Q_ARG(QVariant, name));
        };
        QVERIFY(choose("127.0.0.9", 6001, "Site"));
        QVERIFY(choose("127.0.0.8", 6001, "Other"));
        QCOMPARE(global->serversRecent().size(), 2);
        QCOMPARE(global->currentServer(), 0);
        QVERIFY(choose("127.0.0.9", 6001, "Renamed"));
        QCOMPARE(global->serversRecent().size(), 2);
        QCOMPARE(global->currentServer(), 1);
        QCOMPARE(global->serversRecent().at(1).toObject().value("name").toString(), QString("Site"));
        QCOMPARE(global->projectSettings(),
                 QJsonObject({{"type", "server"}, {"ip", "127.0.0.9"}, {"port", 6001}, {"hasPass", false}, {"checkPass", false}}));
    }

    void emptyLinkChangesNothing()
    {
        const QString before = m_app->pendingLink();
        m_app->openFromBrowser(QUrl());
        QCOMPARE(m_app->pendingLink(), before);
    }

    void pauseKeyToggles()
    {
        QVERIFY(!m_app->isPaused());
        QVERIFY(m_app->isListening());
        // Read before the pause so that both halves can be compared with it: equal while paused,
        // later once resumed.
        const QDateTime started = MonotonicClock::instance()->startTime();
        QSignalSpy paused(m_app, &FerloApp::isPausedChanged);

        QTest::keyClick(window(), Qt::Key_Pause);
        QVERIFY(m_app->isPaused());
        QVERIFY(!m_app->isListening()); // paused by the key: platform changes are ignored
        QVERIFY(session()->session().isPaused());
        QVERIFY(m_app->view()->awayProcessor->isLocked());
        QCOMPARE(MonotonicClock::instance()->startTime(), started); // pausing keeps the clock
        // The centre area hides while paused.
        QObject *centre = window()->findChild<QObject *>("centreBarsContainer");
        QVERIFY(centre);
        QTRY_COMPARE(centre->property("visible").toBool(), false);

        // The start time must come out strictly later after resuming, so some milliseconds have to
        // pass while the app is paused.
        QTest::qWait(5);
        QTest::keyClick(window(), Qt::Key_Pause);
        QVERIFY(!m_app->isPaused());
        QVERIFY(m_app->isListening());
        QVERIFY(!session()->session().isPaused());
        QVERIFY(!m_app->view()->awayProcessor->isLocked());
        QVERIFY(MonotonicClock::instance()->startTime() > started); // resuming re-bases it
        QTRY_COMPARE(centre->property("visible").toBool(), true);
        // One signal for each key press, carrying the new state: true, then false.
        QCOMPARE(paused.count(), 2);
        QCOMPARE(paused.at(0).at(0).toBool(), true);
        QCOMPARE(paused.at(1).at(0).toBool(), false);
    }

    // Suspending pauses and only becoming active resumes; hidden does not pause, and inactive
    // leaves the pause as it is. The app must enter this test listening, as the second key press
    // of pauseKeyToggles leaves it, because platform changes are ignored otherwise.
    void platformStates()
    {
        m_app->stateChanged(Qt::ApplicationHidden);
        QVERIFY(!m_app->isPaused());
        m_app->stateChanged(Qt::ApplicationSuspended);
        QVERIFY(m_app->isPaused());
        QVERIFY(session()->session().isPaused());
        m_app->stateChanged(Qt::ApplicationInactive);
        QVERIFY(m_app->isPaused());
        m_app->stateChanged(Qt::ApplicationActive);
        QVERIFY(!m_app->isPaused());
    }

    void writingIsPausedFromQmlOnlyStoresIt()
    {
        QSignalSpy paused(m_app, &FerloApp::isPausedChanged);
        QVERIFY(m_app->setProperty("isPaused", true));
        // Writing the same value again emits nothing, so the count stays at 1.
        QVERIFY(m_app->setProperty("isPaused", true));
        QCOMPARE(paused.count(), 1);
        QVERIFY(!session()->session().isPaused());
        QVERIFY(!m_app->view()->awayProcessor->isLocked());
        // Besides giving the second signal, this puts the flag back for the tests that follow.
        QVERIFY(m_app->setProperty("isPaused", false));
        QCOMPARE(paused.count(), 2);
    }

    void mainWindowHoldsTheSwipeHintsAndTheGrid()
    {
        QQmlContext *context = m_app->view()->rootContext();
        using Engine::FerloUI;
        using Engine::SwipeHelper;
        QVERIFY(SwipeHelper::instance());
        QCOMPARE(context->contextProperty("swipeHelper").value<QObject *>(), SwipeHelper::instance());
        QVERIFY(!SwipeHelper::instance()->isVisible());

        // The grid follows the window: 18 cells down its height.
        FerloUI *ui = m_app->view()->ui();
        QCOMPARE(FerloUI::instance(), ui);
        // The numbers fit together: 540 / 18 rows gives a cell of 30 pixels, and 900 / 30 gives 30
        // columns, while c() is 27, nine tenths of a cell. The new size may arrive through the
        // event loop, so the first comparison waits.
        window()->resize(900, 540);
        QTRY_COMPARE(ui->c(), 27.0f);
        QCOMPARE(ui->yCells(), 18u);
        QCOMPARE(ui->xCells(), 30u);
    }

    void pressesCountAsActivity()
    {
        Engine::AwayProcessor *away = m_app->view()->awayProcessor;
        QSignalSpy back(away, &Engine::AwayProcessor::back);
        // Calling the slot directly makes the user away without waiting for the interval. From
        // there a mouse move is not enough to bring them back, a press is, and the release adds no
        // second signal.
        away->timeout(); // as when the interval has passed
        QVERIFY(away->isAway());
        QTest::mouseMove(window(), QPoint(50, 50));
        QCOMPARE(back.count(), 0);
        QTest::mousePress(window(), Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(back.count(), 1);
        QVERIFY(!away->isAway());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(60, 60));
        QCOMPARE(back.count(), 1);
    }

    // The same stopListen signal is sent twice, and only the pause differs: paused, the session
    // keeps its QmlGlobal; running, it lets go of it. From here on session()->qmlGlobal() is null,
    // so a test that needs it belongs above this one.
    void closingWhilePausedReleasesNothing()
    {
        QVERIFY(session()->qmlGlobal());
        m_app->setPaused(true);
        emit m_app->view()->stopListen(); // the window closes
        QVERIFY(session()->qmlGlobal());
        m_app->setPaused(false);
        emit m_app->view()->stopListen(); // the window closes
        QVERIFY(!session()->qmlGlobal()); // released
    }

    void runFolderHoldsTheBanner()
    {
        // The log is read while it is still being written, since stopFileLog runs only after all
        // tests. Only its presence and a size above zero are checked, not its text.
        QFile log(sessionFolder().filePath("message_0.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(log.size() > 0);
    }

private:
    FerloApp *m_app;
    QTimer m_operator;
};

int main(int argc, char **argv)
{
    // The sound setup and the temporary environment come before the log and the app, so that both
    // start inside them. The environment is declared first and so outlives everything below.
    TestSupport::keepOffSoundServers();
    TestSupport::TempEnvironment environment;
    environment.set("PAVIK_LOG_PORT", "0");
    QCoreApplication::setApplicationName(QStringLiteral("PAVIK"));
    startFileLog();
    int result = 0;
    {
        // The inner block fixes the order of the end: the test object goes first, as it holds a
        // plain pointer to the app, then the app, which was given the log container and its mutex,
        // and only then is the file log stopped.
        FerloApp app(argc, argv, LogContainer::instance(), logMutex());
        // As from the command line: before the event loop and the main object.
        app.openFromBrowser(QUrl(commandLineLink));
        TestStartup test(&app);
        result = QTest::qExec(&test, argc, argv);
    }
    stopFileLog();
    return result;
}

#include "tst_startup.moc"
