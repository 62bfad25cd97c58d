// The main view on the real main window (on the test display): what it
// binds and publishes once the window exists, the load controller driven as
// the session drives it (outcomes, waits, pauses, passwords, contexts), the
// alert controllers on the real events and alarms bars with a counting sound
// player, the version bar, and the embedded demo loaded through the real
// session and drawn by the scene (read back from the window).
#include "engine/alertcontroller.h"
#include "engine/history/alarmsmapgridsfmodel.h"
#include "engine/history/csvexporter.h"
#include "engine/history/historygrid.h"
#include "engine/history/historygridsfmodel.h"
#include "engine/awayprocessor.h"
#include "engine/ferloimageprovider.h"
#include "engine/langpack.h"
#include "engine/loadcontroller.h"
#include "engine/controls/lighting/lightinglabelcontrols.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemomodel.h"
#include "engine/mnemo/sgmnemoframe.h"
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
#include "logic/entities/alarmsmap.h"
#include "logic/entities/alerts.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/lighting/lightingobject.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"

#include "support/contrast.h"
#include "engine/demoids.h"
#include "support/messagecapture.h"
#include "support/tempenvironment.h"
#include "support/windowprobes.h"
#include "shelltesting.h"

#include "demoplan.h"

#include <QEventLoop>
#include <QJSEngine>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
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
    // The sounds of one tag only: the demo's indicator raises an alarm of
    // its own at start, whenever its state arrives.
    static QStringList only(const QList<Pair> &pairs, const QString &tag)
    {
        QStringList found;
        for (const Pair &pair : pairs)
            if (pair.second == tag)
                found << pair.second;
        return found;
    }
};

// k times the colour, as the scene's light gives a face of normal n.
QColor lit(const QColor &colour, const QVector3D &normal)
{
    const double k = qMax(double(qAbs(QVector3D::dotProduct(normal, SGMnemoFrame3D::lightFrom()))), 0.2);
    return QColor::fromRgbF(k * colour.redF(), k * colour.greenF(), k * colour.blueF(), colour.alphaF());
}

// A translucent colour blended over an opaque one.
QColor over(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + below.redF() * (1 - a), top.greenF() * a + below.greenF() * (1 - a),
                            top.blueF() * a + below.blueF() * (1 - a));
}

QString describe(const QColor &colour)
{
    return QStringLiteral("(%1, %2, %3)").arg(colour.red()).arg(colour.green()).arg(colour.blue());
}

// The plan's wall of a floor whose solid span (no door) holds the point.
const DemoProject::Wall *wallThrough(int floor, const QPointF &point)
{
    for (const DemoProject::Wall &wall : DemoProject::walls()) {
        if (wall.floor != floor)
            continue;
        const QLineF &line = wall.line;
        const double along = QLineF(line.p1(), point).length();
        if (qAbs(along + QLineF(point, line.p2()).length() - line.length()) > 0.01)
            continue;
        const bool inDoor = std::any_of(wall.doors.cbegin(), wall.doors.cend(), [along](const QPair<double, double> &door) {
            return along >= door.first && along <= door.second;
        });
        return inDoor ? nullptr : &wall;
    }
    return nullptr;
}

} // namespace

// Ends the session's project from a slot that code of the journal's window
// calls: the change of project then runs with that code on the stack.
class JournalWindowRelease : public QObject
{
    Q_OBJECT

public:
    explicit JournalWindowRelease(Logic::LKiroUISession *session)
        : m_session(session)
    {
    }
    bool running = false;

public slots:
    void release()
    {
        running = true;
        m_session->releaseProject();
        running = false;
    }

private:
    Logic::LKiroUISession *m_session;
};

class TestShellControllers : public QObject
{
    Q_OBJECT

private:
    TestSupport::TempEnvironment m_environment;
    std::unique_ptr<TestSupport::ShellWindow> m_shell;
    System::CoreOptions *m_options = nullptr;
    QuorView *m_view = nullptr;
    CountingAudio m_audio;
    QObject m_owner;

    QVariant property(const char *name) const { return m_view->rootContext()->contextProperty(name); }
    LoadController *loads() const { return m_view->loadController(); }
    QQuickItem *container() const { return property("dynBarsContainer").value<QQuickItem *>(); }
    QList<ModalBar *> openBars(const QString &objectName) const { return TestSupport::openBars(container(), objectName); }
    static QQuickItem *findItem(QQuickItem *root, const QString &name) { return TestSupport::findItem(root, name); }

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

    Mnemo *mnemo() const { return property("mnemo").value<Mnemo *>(); }

    // What a journal bar cuts short: column titles, and the record type and
    // the date of its shown rows; rows counts the rows looked at.
    static QStringList journalCut(QQuickItem *bar, int *rows)
    {
        QStringList cut;
        const auto add = [&cut](const QQuickItem *text) {
            if (text && text->property("truncated").toBool())
                cut << text->property("text").toString();
        };
        *rows = 0;
        QQuickItem *titles = findItem(bar, "gridHeader");
        QQuickItem *list = findItem(bar, "gridRows");
        if (!titles || !list)
            return {QStringLiteral("no table")};
        for (QQuickItem *title : titles->childItems())
            add(title->childItems().value(0));
        for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
            if (!row->isVisible() || !row->property("rowIndex").isValid())
                continue;
            ++*rows;
            const QList<QQuickItem *> cells = row->childItems().value(0)->childItems();
            for (int column : {1, 2})
                add(column < cells.size() ? cells.at(column)->childItems().value(0) : nullptr);
        }
        return cut;
    }

    const MnemoModel *sceneModel(int id) const
    {
        for (const auto &model : mnemo()->models())
            if (model->id() == id)
                return model.get();
        return nullptr;
    }

    // Shows a location of the loaded project and waits until the camera and
    // the controls have settled.
    void showLocation(int id)
    {
        m_view->rootUI()->setCurrentLocId(id);
        QTRY_VERIFY_WITH_TIMEOUT(mnemo()->currentLocationId() == id && !mnemo()->animated(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(qFuzzyCompare(mnemo()->ctrlsOpacity(), 1.0f), 15000);
    }

    // Where a point of a scene model (its own coordinates) shows in the
    // window's image; a null point when it is off the scene.
    QPoint pixelOf(const QImage &image, const MnemoModel *model, const QVector3D &point) const
    {
        Mnemo *scene = mnemo();
        const QVector4D clip = scene->projectionMatrix() * scene->viewMatrix() * QVector4D(model->position() + point, 1);
        const QPointF ndc(clip.x() / clip.w(), clip.y() / clip.w());
        if (clip.w() <= 0 || qAbs(ndc.x()) > 0.95 || qAbs(ndc.y()) > 0.95)
            return {};
        const QPointF local(scene->width() * (ndc.x() + 1) / 2, scene->height() * (1 - ndc.y()) / 2);
        return (scene->mapToScene(local) * image.devicePixelRatio()).toPoint();
    }

    // The floor (z = 0 of the model) where the camera's line of sight
    // through a point of the model ends.
    QPointF floorBehind(int modelId, const QVector3D &point) const
    {
        const MnemoModel *model = sceneModel(modelId);
        if (!model)
            return {};
        const QVector3D eye = mnemo()->viewMatrix().inverted().map(QVector3D()) - model->position();
        const QVector3D ray = point - eye;
        return (eye + ray * (eye.z() / -ray.z())).toPointF();
    }

    // The window shows the colour where a point of a scene model lies: the
    // pixel and at least seven of its eight neighbours within a small
    // tolerance, so an edge line or a rasterisation difference at a single
    // pixel does not decide. The window is grabbed afresh for each look.
    bool shows(int modelId, const QVector3D &point, const QColor &expected, QString *report) const
    {
        const int tolerance = 6;
        const MnemoModel *model = sceneModel(modelId);
        if (!model) {
            *report = QStringLiteral("no model %1 on the scene").arg(modelId);
            return false;
        }
        const QImage image = m_view->window->grabWindow();
        const QPoint at = pixelOf(image, model, point);
        if (at.isNull()) {
            *report = QStringLiteral("(%1, %2, %3) is off the scene").arg(point.x()).arg(point.y()).arg(point.z());
            return false;
        }
        int matching = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor got = image.pixelColor(at.x() + dx, at.y() + dy);
                if (qAbs(got.red() - expected.red()) <= tolerance && qAbs(got.green() - expected.green()) <= tolerance
                    && qAbs(got.blue() - expected.blue()) <= tolerance)
                    ++matching;
            }
        }
        *report = QStringLiteral("(%1, %2, %3) at pixel (%4, %5) is %6, expected %7")
                      .arg(point.x())
                      .arg(point.y())
                      .arg(point.z())
                      .arg(at.x())
                      .arg(at.y())
                      .arg(describe(image.pixelColor(at)), describe(expected));
        return matching >= 8;
    }

    // The journal's own window, once "Open in a window" made it.
    static QQuickWindow *journalWindow()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->objectName() == QLatin1String("historyWindow"))
                return qobject_cast<QQuickWindow *>(window);
        return nullptr;
    }

    // The journal in its own window, opened as the user does: the journal
    // button, then the bar's "Open in a window"; null on time-out.
    QQuickWindow *openJournalWindow()
    {
        QQuickItem *button = m_shell->item("journalButton");
        if (!button)
            return nullptr;
        click(button);
        if (!QTest::qWaitFor([this] { return !openBars("historyTopBar").isEmpty(); }, 30000))
            return nullptr;
        ModalBar *bar = openBars("historyTopBar").first();
        if (!TestSupport::waitOpened(bar))
            return nullptr;
        click(findItem(bar, "maximiseButton"));
        QQuickWindow *window = nullptr;
        if (!QTest::qWaitFor([&window] { return (window = journalWindow()) && window->isVisible(); }, 30000))
            return nullptr;
        return window;
    }

    // The embedded demo loaded as its user does, every question of the load
    // answered by user (kept answering until stopped); true once its
    // project is there.
    bool loadDemo(QTimer &user)
    {
        QmlGlobal *global = QmlGlobal::instance();
        if (!global)
            return false;
        global->setProjectEmbedded("://Project1");
        connect(&user, &QTimer::timeout, this,
                [this] { TestSupport::answerDemoLoad(container(), TestSupport::LoadMessages::Left); });
        user.start(50);
        m_view->session()->setQmlGlobal(global);
        return QTest::qWaitFor([this] { return m_view->rootUI()->project() != nullptr; }, 120000);
    }

private slots:
    void initTestCase()
    {
        // The window as the program builds it, with no project source yet:
        // the demo comes later, through the empty page's button.
        m_shell = std::make_unique<TestSupport::ShellWindow>([](System::CoreOptions &options) {
            options.setSkin("Default");
            options.setLanguage("en");
            options.setProjectType(QString());
        }, TestSupport::ShellWindow::User::Nobody);
        m_options = &m_shell->options;
        m_view = m_shell->view();
        QVERIFY(m_view->window);
        QVERIFY(QTest::qWaitForWindowExposed(m_view->window));
        m_view->eventsAlerts()->setAudio(&m_audio);
        m_view->alarmsAlerts()->setAudio(&m_audio);
    }

    void cleanupTestCase()
    {
        m_shell.reset();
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
        {
            // The network's state is published when it changes, not again and
            // again: each publication re-evaluates every binding that reads it.
            QQmlComponent component(m_view);
            component.setData("import QtQml 2.15\nQtObject { property var count: ({n: 0})\n"
                              "property bool net: { count.n += 1; return netConnected }\n"
                              "function evaluations() { return count.n } }",
                              QUrl());
            std::unique_ptr<QObject> reader(component.create());
            QVERIFY2(reader, qPrintable(component.errorString()));
            const auto evaluations = [&reader] {
                QVariant n;
                QMetaObject::invokeMethod(reader.get(), "evaluations", Q_RETURN_ARG(QVariant, n));
                return n.toInt();
            };
            const int before = evaluations();
            QCOMPARE(before, 1);
            for (int i = 0; i < 3; ++i)
                m_view->networkAccessibleChanged();
            QTest::qWait(1500);
            QCOMPARE(evaluations(), before);
        }
        QCOMPARE(static_cast<QQmlImageProviderBase *>(m_view->ferloImageProvider()), m_view->imageProvider("ferlo"));
        QCOMPARE(QuorView::qmlEngine(), static_cast<QQmlEngine *>(m_view));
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
        loads()->showUserSelection(id, {"alice", "bob"}, {false, true});
        QCOMPARE(bar->property("authShown"), QVariant(true));
        QCOMPARE(bar->property("logins").toStringList(), QStringList({"alice", "bob"}));
        // The password field shows only for a user who has a password.
        QQuickItem *field = TestSupport::findItem(bar, "passwordField");
        QVERIFY(field);
        QVERIFY(!field->isVisible());
        bar->setProperty("selectedLogin", 1);
        QVERIFY(field->isVisible());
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

    // The embedded demo through the real session, opened as a user does
    // from the empty page: the project, its history and alarms map, the root
    // UI's project and the window title.
    void demoProject()
    {
        // The session took the sources when the window opened, and found none.
        QTRY_VERIFY(m_view->session()->qmlGlobal());
        QTRY_VERIFY(m_shell->item("emptyProjectState")->isVisible());
        QVERIFY(!m_shell->item("loadingState")->isVisible());
        // The user: logs the guest in (first login, empty password) on the
        // loading bar's pad, and confirms any message. The load waits for
        // the user in its own loops: what the page shows meanwhile is seen here.
        QStringList shownLogins;
        bool loadingShown = false;
        bool emptyShown = true;
        QTimer user;
        connect(&user, &QTimer::timeout, this, [&] {
            for (QQuickItem *item : container()->childItems()) {
                if (!item->isVisible())
                    continue;
                if (item->objectName() == "loadingModalBar" && item->property("authShown").toBool()) {
                    loadingShown = m_shell->item("loadingState")->isVisible();
                    emptyShown = m_shell->item("emptyProjectState")->isVisible();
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
        click(m_shell->item("openDemoButton"));
        QTRY_VERIFY_WITH_TIMEOUT(property("currentProject").value<QObject *>(), 120000);
        // While it loaded the page said so, not that nothing is open.
        QVERIFY(!shownLogins.isEmpty());
        QVERIFY(loadingShown);
        QVERIFY(!emptyShown);
        QObject *project = property("currentProject").value<QObject *>();
        QCOMPARE(static_cast<QObject *>(m_view->rootUI()->project()), project);
        QVERIFY(property("historyObject").value<QObject *>());
        QVERIFY(property("alarmsMapObject").value<QObject *>());
        const QString title = m_view->window->title();
        QVERIFY2(title.endsWith(" - PAVIK connect") && title.size() > 16, qPrintable(title));
    }

    // The demo building as the scene draws it into the window, checked at
    // points of the generator's plan projected with the scene's camera: the
    // start view with both floors, then floor 1 and the Blue room with their
    // opaque walls, translucent glass and navigation patches.
    void demoScene()
    {
        using DemoProject::wallColor;
        using DemoProject::wallThickness;
        QVERIFY2(property("currentProject").value<QObject *>(), "the demo is not loaded");
        Mnemo *scene = mnemo();
        QVERIFY(scene);
        const Logic::Skin *skin = currentSkin();
        QVERIFY(skin);
        const QVector3D up(0, 0, 1);
        const QVector3D south(0, -1, 0);
        const QVector3D east(1, 0, 0);
        const DemoProject::Floor &lower = DemoProject::floors().at(0);
        const DemoProject::Floor &upper = DemoProject::floors().at(1);
        const DemoProject::Room *lobby = DemoProject::roomOf(504);
        const DemoProject::Room *office = DemoProject::roomOf(505);
        const DemoProject::Room *blue = DemoProject::roomOf(506);
        const DemoProject::Room *open = DemoProject::roomOf(507);
        QVERIFY(lobby && office && blue && open);
        // The construction's colours as the scene's light shows them.
        const QColor slab = lit(DemoProject::slabColor, up);
        const QColor patch = lit(skin->navSurface, up);
        const QColor glass = lit(DemoProject::glassColor, south);
        QString report;

        // The start: the guest's root, the building with both floors drawn.
        QTRY_VERIFY_WITH_TIMEOUT(scene->currentLocationId() == DemoProject::buildingId && !scene->animated(), 30000);
        QCOMPARE(m_view->rootUI()->currentLocId(), DemoProject::buildingId);
        QCOMPARE(scene->models().size(), size_t(2));
        for (const auto &model : scene->models())
            QVERIFY2(model->visibility() > 0 && !model->surfaces().empty(), qPrintable(QString::number(model->id())));

        // The vignette would shade the probes: its clear circle is widened.
        const QVector3D vignette = scene->vigettingRange();
        const bool animated = m_options->mnemoAnimated();
        scene->setVigettingRange(QVector3D(3, 1, 0));
        m_options->setMnemoAnimated(false);
        auto restore = qScopeGuard([&] {
            scene->setVigettingRange(vignette);
            m_options->setMnemoAnimated(animated);
        });
        // The south front of the upper floor, stacked over the lower one.
        const QPointF front(upper.outline.center().x() - 300, upper.outline.top());
        QVERIFY(wallThrough(upper.location, front));
        QTRY_VERIFY2(shows(upper.model, QVector3D(front) + QVector3D(0, -wallThickness / 2, 150), lit(wallColor, south),
                           &report),
                     qPrintable(report));

        // Floor 1: opaque walls, the floor's own patch over the slab, and the
        // glass between the Blue room and the open space over that patch.
        showLocation(lower.location);
        if (QTest::currentTestFailed())
            return;
        const QPointF lobbyWall(lobby->rect.left() + 300, lobby->rect.bottom());
        QVERIFY(wallThrough(lower.location, lobbyWall) && !wallThrough(lower.location, lobbyWall)->glass);
        QTRY_VERIFY2(shows(lower.model, QVector3D(lobbyWall) + QVector3D(0, -wallThickness / 2, 150),
                           lit(wallColor, south), &report),
                     qPrintable(report));
        // North of the door, clear of the boxes hung on that wall.
        const QPointF officeWall(office->rect.left(), office->rect.top() + 560);
        QVERIFY(wallThrough(lower.location, officeWall) && !wallThrough(lower.location, officeWall)->glass);
        QTRY_VERIFY2(shows(lower.model, QVector3D(officeWall) + QVector3D(wallThickness / 2, 0, 150), lit(wallColor, east),
                           &report),
                     qPrintable(report));
        const QVector3D openFloor(float(open->rect.left()) + 1300, float(open->rect.top()) + 330, 0);
        QTRY_VERIFY2(shows(lower.model, openFloor, patch, &report), qPrintable(report));
        const QPointF glassWall(blue->rect.left() + 400, blue->rect.bottom());
        const DemoProject::Wall *pane = wallThrough(lower.location, glassWall);
        QVERIFY(pane && pane->glass);
        const QVector3D glassFace = QVector3D(glassWall) + QVector3D(0, -DemoProject::glassThickness / 2, 150);
        QVERIFY(open->rect.contains(floorBehind(lower.model, glassFace)));
        QTRY_VERIFY2(shows(lower.model, glassFace, over(glass, patch), &report), qPrintable(report));

        // The Blue room: only its own patch shows, the open space's floor is
        // bare, seen through the door in the glass and through the glass.
        showLocation(blue->location);
        if (QTest::currentTestFailed())
            return;
        const QVector3D blueFloor(float(blue->rect.left()) + 100, float(blue->rect.top()) + 450, 0);
        QTRY_VERIFY2(shows(lower.model, blueFloor, patch, &report), qPrintable(report));
        const QPair<double, double> door = pane->doors.first();
        const QVector3D doorway = QVector3D(pane->line.pointAt((door.first + door.second) / 2 / pane->line.length()))
                                  + QVector3D(0, 0, 100);
        QVERIFY(open->rect.contains(floorBehind(lower.model, doorway)));
        QTRY_VERIFY2(shows(lower.model, doorway, slab, &report), qPrintable(report));
        QVERIFY(open->rect.contains(floorBehind(lower.model, glassFace)));
        QTRY_VERIFY2(shows(lower.model, glassFace, over(glass, slab), &report), qPrintable(report));
    }

    // The shell's buttons and the building's controls click: a header link
    // and a tap on a lamp are heard on the sound server's sink.
    void demoClicks()
    {
        QVERIFY2(property("currentProject").value<QObject *>(), "the demo is not loaded");
        if (!TestSupport::PrivatePulse::installed())
            QSKIP("pulseaudio is not installed");
        TestSupport::SinkMonitor monitor;
        QVERIFY(monitor.start());
        QQuickItem *labels = m_shell->item("labelsButton");
        QTRY_VERIFY(labels && labels->isVisible());
        const bool shown = m_options->showLabels();
        monitor.mark();
        click(labels);
        QTRY_COMPARE(m_options->showLabels(), !shown);
        QVERIFY2(monitor.soundAfterMark(10000) >= 0, "the header link is silent");
        click(labels);
        QTRY_COMPARE(m_options->showLabels(), shown);

        // The lobby's RGB strip, tapped on its marker.
        const DemoProject::Floor &lower = DemoProject::floors().at(0);
        showLocation(504);
        const auto strip = std::find_if(DemoProject::devices().cbegin(), DemoProject::devices().cend(),
                                        [](const DemoProject::Device &device) { return device.id == 211; });
        QVERIFY(strip != DemoProject::devices().cend());
        const QImage image = m_view->window->grabWindow();
        const QPoint at = pixelOf(image, sceneModel(lower.model),
                                  QVector3D(float(strip->x), float(strip->y), float(DemoProject::lampMarkerTop)));
        QVERIFY(!at.isNull());
        QTest::qWait(500);
        monitor.mark();
        QTest::mouseClick(m_view->window, Qt::LeftButton, Qt::NoModifier, (QPointF(at) / image.devicePixelRatio()).toPoint());
        QVERIFY2(monitor.soundAfterMark(10000) >= 0, "the tap on the lamp is silent");
    }

    // Releasing the project unpublishes it.
    void demoProjectReleased()
    {
        QVERIFY2(property("currentProject").value<QObject *>(), "the demo is not loaded");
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
        QTimer user;
        QVERIFY(loadDemo(user));
        user.stop();
        m_options->setLightFilter(System::LightFilter::Brightness);
        // The open space: its lighting subginery and three of its lamps.
        m_view->rootUI()->setCurrentLocId(Demo::openSpace);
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
            // "invalid" until the lamp reports, then on or off (a switching
            // lamp, or one that is off) or its level.
            QVERIFY2(line == "invalid" || line == "Off" || line == "On" || line.endsWith('%'), qPrintable(line));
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
        // The header on narrower windows: its three groups stay apart and
        // inside it; the title is cut short before the version goes.
        QQuickItem *header = findItem(m_view->window->contentItem(), "header");
        QVERIFY(header);
        const auto sceneRect = [header](const char *name) {
            QQuickItem *item = findItem(header, name);
            return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
        };
        const QSize size = m_view->window->size();
        for (const int width : {1920, 1280, 1024}) {
            m_view->window->resize(width, size.height());
            QTRY_COMPARE(header->width(), qreal(width));
            const QRectF left = sceneRect("headerLeft"), middle = sceneRect("labelsControls"),
                         right = sceneRect("headerRight");
            QVERIFY(!left.isEmpty() && !middle.isEmpty() && !right.isEmpty());
            QVERIFY2(left.right() < middle.left() && middle.right() < right.left(),
                     qPrintable(QStringLiteral("%1: %2-%3 %4-%5 %6-%7")
                                    .arg(width).arg(left.left()).arg(left.right()).arg(middle.left())
                                    .arg(middle.right()).arg(right.left()).arg(right.right())));
            QVERIFY(right.right() <= width);
            const bool cut = findItem(header, "titleText")->property("truncated").toBool();
            if (width == 1920)
                QVERIFY(!cut);
            else if (width == 1024)
                QVERIFY(cut);
        }
        m_view->window->resize(size);

        m_options->setLightFilter(System::LightFilter::Brightness);
        lighting->changeState(SubgineryState::EXPANDED);
        QVERIFY(lampLabels().isEmpty());
        m_options->setShowLabels(false);

        // In the room at 1366x768 the version stays, right of the right row
        // and inside the header. Its text is pinned: the build's branch is
        // part of it.
        {
            QQmlContext *context = m_view->rootContext();
            const QVariant version = context->contextProperty("ferloVersion");
            context->setContextProperty("ferloVersion", QStringLiteral("pavik-4.21.0.5656-main-linux"));
            auto restore = qScopeGuard([&] {
                context->setContextProperty("ferloVersion", version);
                m_view->window->resize(size);
            });
            m_view->window->resize(1366, 768);
            QTRY_COMPARE(header->width(), 1366.0);
            QVERIFY(findItem(header, "backButton")->isVisible());
            const auto versionShown = [&] {
                QQuickItem *text = findItem(header, "versionText");
                return text && text->isVisible() && !text->property("text").toString().isEmpty();
            };
            QTRY_VERIFY(versionShown());
            const QRectF left = sceneRect("headerLeft"), middle = sceneRect("labelsControls"),
                         right = sceneRect("headerRight"), shown = sceneRect("versionText");
            QVERIFY2(left.right() < middle.left() && middle.right() < right.left() && right.right() < shown.left()
                         && shown.right() <= 1366,
                     qPrintable(QStringLiteral("%1-%2 %3-%4 %5-%6 %7-%8")
                                    .arg(left.left()).arg(left.right()).arg(middle.left()).arg(middle.right())
                                    .arg(right.left()).arg(right.right()).arg(shown.left()).arg(shown.right())));
            QVERIFY(!findItem(header, "locationName")->property("truncated").toBool());
        }

        m_view->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->rootUI()->project(), 30000);
    }

    // The demo's smoke detector tripped as the demo-mode control does: its
    // couple answers, the events bar shows the message with its sound, and
    // accepting the row stops the sound and leaves the row. The window is
    // kept beside the test (events_smoke_alarm.png).
    void demoSmokeAlarm()
    {
        QTimer user;
        QVERIFY(loadDemo(user));
        user.stop();
        QTRY_VERIFY_WITH_TIMEOUT(openBars("loadingModalBar").isEmpty(), 10000);
        int smokeId = 0;
        for (const DemoProject::Device &device : DemoProject::devices())
            if (device.type == Bam::EngineryType::FireSensor)
                smokeId = device.id;
        auto *smoke = dynamic_cast<Logic::Entities::IAlertObjectWDemo *>(
            m_view->session()->entities()->findEnginery(smokeId));
        QVERIFY(smoke);
        AlertController *events = m_view->eventsAlerts();
        auto *bar = qobject_cast<QQuickItem *>(events->bar());
        QVERIFY(bar);
        m_audio.plays.clear();
        m_audio.stops.clear();

        smoke->demoAlarm(true);
        QTRY_COMPARE_WITH_TIMEOUT(funits(bar), QStringList{"FireSensor_Triggered"}, 10000);
        const QJSValue row = bar->property("rows").value<QJSValue>().property(0);
        QCOMPARE(row.property("key").toString(), QString("barEventsFireSensor"));
        QVERIFY(row.property("isAlarmed").toBool());
        QCOMPARE(m_audio.only(m_audio.plays, "FireSensor_Triggered").size(), 1);
        QTRY_VERIFY(bar->isVisible());
        QQuickItem *accept = findItem(bar, "acceptButton");
        QVERIFY(accept && accept->isVisible());
        const QImage shot = m_view->window->grabWindow();
        QVERIFY(shot.save(QDir(QStringLiteral(QT_TESTCASE_BUILDDIR)).filePath("events_smoke_alarm.png")));

        click(accept);
        QTRY_COMPARE(m_audio.only(m_audio.stops, "FireSensor_Triggered").size(), 1);
        QVERIFY(events->soundingAlarms().isEmpty());
        QCOMPARE(funits(bar), QStringList{"FireSensor_Triggered"});

        events->clear();
        m_view->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->rootUI()->project(), 30000);
    }

    // The journal and the alarms map from the header over the running demo.
    // With the default settings the demo's journal has rows under each kind
    // (the indicators' metrics and alarms, the commands on them and on the
    // editor's forms), and the alarms map shows the raised alarm, which the
    // operator accepts. Then, with every record a row, a lamp switched on
    // shows in the journal, stays under "Commands" and is exported; the
    // alarms map opens with its columns and status boxes. The bars are kept
    // beside the test as journal_default.png, journal_page.png and
    // alarms_map.png.
    void demoJournalPage()
    {
        QTimer user;
        QVERIFY(loadDemo(user));
        user.stop();
        QTRY_VERIFY_WITH_TIMEOUT(openBars("loadingModalBar").isEmpty(), 10000);
        Logic::LKiroUISession *session = m_view->session();

        // As a new user sees them: a full HD window, where the grids' cells
        // show their texts whole.
        const QSize windowSize = m_view->window->size();
        m_view->window->resize(1920, 1080);
        QTRY_COMPARE(m_view->window->contentItem()->width(), 1920.0);

        // The alarms map under its default filter: the raised alarm, accepted.
        click(m_shell->item("alarmsMapButton"));
        QTRY_VERIFY(!openBars("alarmsMapTopBar").isEmpty());
        ModalBar *alarms = openBars("alarmsMapTopBar").first();
        QTRY_COMPARE(alarms->property("visible").toBool(), true);
        auto *alarmsProxy = qobject_cast<AlarmsMapGridSFModel *>(alarms->property("proxy").value<QObject *>());
        QVERIFY(alarmsProxy);
        QTRY_VERIFY_WITH_TIMEOUT(alarmsProxy->rowCount() > 0, 30000);
        QCOMPARE(alarmsProxy->status(0), int(Logic::Entities::AlarmsMapStatus::Alarmed));
        QTRY_VERIFY(findItem(alarms, "acceptButton") && findItem(alarms, "acceptButton")->isVisible());
        {
            // The button stays within its cell (the loader's parent).
            QQuickItem *accept = findItem(alarms, "acceptButton");
            QQuickItem *cell = accept->parentItem() ? accept->parentItem()->parentItem() : nullptr;
            QVERIFY(cell);
            const QRectF inCell = accept->mapRectToItem(cell, QRectF(0, 0, accept->width(), accept->height()));
            QVERIFY2(inCell.left() >= 0 && inCell.right() <= cell->width(),
                     qPrintable(QStringLiteral("%1..%2 in a cell %3 wide").arg(inCell.left()).arg(inCell.right()).arg(cell->width())));
            QVERIFY(!accept->childItems().value(0)->property("truncated").toBool());
            // The button stands for the cell's text, which it would cover.
            QVERIFY(!cell->childItems().value(0)->isVisible());
        }
        QVERIFY(m_shell->saveScreenshot("alarms_map.png"));
        click(findItem(alarms, "acceptButton"));
        QTRY_COMPARE_WITH_TIMEOUT(alarmsProxy->status(0), int(Logic::Entities::AlarmsMapStatus::Accepted), 10000);
        QCOMPARE(alarmsProxy->rowCount(), 1);
        alarms->close();
        QTRY_VERIFY(openBars("alarmsMapTopBar").isEmpty());

        QQuickItem *journalButton = m_shell->item("journalButton");
        QTRY_VERIFY(journalButton && journalButton->isVisible());
        click(journalButton);
        QTRY_VERIFY(!openBars("historyTopBar").isEmpty());
        ModalBar *bar = openBars("historyTopBar").first();
        QTRY_COMPARE(bar->property("visible").toBool(), true);
        QVERIFY(!bar->lockAwayProcessor());
        auto *proxy = qobject_cast<HistoryGridSFModel *>(findItem(bar, "historyPage")->property("proxy").value<QObject *>());
        QVERIFY(proxy);
        const QVector<QPair<QString, int>> kinds{{"journalCommands", HistoryGridSFModel::COMMANDS},
                                                 {"journalEvents", HistoryGridSFModel::EVENTS},
                                                 {"journalAlarms", HistoryGridSFModel::ALARMS},
                                                 {"journalAll", HistoryGridSFModel::ALL}};
        for (const auto &kind : kinds) {
            click(findItem(bar, "kind_" + kind.first));
            QTRY_COMPARE(proxy->filterEventType(), kind.second);
            QTRY_VERIFY2_WITH_TIMEOUT(proxy->rowCount() > 0, qPrintable(kind.first), 30000);
        }
        QVERIFY(m_shell->saveScreenshot("journal_default.png"));
        {
            int rows = 0;
            const QStringList cut = journalCut(bar, &rows);
            QVERIFY(rows > 0);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(", ")));
        }

        // Every record a row from here on, as with "Logging/IgnoreLoggable".
        HistoryRowContext::setProvider([session] {
            HistoryRowContext context;
            context.root = session->root();
            context.index = session->index();
            context.ignoreLoggable = true;
            return context;
        });

        auto *lamp = session->entities()->findEnginery(Demo::ceilingLight);
        auto *light = dynamic_cast<Logic::Entities::ILightingObject *>(lamp);
        QVERIFY(light);
        QTRY_VERIFY_WITH_TIMEOUT(lamp->isValid(), 30000);
        const int record = session->index()->engineryIndex(Demo::ceilingLight);
        const QString name = session->root()->engineries.at(record)->displayName();
        const auto shown = [&] {
            for (int row = 0; row < proxy->rowCount(); ++row)
                if (proxy->index(row, 0).data(HistoryGrid::EntityNameRole).toString() == name)
                    return true;
            return false;
        };
        if (light->isOn()) {
            light->turnOff(true);
            QTRY_VERIFY_WITH_TIMEOUT(!light->isOn(), 30000);
        }
        light->turnOn(true);
        QTRY_VERIFY_WITH_TIMEOUT(light->isOn(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown(), 30000);
        // Newest first: the lamp's row leads the table.
        QCOMPARE(proxy->index(0, 0).data(HistoryGrid::EntityNameRole).toString(), name);
        QVERIFY(proxy->index(0, 0).data(HistoryGrid::EventTypeRole).toInt() < 0);

        click(findItem(bar, "kind_journalCommands"));
        QTRY_COMPARE(proxy->filterEventType(), int(HistoryGridSFModel::COMMANDS));
        QVERIFY(shown());
        click(findItem(bar, "kind_journalEvents"));
        QTRY_COMPARE(proxy->filterEventType(), int(HistoryGridSFModel::EVENTS));
        QVERIFY(!shown());
        click(findItem(bar, "kind_journalCommands"));
        QTRY_VERIFY(shown());
        // The table's texts: the time in the journal's format, the kind's text.
        QQuickItem *table = findItem(bar, "historyTable");
        QVERIFY(table);
        QJSEngine *engine = qmlEngine(table);
        QJSValue cellText = table->property("cellText").value<QJSValue>();
        const QDateTime stamp(QDate(2025, 3, 3), QTime(14, 5, 9, 7));
        QCOMPARE(cellText.call({0, 2, engine->toScriptValue(stamp)}).toString(), QStringLiteral("03.03.2025:14:05:09.007"));
        // The record type in the interface's language; the export keeps the fixed text.
        for (const auto &type : QVector<QPair<int, QString>>{
                 {-2, "Command"}, {-1, "Command"}, {1, "Event"}, {2, "Alarm"}, {0, "Unknown"}})
            QCOMPARE(cellText.call({0, 1, type.first}).toString(), type.second);
        QVERIFY(m_shell->saveScreenshot("journal_page.png"));

        QTemporaryDir folder;
        const QString file = folder.filePath("journal");
        CSVExporter::setChooser([file](CSVExporter *exporter) { exporter->saveToFile(file); });
        click(findItem(bar, "exportButton"));
        QTRY_VERIFY(QFile::exists(file + ".csv"));
        CSVExporter::setChooser(nullptr);
        QFile written(file + ".csv");
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QString text = QTextCodec::codecForName("Windows-1251")->toUnicode(written.readAll());
        QVERIFY2(text.contains(QStringLiteral("\"%1\"").arg(name)), qPrintable(text.left(400)));
        QVERIFY(text.section('\n', 1, 1).contains(QStringLiteral("Команда")));
        QTRY_VERIFY(!findItem(bar, "exportMessage")->property("text").toString().isEmpty());
        {
            // The note, the filter row's label and the chosen kind's
            // caption on the accent read on their ground as the window
            // shows them, here and in the program's own skin, whose
            // workspace is light.
            QQuickItem *page = findItem(bar, "historyPage");
            page->setProperty("selSubgineryTypes", QVariantList{int(Bam::SubgineryType::Lighting)});
            QMetaObject::invokeMethod(page, "applyLists");
            QQuickItem *workspace = findItem(bar, "workspace");
            auto restore = qScopeGuard([this, page] {
                page->setProperty("selSubgineryTypes", QVariantList{});
                QMetaObject::invokeMethod(page, "applyLists");
                m_options->setSkin("Default");
            });
            QQuickItem *label = findItem(bar, "filterRowLabel");
            QVERIFY(label);
            QTRY_VERIFY(label->isVisible());
            for (const char *skin : {"Default", "Pavik"}) {
                m_options->setSkin(skin);
                QTRY_COMPARE(workspace->property("color").value<QColor>(),
                             currentSkin()->commonBar.centerModalBarWorkspace);
                // The grab lays the page out first: the places are read after it.
                const QImage shot = m_view->window->grabWindow();
                QQuickItem *chosenKind = findItem(bar, "kind_journalCommands");
                QVERIFY(chosenKind->property("accent").toBool());
                for (QQuickItem *text : {findItem(bar, "exportMessage"), label, chosenKind->childItems().value(0)}) {
                    const QRect area = text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect();
                    const TestSupport::Ink ink = TestSupport::inkOn(shot, area);
                    QVERIFY2(ink.ratio >= 4.5, qPrintable(QStringLiteral("%1, %2: %3 on %4: %5:1")
                                                              .arg(skin, text->objectName(), ink.ink.name(), ink.ground.name())
                                                              .arg(ink.ratio, 0, 'f', 2)));
                }
            }
        }
        {
            // The filter bar offers the project's locations by name; one
            // chosen and applied filters the journal by it, until its
            // button in the filter row drops it. A choice not applied is
            // dropped with the bar, and the row does not show it.
            click(findItem(bar, "filterButton"));
            QQuickItem *locations = findItem(bar, "locationsList");
            QVERIFY(locations);
            QTRY_VERIFY(locations->isVisible());
            QQuickItem *choices = findItem(locations, "choices");
            QVERIFY(choices);
            const Logic::Entities::Project *project = m_view->rootUI()->project();
            const int count = project->locations().size();
            QVERIFY(count > 1);
            QTRY_COMPARE(choices->property("count").toInt(), count);
            QQuickItem *first = nullptr;
            QTRY_VERIFY((first = findItem(choices, "choice0")));
            const int id = project->locations().firstKey();
            QCOMPARE(first->property("text").toString(), project->locationName(id));
            click(first);
            click(findItem(bar, "applyButton"));
            QTRY_COMPARE(proxy->filterLocations(), QSet<qint32>{id});
            QQuickItem *drop = nullptr;
            QTRY_VERIFY((drop = findItem(bar, "dropLocation0")));
            QTRY_VERIFY(drop->x() > findItem(bar, "resetAllButton")->x());
            click(drop);
            QTRY_VERIFY(proxy->filterLocations().isEmpty());
            QTRY_VERIFY(!findItem(bar, "filterRow")->isVisible());

            click(findItem(bar, "filterButton"));
            QTRY_VERIFY(locations->isVisible());
            click(findItem(choices, "choice0"));
            QTRY_VERIFY(findItem(choices, "choice0")->property("chosen").toBool());
            click(findItem(bar, "filterButton"));
            QTRY_VERIFY(!locations->isVisible());
            QTest::qWait(100);
            QVERIFY(!findItem(bar, "filterRow")->isVisible());
            QVERIFY(proxy->filterLocations().isEmpty());
            click(findItem(bar, "filterButton"));
            QTRY_VERIFY(locations->isVisible());
            QVERIFY(!findItem(choices, "choice0")->property("chosen").toBool());
            click(findItem(bar, "filterButton"));
        }
        {
            // "Open in a window": the bar gives way to a window of its own
            // that stays, with the journal's rows, until it is closed.
            click(findItem(bar, "maximiseButton"));
            QTRY_VERIFY(openBars("historyTopBar").isEmpty());
            QTRY_VERIFY(journalWindow());
            QPointer<QQuickWindow> window = journalWindow();
            QTRY_VERIFY(window->isVisible());
            QTest::qWait(500);
            QVERIFY2(window && window->isVisible(), "the journal's window closed by itself");
            QQuickItem *page = findItem(window->contentItem(), "historyPage");
            QVERIFY(page);
            auto *shown = qobject_cast<HistoryGridSFModel *>(page->property("proxy").value<QObject *>());
            QVERIFY(shown);
            QTRY_VERIFY_WITH_TIMEOUT(shown->rowCount() > 0, 30000);
            QVERIFY2(!window->title().isEmpty() && window->title() != "journalTitle", qPrintable(window->title()));
            window->close();
            QTRY_VERIFY(!window);
        }

        click(m_shell->item("alarmsMapButton"));
        QTRY_VERIFY(!openBars("alarmsMapTopBar").isEmpty());
        ModalBar *map = openBars("alarmsMapTopBar").first();
        QTRY_COMPARE(map->property("visible").toBool(), true);
        QQuickItem *header = findItem(map, "gridHeader");
        QVERIFY(header);
        QTRY_COMPARE(header->childItems().size(), 11); // ten titles and their repeater
        for (int status = 0; status < 6; ++status)
            QVERIFY(findItem(map, QStringLiteral("statusBox%1").arg(status)));
        QCOMPARE(findItem(map, "statusBox0")->property("checked").toBool(), true);
        QCOMPARE(findItem(map, "statusBox5")->property("checked").toBool(), false);
        click(findItem(map, "statusBox5"));
        QTRY_COMPARE(findItem(map, "statusBox5")->property("checked").toBool(), true);
        map->close();
        QTRY_VERIFY(openBars("alarmsMapTopBar").isEmpty());

        HistoryRowContext::setProvider(nullptr);
        // Opened on the common smaller screens, the journal shows them whole
        // too; kept beside the test as journal_1366x768.png.
        for (const QSize &screen : {QSize(1366, 768), QSize(1280, 1024)}) {
            m_view->window->resize(screen);
            QTRY_COMPARE(m_view->window->contentItem()->width(), qreal(screen.width()));
            click(m_shell->item("journalButton"));
            QTRY_VERIFY(!openBars("historyTopBar").isEmpty());
            ModalBar *journal = openBars("historyTopBar").first();
            QVERIFY(TestSupport::waitOpened(journal));
            const auto rowsShown = [journal] {
                int rows = 0;
                journalCut(journal, &rows);
                return rows;
            };
            QTRY_VERIFY(rowsShown() > 0);
            int rows = 0;
            const QStringList cut = journalCut(journal, &rows);
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1x%2: %3").arg(screen.width()).arg(screen.height())
                                                   .arg(cut.join(", "))));
            if (screen.width() == 1366)
                QVERIFY(m_shell->saveScreenshot("journal_1366x768.png"));
            journal->close();
            QTRY_VERIFY(openBars("historyTopBar").isEmpty());
        }
        m_view->window->resize(windowSize);
        m_view->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->rootUI()->project(), 30000);
    }

    // The journal's own window fits the free part of the screen (run apart
    // on a 1366 x 768 display too), and goes with its project: a load of
    // another one hides it before the next login and deletes it soon after,
    // with no critical line.
    void journalWindowGoesWithItsProject()
    {
        QTimer user;
        QVERIFY(loadDemo(user));
        QTRY_VERIFY_WITH_TIMEOUT(openBars("loadingModalBar").isEmpty(), 10000);
        QPointer<QQuickWindow> window = openJournalWindow();
        QVERIFY(window);
        const QRect free = window->screen()->availableGeometry();
        const QRect place = window->frameGeometry();
        QVERIFY2(free.contains(place), qPrintable(QStringLiteral("%1x%2 at %3,%4 on a free %5x%6")
                                                      .arg(place.width()).arg(place.height()).arg(place.x())
                                                      .arg(place.y()).arg(free.width()).arg(free.height())));
        QQuickItem *page = findItem(window->contentItem(), "historyPage");
        QVERIFY(page);
        auto *shown = qobject_cast<HistoryGridSFModel *>(page->property("proxy").value<QObject *>());
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(shown->rowCount() > 0, 30000);

        bool projectAtHide = true;
        QObject watch;
        connect(window, &QWindow::visibleChanged, &watch, [&](bool visible) {
            if (!visible)
                projectAtHide = m_view->rootUI()->project();
        });
        TestSupport::MessageCapture capture;
        // What Preferences, Demo, Load does; the user logs in again.
        QmlGlobal::instance()->setProjectEmbedded("://Project1");
        QTRY_VERIFY_WITH_TIMEOUT(!window || !window->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->rootUI()->project(), 120000);
        QTRY_VERIFY_WITH_TIMEOUT(openBars("loadingModalBar").isEmpty(), 10000);
        QVERIFY2(!projectAtHide, "the window stayed shown until the next project was active");
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        const QStringList critical = capture.texts(QtCriticalMsg);
        QVERIFY2(critical.isEmpty(), qPrintable(critical.join(" | ")));

        m_view->session()->releaseProject();
        QTRY_VERIFY_WITH_TIMEOUT(!m_view->rootUI()->project(), 30000);
    }

    // The change of project may start inside the journal's window: here
    // the page's filter button, clicked by the user, ends the project from
    // the handler of the page's own change (the program's pages change the
    // source by a queued call; this one does it at once). The window hides
    // while that code still runs, lives until it has returned, and then goes.
    void journalWindowStartsTheChange()
    {
        QTimer user;
        QVERIFY(loadDemo(user));
        QTRY_VERIFY_WITH_TIMEOUT(openBars("loadingModalBar").isEmpty(), 10000);
        QPointer<QQuickWindow> window = openJournalWindow();
        QVERIFY(window);
        QQuickItem *page = findItem(window->contentItem(), "historyPage");
        QVERIFY(page);
        JournalWindowRelease release(m_view->session());
        QVERIFY(QQmlProperty(page, "filterOpen").connectNotifySignal(&release, SLOT(release())));

        bool hiddenInItsCode = false;
        QObject watch;
        connect(window, &QWindow::visibleChanged, &watch, [&](bool visible) {
            hiddenInItsCode = hiddenInItsCode || (!visible && release.running);
        });
        TestSupport::MessageCapture capture;
        QQuickItem *filterButton = findItem(page, "filterButton");
        QVERIFY(filterButton);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          filterButton->mapToScene(QPointF(filterButton->width() / 2, filterButton->height() / 2)).toPoint());
        QVERIFY2(hiddenInItsCode, "the window was not hidden while its code ended the project");
        QVERIFY(!m_view->rootUI()->project());
        QTRY_VERIFY_WITH_TIMEOUT(!window, 10000);
        const QStringList critical = capture.texts(QtCriticalMsg);
        QVERIFY2(critical.isEmpty(), qPrintable(critical.join(" | ")));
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

#include "support/testmain.h"
PAVIK_TEST_MAIN(TestShellControllers)
#include "tst_shellcontrollers.moc"
