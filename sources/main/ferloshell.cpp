/*
 * Builds the QML main window, feeds it the objects it reads and passes project links to its
 * session. The constructor registers types and fonts, makes the view, publishes the context
 * properties, connects the view's signals and loads the main file last, so its bindings find each
 * name at once. From then on the view drives the shell: startListen gives the session its project
 * source, stopListen takes the project away. A link that comes too early waits in m_pendingLink,
 * which holds a whole URL after openLink but a bare code once startListen has run.
 */
#include "main/ferloshell.h"

#include "app/logcontainer.h"
#include "app/valuetypes.h"
#include "engine/ffmpeg/videolibrary.h"
#include "engine/awayprocessor.h"
#include "engine/ferloui.h"
#include "engine/qmlglobal.h"
#include "engine/quorview.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/history/journalassistant.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"
#include "main/sharedglcontext.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"
#include "system/viewoptions.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickWindow>
#include <QUrlQuery>

#include <iterator>

// Resource initialisers live in the global namespace.
static void initClassicResources()
{
    Q_INIT_RESOURCE(classic);
}

namespace Quor::Ferlo {

namespace {

// Paired by position with the values list in the constructor: "netConnected" at index 4 gets the
// fifth value, false. A name added here needs its value at the same index there.
const char *const contextNames[] = {
    "Skin", "logic", "pApplication", "logContainer", "netConnected", "dynBarsContainer",
    "eventsFilterSelector", "mnemo", "rootUI", "isDemoSrc", "isMQTTSrc", "isNeskSrc",
    "engine", "ferloVersion", "ui", "currentProject", "Global", "ClientSettings",
    "viewSettings", "sessionSettings", "awayProcessor", "bamCfgManager", "alarmsBar", "isDebug",
};

// The shell's resources and fonts, once per process. Font files are optional
// resources; without them the system's default family stays.
void registerFonts()
{
    // The initialiser of a function-local static runs on the first call only, so a second shell in
    // the same process doesn't add the fonts again.
    static const bool done = [] {
        initClassicResources();
        QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/GothCentury.ttf"));
        // addApplicationFont answers -1 on failure; the family becomes the default only if its
        // file was really loaded.
        if (QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/Golos-UI_VF.ttf")) >= 0)
            QGuiApplication::setFont(QFont(QStringLiteral("Golos-UI")));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace

QStringList FerloShell::contextPropertyNames()
{
    QStringList names;
    for (const char *name : contextNames)
        names << QLatin1String(name);
    return names;
}

FerloShell::FerloShell(System::CoreOptions *options, System::ViewOptions *viewOptions,
                       System::SessionSettings *sessionSettings, QObject *application, LogContainer *logContainer)
    : m_application(application)
{
    registerValueTypes();
    Engine::FFmpeg::init();
    // Demo sources answer through the gateway-side model.
    Logic::Entities::LbkEntities::install();
    // The history entity's journal pages read through assistant storages.
    Logic::Entities::JournalAssistantStorage::install();
    // Before the main file loads, so that its items start with the right default font.
    registerFonts();

    m_view = new Engine::QuorView();
    m_view->setPlacementStore(viewOptions);
    Logic::LKiroUISession *session = m_view->session();
    QQmlContext *context = m_view->rootContext();
    // The empty slots hold a null QObject pointer, not an invalid variant, so QML reads null
    // there. The context takes no ownership of these objects.
    const QVariantList values = {
        QVariant::fromValue<QObject *>(Engine::currentSkin()),
        QVariant::fromValue<QObject *>(session),
        QVariant::fromValue<QObject *>(application),
        QVariant::fromValue<QObject *>(logContainer),
        false,
        QVariant::fromValue<QObject *>(nullptr),
        QVariant::fromValue<QObject *>(nullptr),
        QVariant::fromValue<QObject *>(nullptr),
        QVariant::fromValue<QObject *>(nullptr),
        true,
        false,
        false,
        QVariant::fromValue<QObject *>(m_view),
        QCoreApplication::applicationVersion(),
        QVariant::fromValue<QObject *>(m_view->ui()),
        QVariant::fromValue<QObject *>(nullptr),
        QVariant::fromValue<QObject *>(Engine::QmlGlobal::instance()),
        QVariant::fromValue<QObject *>(options),
        QVariant::fromValue<QObject *>(viewOptions),
        QVariant::fromValue<QObject *>(sessionSettings),
        QVariant::fromValue<QObject *>(m_view->awayProcessor),
        QVariant::fromValue<QObject *>(session->bamCfg()),
        QVariant::fromValue<QObject *>(nullptr),
        false,
    };
    // The loop below counts by values, and this check vanishes in builds without asserts, so the
    // two lists must be kept equal by hand.
    Q_ASSERT(values.size() == int(std::size(contextNames)));
    for (int i = 0; i < values.size(); ++i)
        context->setContextProperty(QLatin1String(contextNames[i]), values[i]);

    // Queued, so the project load starts from the event loop after the view has finished emitting.
    // stopListen is not queued: on this thread the project is released before the emit returns.
    connect(m_view, &Engine::QuorView::startListen, this, &FerloShell::startListen, Qt::QueuedConnection);
    connect(m_view, &Engine::QuorView::stopListen, this, &FerloShell::stopListen);
    // The window's context shares with it from its making on.
    SharedGlContext::install();
    m_view->load(QUrl(QStringLiteral("qrc:/Classic/main.qml")));
    m_view->showCursor();
}

FerloShell::~FerloShell()
{
    if (m_view) {
        // Keeps signals the view sends while it is being deleted from reaching the slots of a
        // shell that is itself being destroyed.
        disconnect(m_view, nullptr, this, nullptr);
        // No event loop runs any more to honour a deferred delete: the engine
        // goes now, before the settings it reads.
        delete m_view;
        m_view = nullptr;
    }
    // After the view: its players hand their threads to the library.
    Engine::FFmpeg::deinit();
}

QQuickWindow *FerloShell::window() const
{
    return m_view ? m_view->window.data() : nullptr;
}

QString FerloShell::linkCode() const
{
    // After startListen the pending text is a bare code without a scheme, so this gives an empty
    // string.
    return cloudCodeOf(QUrl(m_pendingLink, QUrl::TolerantMode));
}

QString FerloShell::cloudCodeOf(const QUrl &link)
{
    if (link.scheme().compare(QCoreApplication::applicationName(), Qt::CaseInsensitive) != 0
        || link.host().compare(QLatin1String("loadproject"), Qt::CaseInsensitive) != 0)
        return QString();
    return QUrlQuery(link).queryItemValue(QStringLiteral("cloudCode"), QUrl::FullyDecoded);
}

void FerloShell::openLink(const QUrl &url)
{
    if (url.isEmpty())
        return;
    m_pendingLink = url.toString();
    Logic::LKiroUISession *session = m_view ? m_view->session() : nullptr;
    // Without a QmlGlobal the session is not listening yet; the stored link is then left for
    // startListen.
    if (session && session->qmlGlobal()) {
        const QString code = linkCode();
        if (!code.isEmpty())
            session->openCloudCode(code);
    }
}

void FerloShell::startListen()
{
    // Swaps the URL for its code, so a second startListen finds no link and sets no cloud project
    // again.
    m_pendingLink = linkCode();
    Engine::QmlGlobal *global = Engine::QmlGlobal::instance();
    // Must precede setQmlGlobal, which starts the load: set later, the code would miss it.
    if (!m_pendingLink.isEmpty() && global)
        global->setProjectCloud(m_pendingLink);
    if (m_view)
        m_view->session()->setQmlGlobal(global);
}

void FerloShell::stopListen()
{
    // A null application or a missing property reads as false, that is, not paused.
    const bool paused = m_application && m_application->property("isPaused").toBool();
    if (!paused && m_view)
        m_view->session()->releaseProject();
}

} // namespace Quor::Ferlo
