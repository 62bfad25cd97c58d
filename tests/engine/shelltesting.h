#pragma once

// The main window exactly as the program builds it (FerloShell: the same
// context properties, main file, window placement and first load), over
// settings of the test's own. Construct it with a TempEnvironment in place:
// the settings files go to its HOME. Header-only; tests using it link
// pavik_startup.

#include "app/logcontainer.h"
#include "engine/charts/chartview.h"
#include "engine/mnemo/mnemo.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "main/ferloshell.h"
#include "system/coreoptions.h"
#include "system/credentialstore.h"
#include "system/sessionsettings.h"
#include "system/viewoptions.h"
#include "synchronizer/qzlxservice.h"
#include "synchronizer/zlxclient.h"

#include "logic/entities/hurrieddrives.h"

#include "support/privatepulse.h"
#include "support/timedwaits.h"
#include "support/windowprobes.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJSValue>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Window tests share small machines with the build and other tests: a step
// of the interface may take far longer than QTest's five seconds before it
// counts as failed. Waits end as soon as the condition holds, and a failing
// one after 30 s of real time (support/timedwaits.h).
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 30000)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 30000)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 30000)

namespace TestSupport {

// The chart assistants a chart bar shows ("chartDSOwners"), whichever form
// QML keeps them in.
inline std::vector<Quor::Ferlo::Logic::Entities::ChartAssistant *> chartOwners(const QObject *bar)
{
    using Quor::Ferlo::Logic::Entities::ChartAssistant;
    QVariant owners = bar ? bar->property("chartDSOwners") : QVariant();
    if (owners.canConvert<std::vector<ChartAssistant *>>() && owners.userType() != qMetaTypeId<QJSValue>()
        && owners.userType() != QMetaType::QVariantList)
        return owners.value<std::vector<ChartAssistant *>>();
    if (owners.userType() == qMetaTypeId<QJSValue>())
        owners = owners.value<QJSValue>().toVariant();
    std::vector<ChartAssistant *> found;
    const QVariantList list = owners.toList();
    for (const QVariant &each : list)
        found.push_back(qobject_cast<ChartAssistant *>(each.value<QObject *>()));
    return found;
}

// The chart of page i of a chart bar.
inline Quor::Ferlo::Engine::Charts::Chart *pageChart(QQuickItem *bar, int i)
{
    QQuickItem *page = findItem(bar, QStringLiteral("graphPage_%1").arg(i));
    return page ? qobject_cast<Quor::Ferlo::Engine::Charts::Chart *>(findItem(page, QStringLiteral("chart")))
                : nullptr;
}

// The points of a chart's graphs older than before: history, not the live point.
inline int pointsBefore(const Quor::Ferlo::Engine::Charts::ChartView *chart, const QDateTime &before)
{
    int n = 0;
    for (const Quor::Ferlo::Engine::Charts::Graph *graph : chart->graphs()) {
        for (const Quor::Ferlo::Engine::Charts::GraphPoint &point : graph->points())
            n += point.valid && point.dt < before ? 1 : 0;
    }
    return n;
}

// The pixels of colour (within tolerance per channel) inside item on image.
inline int colourPixels(const QImage &image, const QQuickItem *item, const QColor &colour, int tolerance = 40)
{
    return colourPixels(image, sceneRect(item), colour, tolerance);
}

class ShellWindow
{
public:
    using Configure = std::function<void(Quor::Ferlo::System::CoreOptions &)>;

    // Who answers the loads: the demo's guest (first login, empty password;
    // with Confirmed also every message of a load), its operator (second
    // login, whose area is the first floor), or nobody.
    enum class User { Guest, Operator, Nobody };

    // configure runs on the settings before the window exists. The window
    // starts loading the configured source once it exists (the embedded
    // demo unless configure names another; setProjectType("") loads none),
    // and a load waits for its user in local event loops wherever the test
    // is: the user answers from a timer, from the start.
    explicit ShellWindow(const Configure &configure = {}, User user = User::Guest,
                         LoadMessages messages = LoadMessages::Confirmed)
        : options(QSharedPointer<Quor::Ferlo::System::MemoryCredentialStore>::create())
    {
        // The interface's sounds (taps, the looping alarm) go to a sink of
        // the test's own, as they would to a desktop's server. Without
        // pulseaudio they find none (the test start-up points them at no
        // server) and say so once each.
        m_pulse.start();
        if (configure)
            configure(options);
        shell = std::make_unique<Quor::Ferlo::FerloShell>(&options, &viewOptions, &sessionSettings, nullptr,
                                                          Quor::Ferlo::LogContainer::instance());
        if (user != User::Nobody) {
            const int login = user == User::Operator ? 1 : 0;
            const QString password = user == User::Operator ? QStringLiteral("demo2016") : QString();
            QObject::connect(&m_user, &QTimer::timeout, [this, messages, login, password] {
                answerDemoLoad(container(), messages, login, password);
            });
            m_user.start(50);
        }
    }
    ~ShellWindow() { shell.reset(); }
    ShellWindow(const ShellWindow &) = delete;
    ShellWindow &operator=(const ShellWindow &) = delete;

    Quor::Ferlo::Engine::QuorView *view() const { return shell->view(); }
    QQuickWindow *window() const { return shell->window(); }
    Quor::Ferlo::Logic::LKiroUISession *session() const { return view()->session(); }
    Quor::Ferlo::Engine::RootUIControl *root() const { return view()->rootUI(); }
    Quor::Ferlo::Engine::Mnemo *scene() const
    {
        return view()->rootContext()->contextProperty("mnemo").value<Quor::Ferlo::Engine::Mnemo *>();
    }
    QQuickItem *container() const
    {
        return view()->rootContext()->contextProperty("dynBarsContainer").value<QQuickItem *>();
    }
    QQuickItem *item(const QString &name) const
    {
        return window() ? findItem(window()->contentItem(), name) : nullptr;
    }

    // Waits until a project is shown and no loading bar is left; false on time-out.
    bool waitForProject(int timeoutMs = 120000)
    {
        return QTest::qWaitFor(
            [this] {
                return root() && root()->project() && openBars(container(), "loadingModalBar").isEmpty();
            },
            timeoutMs);
    }

    // A mouse click in the middle of an item, where the next frame draws it:
    // an item just made is placed by its positioner only when a frame lays
    // it out, and before that sits where the click would miss it.
    void click(QQuickItem *item) const
    {
        if (!item)
            return;
        laidOut();
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    // Waits for a frame of the shown window, which first lays out every item
    // that changed; at once for a window not shown.
    void laidOut() const
    {
        QQuickWindow *shown = window();
        if (!shown || !shown->isExposed())
            return;
        QSignalSpy swapped(shown, &QQuickWindow::frameSwapped);
        shown->update();
        (void)swapped.wait(5000);
    }

    // The window as it shows now, kept beside the test binary under name.
    bool saveScreenshot(const QString &name) const
    {
        QTest::qWait(300);
        const QImage image = window()->grabWindow();
        return !image.isNull() && image.save(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    }

    // The demo device as the in-process gateway plays it; null when the
    // window is on another source.
    QObject *demoCouple(int devId) const
    {
        auto *client = dynamic_cast<Quor::Ferlo::Synchronizer::ZlxClient *>(session()->session().client().data());
        Quor::Ferlo::Synchronizer::QZlxService *service = client ? client->device() : nullptr;
        auto *gateway = service ? dynamic_cast<Quor::Ferlo::Logic::Entities::LbkEntities *>(service->entities().data())
                                : nullptr;
        return gateway ? gateway->enginery(devId).data() : nullptr;
    }
    // Every drive of a demo device hurried while the result lives, for a
    // wait on a travel whose pace no check looks at.
    std::unique_ptr<HurriedDrives> hurryDrives(int devId) const
    {
        QObject *couple = demoCouple(devId);
        return std::make_unique<HurriedDrives>(
            couple ? couple->findChildren<Quor::Ferlo::Logic::Entities::LoopbackEngine *>()
                   : QList<Quor::Ferlo::Logic::Entities::LoopbackEngine *>());
    }

    // The inspector control inside a bar (the item that selects by node data).
    static QObject *inspectorIn(QQuickItem *from)
    {
        if (!from)
            return nullptr;
        for (QQuickItem *child : from->childItems()) {
            if (child->metaObject()->indexOfMethod("selectByData(QString,int)") >= 0)
                return child;
            if (QObject *found = inspectorIn(child))
                return found;
        }
        return nullptr;
    }

    // The entity inspector's bar while it is open, and the page it shows.
    Quor::Ferlo::Engine::ModalBar *inspectorBar() const
    {
        return openBars(container(), "entityInspectorModalBar", ClosingBars::LeftOut).value(0);
    }
    QQuickItem *inspectorPage() const
    {
        Quor::Ferlo::Engine::ModalBar *bar = inspectorBar();
        return bar ? bar->property("page").value<QQuickItem *>() : nullptr;
    }
    // Opens the inspector on an entity (an enginery unless type names
    // another kind of node) as the logged-in configurator, waits for its page
    // (by object name) and picks the tab with the mouse, clicking again while
    // the bar still slides in. The page, or null on time-out.
    QQuickItem *openInspectorTab(int entityId, const QString &pageName, const QString &tab,
                                 const QString &type = QStringLiteral("enginery"))
    {
        if (auto *configurator = session()->bamCfg())
            configurator->setLogged(true);
        const bool enginery = type == QLatin1String("enginery");
        view()->openInspectorBar(enginery ? entityId : -1);
        if (!enginery) {
            QObject *inspector = nullptr;
            if (!QTest::qWaitFor([&] { return (inspector = inspectorIn(inspectorBar())) != nullptr; }, 30000))
                return nullptr;
            QMetaObject::invokeMethod(inspector, "selectByData", Q_ARG(QString, type), Q_ARG(int, entityId));
        }
        if (!QTest::qWaitFor([&] { return inspectorPage() && inspectorPage()->objectName() == pageName; }, 30000))
            return nullptr;
        return pickInspectorTab(tab) ? inspectorPage() : nullptr;
    }
    // Picks the tab captioned tab of the inspector's page with the mouse,
    // clicking again while the bar still slides in; false on time-out.
    bool pickInspectorTab(const QString &tab)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *found = nullptr;
                for (int index = 0; !found; ++index) {
                    QQuickItem *candidate = findItem(inspectorBar(), QStringLiteral("tab_%1").arg(index));
                    if (!candidate)
                        return false;
                    if (candidate->property("text").toString() == tab)
                        found = candidate;
                }
                click(found);
                QTest::qWait(100);
                return inspectorPage()->property("currentTab").toString() == tab;
            },
            30000);
    }

    Quor::Ferlo::System::CoreOptions options;
    Quor::Ferlo::System::ViewOptions viewOptions;
    Quor::Ferlo::System::SessionSettings sessionSettings;
    std::unique_ptr<Quor::Ferlo::FerloShell> shell;

private:
    PrivatePulse m_pulse;
    QTimer m_user;
};

// The main window over the embedded demo in the default skin and English
// (configure may set more), 1280 x 800, shown with its project loaded; false
// when a step does not come. shell holds the window either way.
inline bool startWindow(std::unique_ptr<ShellWindow> &shell, const ShellWindow::Configure &configure = {})
{
    shell = std::make_unique<ShellWindow>([configure](Quor::Ferlo::System::CoreOptions &options) {
        options.setSkin("Default");
        options.setLanguage("en");
        if (configure)
            configure(options);
    });
    if (!shell->window())
        return false;
    shell->window()->resize(1280, 800);
    return QTest::qWaitForWindowExposed(shell->window()) && shell->waitForProject();
}

// Lets the window's project go as the session does on closing, waits for it
// to be gone and closes the window; false when the project stayed.
inline bool closeWindow(std::unique_ptr<ShellWindow> &shell)
{
    if (!shell)
        return true;
    shell->view()->session()->releaseProject();
    const bool released = QTest::qWaitFor([&shell] { return !shell->root()->project(); }, 30000);
    shell.reset();
    return released;
}

} // namespace TestSupport
