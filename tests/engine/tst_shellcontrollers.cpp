// The main view on the real main window (on the test display): what it
// binds and publishes once the window exists, the load controller driven as
// the session drives it (outcomes, waits, pauses, passwords, contexts), the
// alert controllers on the real events and alarms bars with a counting sound
// player, and the version bar.
#include "engine/alertcontroller.h"
#include "engine/awayprocessor.h"
#include "engine/ferloimageprovider.h"
#include "engine/langpack.h"
#include "engine/loadcontroller.h"
#include "engine/mnemo/lightinglabelcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemolabel.h"
#include "engine/mnemo/mnemolabelsarea.h"
#include "engine/subginerystate.h"
#include "logic/entities/engineryshell.h"
#include "engine/modalbar.h"
#include "engine/qmlglobal.h"
#include "engine/quoraudio.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/skin.h"
#include "engine/swipehelper.h"
#include "logic/entities/alerts.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "support/messagecapture.h"
#include "support/tempenvironment.h"

#include <QEventLoop>
#include <QJSValue>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Engine;

namespace {

// Counts what the alert controllers ask of the sound player.
class CountingAudio : public QuorAudio
{
public:
    using Pair = QPair<void *, QString>;
    void playAlarm(void *owner, const QString &tag) override { plays << Pair(owner, tag); }
    void stopAlarm(void *owner, const QString &tag) override { stops << Pair(owner, tag); }
    QList<Pair> plays;
    QList<Pair> stops;
};

} // namespace

class TestShellControllers : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<System::CoreOptions> m_options;
    std::unique_ptr<System::SessionSettings> m_sessionSettings;
    std::unique_ptr<QuorView> m_view;
    CountingAudio m_audio;
    QObject m_owner;

    QVariant property(const char *name) const { return m_view->rootContext()->contextProperty(name); }
    LoadController *loads() const { return m_view->loadController(); }
    QQuickItem *container() const { return property("dynBarsContainer").value<QQuickItem *>(); }
    QList<ModalBar *> openBars(const QString &objectName) const
    {
        QList<ModalBar *> bars;
        for (QQuickItem *item : container()->childItems()) {
            auto *bar = qobject_cast<ModalBar *>(item);
            if (bar && bar->objectName() == objectName && bar->isVisible())
                bars << bar;
        }
        return bars;
    }

    // Delegates have no QObject parent: search the item tree.
    static QQuickItem *findItem(QQuickItem *root, const QString &name)
    {
        for (QQuickItem *child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }

    // Opens the loading bar of a new load and waits until it is shown.
    QUuid startLoad()
    {
        const QUuid id = QUuid::createUuid();
        loads()->showLoadState(id, 0, 0, nullptr);
        LoadingContext *context = loads()->context(id);
        if (!context || !context->loadingBar) {
            qWarning() << "no loading bar";
            return id;
        }
        QSignalSpy opened(context->loadingBar.data(), &ModalBar::opened);
        if (!opened.wait(5000))
            qWarning() << "loading bar did not open";
        return id;
    }

    static QStringList funits(QObject *bar)
    {
        QStringList result;
        const QJSValue rows = bar->property("rows").value<QJSValue>();
        const int count = rows.property("length").toInt();
        for (int i = 0; i < count; ++i)
            result << rows.property(quint32(i)).property("funit").toString();
        return result;
    }

private slots:
    void initTestCase()
    {
        m_options = std::make_unique<System::CoreOptions>(QSharedPointer<System::MemoryCredentialStore>::create());
        m_options->setSkin("Default");
        m_sessionSettings = std::make_unique<System::SessionSettings>();
        m_view = std::make_unique<QuorView>();
        m_view->rootContext()->setContextProperty("ClientSettings", m_options.get());
        m_view->langpack()->load("en", false);
        m_view->load(QUrl("qrc:/Classic/main.qml"));
        QVERIFY(m_view->window);
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));
        m_view->eventsAlerts()->setAudio(&m_audio);
        m_view->alarmsAlerts()->setAudio(&m_audio);
    }

    void cleanupTestCase()
    {
        m_view.reset();
        m_sessionSettings.reset();
        m_options.reset();
    }

    // What the view publishes and binds once the window exists.
    void created()
    {
        QVERIFY(m_view->rootUI());
        QCOMPARE(property("rootUI").value<QObject *>(), m_view->rootUI());
        QCOMPARE(container()->objectName(), QString("CenterBarContainer"));
        auto *mnemo = property("mnemo").value<Mnemo *>();
        QVERIFY(mnemo);
        QCOMPARE(mnemo->objectName(), QString("Mnemo"));
        QCOMPARE(property("eventsFilterSelector").value<QObject *>()->objectName(), QString("eventsFilterSelector"));
        QCOMPARE(property("alarmsBar").value<QObject *>()->objectName(), QString("AlarmsBar"));
        QCOMPARE(property("swipeHelper").value<QObject *>(), SwipeHelper::instance());
        QCOMPARE(property("Audio").value<QObject *>(), m_view->audio());
        QCOMPARE(m_view->eventsAlerts()->bar()->objectName(), QString("EventsBar"));
        QCOMPARE(m_view->alarmsAlerts()->bar(), property("alarmsBar").value<QObject *>());
        QCOMPARE(property("kiroConnected"), QVariant(false));
        QCOMPARE(property("netConnected").userType(), int(QMetaType::Bool));
        QCOMPARE(static_cast<QQmlImageProviderBase *>(m_view->ferloImageProvider()), m_view->imageProvider("ferlo"));
        QCOMPARE(QuorView::qmlEngine(), static_cast<QQmlEngine *>(m_view.get()));
        // The icons take the loaded skin's colours.
        QVERIFY(currentSkin());
        const QString svg = m_view->ferloImageProvider()->composeSvg("Classic/Images/ico_ok.svg?application.system1=lighting.main");
        QVERIFY2(svg.contains(currentSkin()->lighting.main.name()), qPrintable(svg));
        QCOMPARE(m_view->window->minimumSize(), QSize(800, 600));
        QCOMPARE(m_view->window->title(), QString("PAVIK connect"));

        // No project: the title stays, the project's properties are null, no home is saved.
        m_view->showProject(nullptr, -1);
        QCOMPARE(m_view->window->title(), QString("PAVIK connect"));
        QVERIFY(!property("currentProject").value<QObject *>());
        QVERIFY(!property("historyObject").value<QObject *>());
        QVERIFY(!property("alarmsMapObject").value<QObject *>());
        m_view->saveHomeLocation();
    }

    // A successful load closes the loading bar and shows nothing.
    void loadSucceeds()
    {
        const QUuid id = startLoad();
        LoadingContext *context = loads()->context(id);
        QVERIFY(context && context->loadingBar);
        QVERIFY(context->loadingBar->isVisible());
        QCOMPARE(context->loadingBar->lockAwayProcessor(), false);
        loads()->showLoadState(id, 1, 0, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!context->loadingBar, 5000);
        QVERIFY(!context->messageBar);
        QVERIFY(openBars("confirmModalBar").isEmpty());
    }

    // The session's wait returns only once OK was pressed (kind 7), or the
    // confirmation began to close (kind 2, a cancelled cloud load).
    void outcomeWaits_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("byOk");
        QTest::newRow("project failed, OK") << 7 << "The project could not be loaded" << true;
        QTest::newRow("cancelled, closed") << 2 << "Loading was cancelled" << false;
    }
    void outcomeWaits()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(bool, byOk);
        const QUuid id = startLoad();
        LoadingContext *context = loads()->context(id);
        QEventLoop loop;
        bool dismissed = false;
        QTimer::singleShot(200, this, [&] {
            ModalBar *bar = context->messageBar;
            // A failed check must not leave the session waiting.
            auto guard = qScopeGuard([&] {
                if (!dismissed)
                    loop.exit(-99);
            });
            QVERIFY(bar);
            QCOMPARE(bar->property("message").toString(), message);
            QCOMPARE(context->waitLoop.data(), &loop);
            QVERIFY(loop.isRunning());
            QSignalSpy opened(bar, &ModalBar::opened);
            opened.wait(5000);
            QQuickItem *ok = findItem(bar, "acceptButton");
            QVERIFY(ok);
            dismissed = true;
            if (byOk)
                click(ok);
            else
                bar->close();
        });
        loads()->showLoadState(id, 1, kind, &loop);
        QCOMPARE(loop.exec(), 1);
        QVERIFY(dismissed);
        QVERIFY(!context->waitLoop);
        QTRY_VERIFY_WITH_TIMEOUT(!context->messageBar && !context->loadingBar, 5000);
    }

    // A pause hides the loading bar at once: no message, no wait.
    void pausedLoad()
    {
        const QUuid id = startLoad();
        LoadingContext *context = loads()->context(id);
        QPointer<ModalBar> loading = context->loadingBar;
        QEventLoop loop;
        loads()->showLoadState(id, 2, 0, nullptr);
        QVERIFY(!loading->isVisible());
        QVERIFY(!context->messageBar);
        QVERIFY(!context->waitLoop);
        QTRY_VERIFY_WITH_TIMEOUT(!context->loadingBar, 5000);
    }

    // After the user closed the loading bar, an outcome without a message
    // still shows an (empty) confirmation.
    void closedByHand()
    {
        const QUuid id = startLoad();
        LoadingContext *context = loads()->context(id);
        context->loadingBar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!context->loadingBar, 5000);
        loads()->showLoadState(id, 1, 0, nullptr);
        QVERIFY(context->messageBar);
        QCOMPARE(context->messageBar->property("message").toString(), QString());
        context->messageBar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!context->messageBar, 5000);
    }

    // A message confirmed and then hidden by a pause is closed once: the
    // away processor's other holders keep their hold.
    void confirmedThenHidden()
    {
        AwayProcessor *away = m_view->awayProcessor;
        away->lock(true);
        const QUuid id = startLoad();
        LoadingContext *context = loads()->context(id);
        QEventLoop loop;
        loads()->showLoadState(id, 1, 5, &loop);
        QPointer<ModalBar> bar = context->messageBar;
        QVERIFY(bar);
        QVERIFY(QMetaObject::invokeMethod(bar, "done", Q_ARG(QVariant, true)));
        loads()->closeLoadMessage(id);
        QVERIFY(away->isLocked());
        QTRY_VERIFY_WITH_TIMEOUT(!bar, 5000);
        away->lock(false);
        QVERIFY(!away->isLocked());
    }

    // The loading bar's user list and password pad; the password reaches
    // the session and no log line.
    void passwords()
    {
        TestSupport::MessageCapture capture;
        const QUuid id = startLoad();
        ModalBar *bar = loads()->context(id)->loadingBar;
        loads()->setCanInterrupt(id, true);
        QCOMPARE(bar->property("canInterrupt"), QVariant(true));
        loads()->showUserSelection(id, {"alice", "bob"});
        QCOMPARE(bar->property("authShown"), QVariant(true));
        QCOMPARE(bar->property("logins").toStringList(), QStringList({"alice", "bob"}));
        loads()->markWrongPassword(id);
        QCOMPARE(bar->property("wrongPass"), QVariant(true));
        QVERIFY(QMetaObject::invokeMethod(bar, "passwordSelected", Q_ARG(int, 1), Q_ARG(QString, "s3cret-pad")));
        QVERIFY(QMetaObject::invokeMethod(bar, "cancelPassword"));
        loads()->hideUserSelection(id);
        QCOMPARE(bar->property("authShown"), QVariant(false));
        loads()->showLoadState(id, 1, 0, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!loads()->context(id)->loadingBar, 5000);
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            QVERIFY(capture.countContaining(type, "s3cret-pad") == 0);
    }

    void sourceKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("demo") << 0;
        QTest::newRow("broker") << 1;
        QTest::newRow("server") << 2;
    }
    void sourceKinds()
    {
        QFETCH(int, kind);
        loads()->setSourceKind(kind);
        QCOMPARE(property("isDemoSrc"), QVariant(kind == 0));
        QCOMPARE(property("isMQTTSrc"), QVariant(kind == 1));
        QCOMPARE(property("isNeskSrc"), QVariant(kind == 2));
    }

    // cleanup keeps a context that still shows a bar and deletes the others.
    void contextsCleanup()
    {
        const QUuid shown = QUuid::createUuid();
        loads()->showLoadState(shown, 1, 4, nullptr);
        const QUuid finished = startLoad();
        QPointer<LoadingContext> gone = loads()->context(finished);
        loads()->showLoadState(finished, 1, 0, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!gone->loadingBar, 5000);
        loads()->purgeContexts();
        QVERIFY(loads()->context(shown));
        QVERIFY(!loads()->context(finished));
        QTRY_VERIFY(!gone);
        loads()->context(shown)->messageBar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!loads()->context(shown)->messageBar, 5000);
        loads()->purgeContexts();
        QCOMPARE(loads()->contextCount(), 0);
    }

    // One row per (node, unit), two plays; accepting stops the sound and keeps the row.
    void alertRowsAndSounds()
    {
        AlertController *events = m_view->eventsAlerts();
        QObject *bar = events->bar();
        Logic::Entities::Alert node(&m_owner);
        const QDateTime now = QDateTime::currentDateTime();
        m_audio.plays.clear();
        m_audio.stops.clear();
        events->addKeyMessage(&node, "u1", false, "barEventsFailure", now, now);
        events->addKeyMessage(&node, "u1", false, "barEventsFailure", now, now);
        QCOMPARE(bar->property("count").toInt(), 1);
        QCOMPARE(m_audio.plays.size(), 2);
        QCOMPARE(events->soundingAlarms().size(), 1);
        events->messageAccepted(&node, "u1");
        QCOMPARE(m_audio.stops.size(), 1);
        QCOMPARE(bar->property("count").toInt(), 1);
        QVERIFY(events->soundingAlarms().isEmpty());
        events->deleteMessage(&node, "u1");
        QCOMPARE(bar->property("count").toInt(), 0);
    }

    void alarmedRowsFirst()
    {
        AlertController *events = m_view->eventsAlerts();
        Logic::Entities::Alert node(&m_owner);
        const QDateTime now = QDateTime::currentDateTime();
        events->addRawMessage(&node, "n1", false, "first", now, now);
        events->addRawMessage(&node, "a1", true, "alarmed", now, now);
        events->addRawMessage(&node, "n2", false, "second", now, now);
        events->addRawMessage(&node, "a2", true, "alarmed too", now, now);
        QCOMPARE(funits(events->bar()), QStringList({"a2", "a1", "n2", "n1"}));
        // Replacing a row puts it where its flag says.
        events->addRawMessage(&node, "a1", false, "calm", now, now);
        QCOMPARE(funits(events->bar()), QStringList({"a2", "a1", "n2", "n1"}));
        events->addRawMessage(&node, "n1", true, "now alarmed", now, now);
        QCOMPARE(funits(events->bar()), QStringList({"n1", "a2", "a1", "n2"}));
        events->clear();
        QCOMPARE(events->bar()->property("count").toInt(), 0);
    }

    // clear stops exactly the pairs its controller started.
    void clearStopsItsOwn()
    {
        AlertController *events = m_view->eventsAlerts();
        AlertController *alarms = m_view->alarmsAlerts();
        Logic::Entities::Alert node(&m_owner);
        const QDateTime now = QDateTime::currentDateTime();
        events->addKeyMessage(&node, "e1", false, "barEventsDirty", now, now);
        events->addKeyMessage(&node, "e2", true, "barEventsOverheat", now, now);
        alarms->addKeyMessage(&node, "x", true, "barEventsFireSensor", now, now);
        m_audio.stops.clear();
        events->clear();
        QStringList stopped;
        for (const auto &pair : qAsConst(m_audio.stops))
            stopped << pair.second;
        stopped.sort();
        QCOMPARE(stopped, QStringList({"e1", "e2"}));
        QCOMPARE(events->bar()->property("count").toInt(), 0);
        QCOMPARE(alarms->bar()->property("count").toInt(), 1);
        QCOMPARE(alarms->soundingAlarms().size(), 1);
        alarms->clear();
    }

    // Without a bar only the sound is handled.
    void alertsWithoutABar()
    {
        CountingAudio audio;
        AlertController controller(nullptr);
        controller.setAudio(&audio);
        Logic::Entities::Alert node(&m_owner);
        controller.addRawMessage(&node, "u", true, "text", QDateTime(), QDateTime());
        controller.deleteMessage(&node, "u");
        controller.clear();
        QCOMPARE(audio.plays.size(), 1);
        QCOMPARE(audio.stops.size(), 1);
    }

    // The embedded demo through the real session: the project, its history
    // and alarms map, the root UI's project and the window title.
    void demoProject()
    {
        QmlGlobal *global = QmlGlobal::instance();
        QVERIFY(global);
        global->setProjectEmbedded("://Project1");
        // The user: logs the guest in (first login, empty password) on the
        // loading bar's pad, and confirms any message.
        QStringList shownLogins;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            for (QQuickItem *item : container()->childItems()) {
                if (!item->isVisible())
                    continue;
                if (item->objectName() == "loadingModalBar" && item->property("authShown").toBool()) {
                    shownLogins = item->property("logins").toStringList();
                    QMetaObject::invokeMethod(item, "hideAuth");
                    QMetaObject::invokeMethod(item, "passwordSelected", Q_ARG(int, 0), Q_ARG(QString, QString()));
                } else if (item->objectName() == "confirmModalBar" && !item->property("closing").toBool()) {
                    qWarning() << "message:" << item->property("message").toString();
                    QMetaObject::invokeMethod(item, "done", Q_ARG(QVariant, true));
                }
            }
        });
        user.start(50);
        m_view->session()->setQmlGlobal(global);
        QTRY_VERIFY_WITH_TIMEOUT(property("currentProject").value<QObject *>(), 120000);
        QObject *project = property("currentProject").value<QObject *>();
        QCOMPARE(static_cast<QObject *>(m_view->rootUI()->project()), project);
        QVERIFY(property("historyObject").value<QObject *>());
        QVERIFY(property("alarmsMapObject").value<QObject *>());
        const QString title = m_view->window->title();
        QVERIFY2(title.endsWith(" - PAVIK connect") && title.size() > 16, qPrintable(title));
        m_view->session()->releaseProject();
        // Nothing of the unloaded project stays published.
        QTRY_VERIFY_WITH_TIMEOUT(!property("currentProject").value<QObject *>(), 30000);
        QVERIFY(!property("historyObject").value<QObject *>());
        QVERIFY(!property("alarmsMapObject").value<QObject *>());
        QVERIFY(!m_view->rootUI()->project());
        QCOMPARE(m_view->window->title(), QString("PAVIK connect"));
    }

    // The embedded demo's lamps carry their labels: a tap on the lighting
    // side bar shows lighting alone on the lamp pages, and every lamp of the
    // floor shows its brightness line, then its name under the name filter.
    void demoLampLabels()
    {
        QmlGlobal *global = QmlGlobal::instance();
        QVERIFY(global);
        global->setProjectEmbedded("://Project1");
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            for (QQuickItem *item : container()->childItems()) {
                if (item->isVisible() && item->objectName() == "loadingModalBar" && item->property("authShown").toBool()) {
                    QMetaObject::invokeMethod(item, "hideAuth");
                    QMetaObject::invokeMethod(item, "passwordSelected", Q_ARG(int, 0), Q_ARG(QString, QString()));
                }
            }
        });
        user.start(50);
        m_view->session()->setQmlGlobal(global);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->rootUI()->project(), 120000);
        user.stop();
        m_options->setLightFilter(System::LightFilter::Brightness);
        // The open space: its lighting subginery and three of its lamps.
        m_view->rootUI()->setCurrentLocId(507);
        auto *area = qobject_cast<MnemoLabelsArea *>(findItem(m_view->window->contentItem(), "LabelsArea"));
        QVERIFY(area);
        QTRY_VERIFY_WITH_TIMEOUT(!area->labelControls().empty(), 30000);

        QQuickItem *lightingBar = nullptr;
        for (QQuickItem *bar : findItem(m_view->window->contentItem(), "leftBars")->childItems()) {
            const QVariant kind = bar->property("subginery"); // the repeater has none
            if (kind.isValid() && kind.toInt() == int(Bam::SubgineryType::Lighting))
                lightingBar = bar;
        }
        QVERIFY(lightingBar);
        QTRY_VERIFY(lightingBar->isVisible());
        // The loading bar closes over the page first.
        QTRY_VERIFY_WITH_TIMEOUT(openBars("loadingModalBar").isEmpty(), 10000);
        // Labels on through the header's switch.
        m_options->setShowLabels(false);
        click(findItem(m_view->window->contentItem(), "labelsButton"));
        QVERIFY(m_options->showLabels());
        QVERIFY(area->isVisible());
        click(findItem(lightingBar, "tapArea"));
        SubgineryState *lighting = m_view->rootUI()->subgStates()[Bam::SubgineryType::Lighting];
        QTRY_COMPARE(lighting->state(), SubgineryState::MONOPOLY);
        QCOMPARE(lighting->layer(), 3);

        const auto lampLabels = [area] {
            QList<MnemoLabelControl *> shown;
            for (MnemoLabelControl *label : area->labelControls()) {
                if (dynamic_cast<LightingLabelControl *>(label) && label->item())
                    shown << label;
            }
            return shown;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lampLabels().size() >= 3, 10000);
        QStringList names;
        for (MnemoLabelControl *label : lampLabels()) {
            const QString line = label->item()->property("value").toString();
            // "invalid" until the lamp reports, then off or its level.
            QVERIFY2(line == "invalid" || line == "Off" || line.endsWith('%'), qPrintable(line));
            QVERIFY(label->item()->isVisible());
            names << label->control()->equipment()->name();
        }
        QVERIFY2(names.contains("Dimmer"), qPrintable(names.join(", ")));
        // The header's filter steps from brightness to the name.
        QQuickItem *filterButton = findItem(m_view->window->contentItem(), "lightFilterButton");
        QVERIFY(filterButton && filterButton->isVisible());
        QCOMPARE(filterButton->property("text").toString(), QString("Brightness"));
        click(filterButton);
        QCOMPARE(m_options->lightFilter(), System::LightFilter::Name);
        QCOMPARE(filterButton->property("text").toString(), QString("Name"));
        for (MnemoLabelControl *label : lampLabels())
            QCOMPARE(label->item()->property("value").toString(), label->control()->equipment()->name());
        m_options->setLightFilter(System::LightFilter::Brightness);
        lighting->changeState(SubgineryState::EXPANDED);
        QVERIFY(lampLabels().isEmpty());
        m_options->setShowLabels(false);

        m_view->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->rootUI()->project(), 30000);
    }

    void errorVersionBar()
    {
        m_options->setShowErrorProjectVersion(false);
        m_view->showErrorVersionBar("2.0", "1.0");
        QVERIFY(openBars("errorVersionBar").isEmpty());
        m_options->setShowErrorProjectVersion(true);
        m_view->showErrorVersionBar("2.0", "1.0");
        const QList<ModalBar *> bars = openBars("errorVersionBar");
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->property("serverVersion").toString(), QString("2.0"));
        QCOMPARE(bars.first()->property("clientVersion").toString(), QString("1.0"));
        bars.first()->close();
    }
};

QTEST_MAIN(TestShellControllers)
#include "tst_shellcontrollers.moc"
