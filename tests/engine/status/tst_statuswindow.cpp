// The status bar of the real main window over the running embedded demo:
// the demo button, whose tap starts the alarm show (the demo fire sensor's
// couple reports the alarm after the first tick) and whose second tap
// clears it (status_demo_alarm.png); the lighting show toggling a lamp
// through its couple once the away timer fires; the building's scenario,
// portal and dashboard buttons, the dashboard's button opening the page its
// marker opens; the critical messages' button and log bar, where a long
// record opens whole; and the operation report walking the demo into a
// temporary folder.
#include "app/filelog.h"
#include "app/logcontainer.h"
#include "engine/controls/status/demomodecontrol.h"
#include "engine/controls/status/operreportcontrol.h"
#include "engine/awayprocessor.h"
#include "engine/mnemo/mnemo.h"
#include "engine/statuscontrol.h"
#include "logic/entities/alarm/alarmsensorobjects.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/lbkentities.h"
#include "logic/entities/lighting/lightingobject.h"
#include "logic/entities/project.h"
#include "logic/skin.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "engine/demoids.h"
#include "engine/shelltesting.h"
#include "support/contrast.h"
#include "support/tempenvironment.h"
#include "support/urlcatcher.h"
#include "support/windowprobes.h"

#include <QDesktopServices>
#include <QImage>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Quor::Ferlo;
using Engine::Controls::DemoModeControl;
using Engine::Controls::OperReportControl;

namespace {


} // namespace

class TestStatusWindow : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;

    DemoModeControl *demoControl() const
    {
        return m_shell->window()->findChild<DemoModeControl *>(QStringLiteral("demoModeControl"));
    }
    // A button of the status bar as it stands (not one the bar is letting go).
    QQuickItem *statusButton(int index) const
    {
        QQuickItem *bar = m_shell->item(QStringLiteral("statusBar"));
        for (QQuickItem *child : bar ? bar->childItems() : QList<QQuickItem *>()) {
            if (child->objectName() == QStringLiteral("statusButton_%1").arg(index))
                return child;
        }
        return nullptr;
    }
    // The window with a centred bar shown in the skin, once its workspace
    // is painted in it; null if it never is.
    QImage grabInSkin(QQuickItem *bar, const char *skin)
    {
        m_shell->options.setSkin(skin);
        QQuickItem *workspace = TestSupport::findItem(bar, QStringLiteral("workspace"));
        if (!workspace
            || !QTest::qWaitFor([workspace] {
                   return workspace->property("color").value<QColor>()
                          == Engine::currentSkin()->commonBar.centerModalBarWorkspace;
               }, 5000))
            return QImage();
        return m_shell->window()->grabWindow();
    }
    template<typename T>
    T *object(int id) const
    {
        return dynamic_cast<T *>(m_shell->root()->project()->engineryById(id));
    }

private slots:
    void initTestCase()
    {
        Logic::Entities::LbkEntities::install();
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setUseExternalBrowser(false);
        });
        QVERIFY(QTest::qWaitForWindowExposed(m_shell->window()));
        QVERIFY(m_shell->waitForProject());
    }

    void cleanupTestCase()
    {
        m_shell->session()->releaseProject();
        m_shell.reset();
    }

    void demoButtonRaisesAndClearsAnAlarm()
    {
        QQuickItem *button = m_shell->item(QStringLiteral("demoModeButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        DemoModeControl *control = demoControl();
        QVERIFY(control);
        QVERIFY(control->readyToDemo());
        auto *smoke = object<Logic::Entities::AlarmSensorObject>(Demo::smokeDetector);
        auto *guard = object<Logic::Entities::AlarmSensorObject>(Demo::entranceGuard);
        QVERIFY(smoke);
        QVERIFY(guard);
        // The disarmed guard is no candidate: the first draw picks the smoke detector.
        QVERIFY(!guard->isDemoAllowed());
        control->setRandomSource([] { return 0; });
        control->setAlarmInterval(300);
        QVERIFY(!smoke->isAlarmed());

        m_shell->click(button);
        QVERIFY(control->active());
        QTRY_VERIFY(smoke->isAlarmed());
        // The building's scenario running: its button lit.
        QQuickItem *welcome = statusButton(0);
        auto *scenario = qobject_cast<Engine::StatusControl *>(welcome->property("control").value<QObject *>());
        QVERIFY(scenario);
        if (!scenario->active())
            m_shell->click(welcome);
        const auto stopScenario = qScopeGuard([this, welcome, scenario] {
            m_shell->click(welcome);
            QTRY_VERIFY(!scenario->active());
        });
        QTRY_VERIFY(scenario->active());
        QVERIFY(m_shell->saveScreenshot("status_demo_alarm.png"));

        m_shell->click(button);
        QVERIFY(!control->active());
        QTRY_VERIFY(!smoke->isAlarmed());
        control->setRandomSource(nullptr);
    }

    void lightingShowTogglesALampWhileAway()
    {
        DemoModeControl *control = demoControl();
        QVERIFY(control);
        auto *dimmer = object<Logic::Entities::EngineryObject>(Demo::dimmer);
        auto *light = dynamic_cast<Logic::Entities::ILightingObject *>(dimmer);
        QVERIFY(light);
        m_shell->root()->setCurrentLocId(Demo::openSpace);
        QTRY_COMPARE(m_shell->root()->currentLocId(), Demo::openSpace);
        const bool wasOn = light->isOn();
        control->setRandomSource([] { return 0; });
        control->setLightingInterval(2000);
        m_shell->view()->awayProcessor->timeout();
        QVERIFY(control->lightingShowRunning());
        QTRY_COMPARE(light->isOn(), !wasOn);
        // Back: the show stops.
        m_shell->view()->awayProcessor->update();
        QTRY_VERIFY(!control->lightingShowRunning());
        control->setRandomSource(nullptr);
    }

    void buildingButtonsAct()
    {
        m_shell->root()->setCurrentLocId(m_shell->root()->project()->rootLocId());
        QQuickItem *scenario = nullptr;
        QQuickItem *portal = nullptr;
        QQuickItem *dashboard = nullptr;
        QTRY_VERIFY((scenario = statusButton(0)) && (portal = statusButton(1)) && (dashboard = statusButton(2)));
        QVERIFY(scenario->isVisible());
        // New buttons: the row lays them out on the next frame.
        QTRY_VERIFY(scenario->x() < portal->x() && portal->x() < dashboard->x());
        QCOMPARE(scenario->property("control").value<QObject *>()->property("label").toString(),
                 QStringLiteral("Welcome"));
        QCOMPARE(portal->property("control").value<QObject *>()->property("logo").toString(),
                 QStringLiteral("HellGate.svg"));
        QCOMPARE(dashboard->property("iconSource").toString().section('?', 0, 0),
                 QStringLiteral("image://ferlo/Classic/Images/Status/Dashboard.svg"));

        // The log viewer's page goes to the system's browser, as its marker's
        // tap sends it.
        TestSupport::UrlCatcher browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        System::CoreOptions::instance()->setUseExternalBrowser(true);
        QVERIFY(m_shell->scene()->findControl(Demo::logViewer));
        m_shell->click(dashboard);
        QTRY_COMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:58080/fmtLog"))});
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        System::CoreOptions::instance()->setUseExternalBrowser(false);
    }

    // Critical messages reach the screen through the program's own message
    // handler: a warning shows nothing; a critical one shows the status
    // bar's error button, outlined while unseen. A tap opens the log bar,
    // whose table lists it with its time, type and place and marks it seen;
    // one kept while the bar is shown joins the table
    // (status_log_bar.png). The demo offers no web interface.
    void criticalMessagesReachTheLogBar()
    {
        QQuickItem *button = m_shell->item(QStringLiteral("logButton"));
        QVERIFY(button);
        QVERIFY(!m_shell->item(QStringLiteral("webInterfaceButton"))->isVisible());
        startFileLog();
        auto stopLog = qScopeGuard([] { stopFileLog(); });
        QVERIFY(LogContainer::instance()->isEmpty());
        qWarning("A heating circuit answers late");
        QTest::qWait(200);
        QVERIFY(!button->isVisible());

        qCritical("Heating circuit 3 does not answer");
        QTRY_VERIFY(button->isVisible());
        QVERIFY(button->property("outlined").toBool());
        m_shell->click(button);
        Engine::ModalBar *bar = nullptr;
        QTRY_VERIFY((bar = TestSupport::openBars(m_shell->container(), QStringLiteral("logModalBar")).value(0)));
        QVERIFY(TestSupport::waitOpened(bar));
        QVERIFY(!button->property("outlined").toBool());
        // A cell of a shown row ("message", "type", "context"); empty while
        // the row has no delegate yet.
        const auto cell = [bar](int row, const char *name) {
            QQuickItem *text = TestSupport::findItem(TestSupport::findItem(bar, QStringLiteral("record_%1").arg(row)),
                                                     QLatin1String(name));
            return text ? text->property("text").toString() : QString();
        };
        const auto rows = [bar] { return TestSupport::findItem(bar, QStringLiteral("recordList"))->property("count").toInt(); };
        QCOMPARE(rows(), 1);
        QTRY_COMPARE(cell(0, "message"), QStringLiteral("Heating circuit 3 does not answer"));
        QCOMPARE(cell(0, "type"), QStringLiteral("Critical"));
        QVERIFY(cell(0, "context").startsWith("in file "));

        qCritical("Heating circuit 4 does not answer");
        QTRY_COMPARE(rows(), 2);
        QVERIFY(!LogContainer::instance()->hasChanged());
        QVERIFY(!button->property("outlined").toBool());
        QTRY_COMPARE(cell(0, "message"), QStringLiteral("Heating circuit 4 does not answer"));
        QTRY_COMPARE(cell(1, "message"), QStringLiteral("Heating circuit 3 does not answer"));
        QVERIFY(m_shell->saveScreenshot("status_log_bar.png"));

        // The rows read on a dark and on a light skin.
        const auto restoreSkin = qScopeGuard([this] { m_shell->options.setSkin("Default"); });
        for (const char *skin : {"Default", "Pavik"}) {
            const QImage shot = grabInSkin(bar, skin);
            QVERIFY2(!shot.isNull(), skin);
            for (int row = 0; row < 2; ++row) {
                QQuickItem *record = TestSupport::findItem(bar, QStringLiteral("record_%1").arg(row));
                QVERIFY(record);
                for (const char *name : {"message", "type"}) {
                    QQuickItem *text = TestSupport::findItem(record, QLatin1String(name));
                    QVERIFY(text);
                    const QRect area = text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect();
                    const TestSupport::Ink ink = TestSupport::inkOn(shot, area);
                    QVERIFY2(ink.ratio >= 4.5, qPrintable(QStringLiteral("%1, row %2 %3: %4 on %5: %6:1")
                                                              .arg(skin).arg(row).arg(name, ink.ink.name(), ink.ground.name())
                                                              .arg(ink.ratio, 0, 'f', 2)));
                }
            }
        }
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
    }

    // A record longer than its row's four lines is cut and says it can be
    // shown whole; a tap on the row shows every line, and the row stays open
    // as newer records join the table; another tap cuts it again. Rows that
    // are not cut offer nothing (status_log_long_record.png).
    void longRecordsReadWhole()
    {
        QQuickItem *button = m_shell->item(QStringLiteral("logButton"));
        QVERIFY(button);
        startFileLog();
        auto stopLog = qScopeGuard([] { stopFileLog(); });
        QString text = QStringLiteral("Heating circuit 5 refused its schedule:");
        for (int day = 1; day <= 14; ++day)
            text += QStringLiteral(" day %1 asks for a set point the controller does not accept,").arg(day);
        text += QStringLiteral(" and the last words of the record end here.");
        qCritical("Heating circuit 5 does not answer");
        qCritical("%s", qPrintable(text));
        QTRY_VERIFY(button->isVisible());
        m_shell->click(button);
        Engine::ModalBar *bar = nullptr;
        QTRY_VERIFY((bar = TestSupport::openBars(m_shell->container(), QStringLiteral("logModalBar")).value(0)));
        QVERIFY(TestSupport::waitOpened(bar));
        const auto restoreSkin = qScopeGuard([this] { m_shell->options.setSkin("Default"); });
        const auto row = [bar](int index) { return TestSupport::findItem(bar, QStringLiteral("record_%1").arg(index)); };
        const auto part = [row](int index, const char *name) {
            return row(index) ? TestSupport::findItem(row(index), QLatin1String(name)) : nullptr;
        };
        QTRY_VERIFY(part(0, "message") && part(1, "message"));
        QQuickItem *message = part(0, "message");
        QCOMPARE(message->property("text").toString(), text);
        QVERIFY(message->property("truncated").toBool());
        QCOMPARE(message->property("lineCount").toInt(), 4);

        m_shell->click(message);
        QTRY_VERIFY(!message->property("truncated").toBool());
        QVERIFY(message->property("lineCount").toInt() > 4);
        QQuickItem *hint = part(0, "openHint");
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(), QStringLiteral("Show less"));
        // A short record is whole already, and offers nothing.
        QVERIFY(!part(1, "message")->property("truncated").toBool());
        QVERIFY(!part(1, "openHint")->isVisible());
        // Every line drawn inside the list: the last lines and the hint read
        // on the bar in a dark and a light skin.
        QQuickItem *list = TestSupport::findItem(bar, QStringLiteral("recordList"));
        const auto onScreen = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QTRY_VERIFY(onScreen(list).contains(onScreen(row(0))));
        QVERIFY(message->height() >= message->property("contentHeight").toReal());
        QVERIFY(m_shell->saveScreenshot("status_log_long_record.png"));
        for (const char *skin : {"Default", "Pavik"}) {
            const QImage shot = grabInSkin(bar, skin);
            QVERIFY2(!shot.isNull(), skin);
            const qreal line = message->property("contentHeight").toReal() / message->property("lineCount").toInt();
            const QRectF lastLines = message->mapRectToScene(QRectF(0, 4 * line, message->width(), message->height() - 4 * line));
            for (const QRect &area : {lastLines.toAlignedRect(), onScreen(hint).toAlignedRect()}) {
                const TestSupport::Ink ink = TestSupport::inkOn(shot, area);
                QVERIFY2(ink.ratio >= 4.5, qPrintable(QStringLiteral("%1, %2,%3: %4 on %5: %6:1")
                                                          .arg(skin).arg(area.x()).arg(area.y())
                                                          .arg(ink.ink.name(), ink.ground.name()).arg(ink.ratio, 0, 'f', 2)));
            }
        }

        qCritical("Heating circuit 6 does not answer");
        QTRY_COMPARE(part(0, "message") ? part(0, "message")->property("text").toString() : QString(),
                     QStringLiteral("Heating circuit 6 does not answer"));
        QTRY_VERIFY(part(1, "message"));
        message = part(1, "message");
        QCOMPARE(message->property("text").toString(), text);
        QTRY_VERIFY(message->property("lineCount").toInt() > 4);
        QVERIFY(!message->property("truncated").toBool());

        // Cut again by a tap near the row's top.
        QTest::mouseClick(m_shell->window(), Qt::LeftButton, Qt::NoModifier,
                          message->mapToScene(QPointF(message->width() / 2, 5)).toPoint());
        QTRY_VERIFY(message->property("truncated").toBool());
        QVERIFY(part(1, "openHint")->isVisible());
        QCOMPARE(part(1, "openHint")->property("text").toString(), QStringLiteral("Show all"));
        QVERIFY(TestSupport::closeShownBars(m_shell->container()));
    }

    // The shell's own texts read as the window shows them, in every skin:
    // the status bar's buttons on their faces, lit (the building's scenario
    // while it runs) and not; the header's links and state; the alarms and
    // events bars over the scene (the demo's alarm show feeds them); the
    // side bars' group and chart buttons.
    void shellTextsReadInEverySkin()
    {
        m_shell->root()->setCurrentLocId(m_shell->root()->project()->rootLocId());
        QTRY_VERIFY(statusButton(0) && statusButton(0)->isVisible());
        DemoModeControl *control = demoControl();
        QQuickItem *demo = m_shell->item(QStringLiteral("demoModeButton"));
        QVERIFY(control && demo);
        auto *smoke = object<Logic::Entities::AlarmSensorObject>(Demo::smokeDetector);
        control->setRandomSource([] { return 0; });
        control->setAlarmInterval(300);
        m_shell->click(demo);
        const auto restore = qScopeGuard([this, control, demo] {
            if (control->active())
                m_shell->click(demo);
            control->setRandomSource(nullptr);
            m_shell->options.setSkin("Default");
        });
        QVERIFY(control->active());
        QTRY_VERIFY(smoke->isAlarmed());
        // The building's scenario running: its button lit.
        QQuickItem *welcome = statusButton(0);
        auto *scenario = qobject_cast<Engine::StatusControl *>(welcome->property("control").value<QObject *>());
        QVERIFY(scenario);
        if (!scenario->active())
            m_shell->click(welcome);
        const auto stopScenario = qScopeGuard([this, welcome, scenario] {
            m_shell->click(welcome);
            QTRY_VERIFY(!scenario->active());
        });
        QTRY_VERIFY(scenario->active());
        QQuickItem *alarms = m_shell->item(QStringLiteral("AlarmsBar"));
        QVERIFY(alarms);
        QTRY_VERIFY(alarms->isVisible() && TestSupport::findItem(alarms, QStringLiteral("acceptButton")));

        // Every shown item of the window with one of these names, as it
        // stands: the bars' rows come and go with the demo's events.
        const QSet<QString> names{"journalButton", "alarmsMapButton", "findServerButton", "preferencesButton",
                                  "labelsButton", "homeLocationLink", "connectionStateText", "groupButton",
                                  "chartButton", "label", "caption", "message", "acceptButton"};
        const auto shownItems = [&] {
            QList<QQuickItem *> shown;
            const std::function<void(QQuickItem *, bool)> collect = [&](QQuickItem *item, bool within) {
                for (QQuickItem *child : item->childItems()) {
                    if (!child->isVisible())
                        continue;
                    // Status buttons' labels and the alarms bar's texts; the rest anywhere.
                    const bool inside = within || child->objectName() == "statusBar" || child == alarms;
                    const QString name = child->objectName();
                    if (names.contains(name) && (inside || (name != "label" && name != "caption" && name != "message"))
                        && !(child->property("text").isValid() && child->property("text").toString().isEmpty()))
                        shown << child;
                    collect(child, inside);
                }
            };
            collect(m_shell->window()->contentItem(), false);
            return shown;
        };

        Engine::Mnemo *scene = m_shell->scene();
        for (const QString &skin : TestSupport::skinNames()) {
            m_shell->options.setSkin(skin);
            // The scene's colours follow the skin in an animation.
            const Logic::Skin *colours = Engine::currentSkin();
            QTRY_VERIFY(scene->backgroundColor() == colours->application.background
                        && scene->vigettingColor() == colours->application.vignette);
            // The grab lays the window out; no event is handled from there
            // to the last measure.
            const QImage shot = m_shell->window()->grabWindow();
            const QList<QQuickItem *> shown = shownItems();
            QStringList found;
            for (QQuickItem *item : shown)
                found << item->objectName();
            // (A chart button, where a group has one, is drawn as the group button.)
            for (const char *name : {"journalButton", "preferencesButton", "groupButton", "caption", "message",
                                     "acceptButton"})
                QVERIFY2(found.contains(name), qPrintable(found.join(", ")));
            // The status buttons with a label: the building's scenario lit, the log's not.
            QVERIFY2(found.count("label") >= 2, qPrintable(found.join(", ")));
            for (QQuickItem *item : shown) {
                // The buttons' glyphs are their texts.
                QQuickItem *text = item->property("text").isValid() ? item : item->childItems().value(0);
                QVERIFY(text);
                const QString what = skin + ", " + item->objectName() + " "
                    + (item->parentItem() ? item->parentItem()->objectName() : QString());
                const TestSupport::Ink ink = TestSupport::inkOf(shot, text);
                QVERIFY2(ink.ratio >= 4.5, qPrintable(TestSupport::inkText(what, ink)));
            }
        }
    }

    void operationReportWalksTheDemo()
    {
        QTemporaryDir folder;
        OperReportControl control;
        control.setFolder(folder.filePath(QStringLiteral("reports")));
        Logic::Entities::Project *project = m_shell->root()->project();
        int leaves = 0;
        for (const Logic::Entities::ILocation *location : project->locations())
            leaves += location->isLeaf() && !location->arrangements().empty() ? 1 : 0;
        System::SessionSettings *session = System::SessionSettings::instance();
        QVERIFY(session);

        QElapsedTimer walk;
        walk.start();
        control.clicked();
        QVERIFY(session->operReportMode());
        QVERIFY(QFileInfo(control.folder()).isDir());
        // One go step per leaf, seven more per lighting area (the open space's).
        QCOMPARE(control.stepsLeft() + 1, leaves + 7);
        QTRY_VERIFY_WITH_TIMEOUT(!session->operReportMode(), 60000);
        // The mode ends one interval after the last step (timers may round a millisecond).
        QVERIFY2(walk.elapsed() >= (leaves + 7) * (OperReportControl::stepIntervalMs - 2),
                 qPrintable(QString::number(walk.elapsed())));

        const QString base =
            QStringLiteral("%1/Location%2_area_%3").arg(control.folder()).arg(Demo::openSpace).arg(Demo::openSpaceArea);
        const QSize sceneSize = (QSizeF(m_shell->scene()->width(), m_shell->scene()->height())
                                 * m_shell->window()->effectiveDevicePixelRatio()).toSize();
        for (const QString &suffix : {QStringLiteral("_0.png"), QStringLiteral("_lum_0.png"), QStringLiteral("_sens_0.png")}) {
            QTRY_VERIFY2(QFileInfo::exists(base + suffix), qPrintable(base + suffix));
            const QImage image(base + suffix);
            QVERIFY(!image.isNull());
            QCOMPARE(image.size(), sceneSize);
        }
        QCOMPARE(QDir(control.folder()).entryList(QDir::Files).size(), 3);
    }
};

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestStatusWindow)
#include "tst_statuswindow.moc"
