/*
 * Runs the GUI application: the constructor prepares the log server, clock, fonts and video
 * library, publishes objects to QML and loads the main scene; the destructor takes the view down
 * first and the things it uses after it. Pausing has two sources, the application state signal and
 * the Pause key caught in notify(), and both go through setPaused(). A browser link is kept in
 * m_pendingLink and reaches the session either at once or when the view emits startListen.
 */
#include "app/startup/ferloapp.h"

#include "app/logcontainer.h"
#include "app/startup/aspect.h"
#include "app/startup/buildinfo.h"
#include "app/valuetypes.h"
#include "engine/awayprocessor.h"
#include "engine/ffmpeg/videolibrary.h"
#include "engine/ferloui.h"
#include "engine/qmlglobal.h"
#include "engine/quorview.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/lbkentities.h"
#include "logic/lkiruisession.h"
#include "logic/skin.h"

#include <QDebug>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QUrlQuery>

// Resource initialisers live in the global namespace.
static void initClassicResources()
{
    Q_INIT_RESOURCE(classic);
}

namespace Quor::Ferlo {

namespace {

// Paired by index with the values list in the constructor, so a name added, removed or moved here
// needs the same change there. The assert there compares only the counts; two swapped entries
// would pass it.
const char *const contextNames[] = {
    "Skin", "logic", "pApplication", "logContainer", "netConnected", "dynBarsContainer",
    "eventsFilterSelector", "mnemo", "rootUI", "isDemoSrc", "isMQTTSrc", "isNeskSrc",
    "engine", "ferloVersion", "ui", "currentProject", "Global", "ClientSettings",
    "viewSettings", "sessionSettings", "awayProcessor", "bamCfgManager", "alarmsBar", "isDebug",
};

quint16 logServerPort()
{
    // Tests run several clients at once; they pick their own port.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("PAVIK_LOG_PORT", &ok);
    // An unset or non-numeric variable leaves ok false and gives the default. The range check
    // comes before the cast because quint16 would wrap: 70000 would turn into port 4464.
    return ok && port >= 0 && port <= 65535 ? quint16(port) : FerloHttpServer::defaultPort;
}

} // namespace

QString FerloApp::versionString()
{
    return QStringLiteral("pavik-4.21.0.5656-%1-%2").arg(QLatin1String(PAVIK_BUILD_BRANCH), QLatin1String(PAVIK_BUILD_TAGS));
}

QStringList FerloApp::contextPropertyNames()
{
    QStringList names;
    for (const char *name : contextNames)
        names << QLatin1String(name);
    return names;
}

FerloApp::FerloApp(int &argc, char **argv, LogContainer *logContainer, LogMutex *logMutex)
    : QApplication(argc, argv)
    , m_server(this, logMutex, false, logServerPort())
{
    setLogWebServer(&m_server);
    // The exposure setting exists only once the settings are read.
    m_server.setOpenToAll(m_options.logServerOnAllAddresses());
    m_server.setMaxViewers(m_options.logServerMaxViewers());
    MonotonicClock::setInstance(&m_clock);
    registerValueTypes();
    Engine::FFmpeg::init();
    // Demo sources answer through the gateway-side model.
    Logic::Entities::LbkEntities::install();

    registerFonts();
    setApplicationVersion(versionString());
    connectStateChanges();
    qDebug() << "<< FerloApp initialisation started ...";

    qRegisterMetaType<QSharedPointer<FerloApp>>("FerloApp");
    qRegisterMetaType<Aspect>("Aspect");

    m_view = new Engine::QuorView();
    Logic::LKiroUISession *session = m_view->session();
    QQmlContext *context = m_view->rootContext();
    // Names without an object still get null or false, since QML raises a ReferenceError for a
    // name that is not set at all.
    const QVariantList values = {
        QVariant::fromValue<QObject *>(Engine::currentSkin()),
        QVariant::fromValue<QObject *>(session),
        QVariant::fromValue<QObject *>(this),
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
        applicationVersion(),
        QVariant::fromValue<QObject *>(m_view->ui()),
        QVariant::fromValue<QObject *>(nullptr),
        QVariant::fromValue<QObject *>(Engine::QmlGlobal::instance()),
        QVariant::fromValue<QObject *>(&m_options),
        QVariant::fromValue<QObject *>(&m_viewOptions),
        QVariant::fromValue<QObject *>(&m_sessionSettings),
        QVariant::fromValue<QObject *>(m_view->awayProcessor),
        QVariant::fromValue<QObject *>(session->bamCfg()),
        QVariant::fromValue<QObject *>(nullptr),
        false,
    };
    Q_ASSERT(values.size() == int(std::size(contextNames)));
    for (int i = 0; i < values.size(); ++i)
        context->setContextProperty(QLatin1String(contextNames[i]), values[i]);

    // Queued, so startListen() runs from the event loop once the emitter has returned;
    // stopListen() runs directly when the signal comes from this thread, releasing the project
    // before the emitter goes on.
    connect(m_view, &Engine::QuorView::startListen, this, &FerloApp::startListen, Qt::QueuedConnection);
    connect(m_view, &Engine::QuorView::stopListen, this, &FerloApp::stopListen);
    m_view->load(QUrl(QStringLiteral("qrc:/Classic/main.qml")));
    m_view->showCursor();
    qDebug() << "<< FerloApp initialisation finished ...";
}

FerloApp::~FerloApp()
{
    if (m_view) {
        // Keeps signals sent during the view's destruction from entering startListen() or
        // stopListen(), which would use the dying view.
        disconnect(m_view, nullptr, this, nullptr);
        // No event loop runs any more to honour a deferred delete: the engine
        // goes now, before the settings it reads.
        delete m_view;
        m_view = nullptr;
    }
    // After the view: its players hand their threads to the library.
    Engine::FFmpeg::deinit();
    if (m_listening)
        disconnectStateChanges();
    clearLogWebServer(&m_server);
    MonotonicClock::setInstance(nullptr);
}

void FerloApp::registerFonts()
{
    initClassicResources();
    // Font files are optional resources; without them the system's default family stays.
    QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/GothCentury.ttf"));
    // addApplicationFont() returns -1 on failure, so the application font changes only when the
    // file really loaded.
    if (QFontDatabase::addApplicationFont(QStringLiteral(":/Fonts/Golos-UI_VF.ttf")) >= 0)
        setFont(QFont(QStringLiteral("Golos-UI")));
}

bool FerloApp::notify(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        if (m_view && m_view->awayProcessor)
            m_view->awayProcessor->update();
        break;
    case QEvent::KeyPress:
        // A key press is delivered to the window and then again to the focused item, passing here
        // both times. Accepting only the window as receiver makes one press toggle once.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Pause && m_view && m_view->window
            && receiver == m_view->window) {
            // A pause by key also stops listening to application states; otherwise the next switch
            // to the active state would end it. m_listening thus tells which way the key toggles.
            if (m_listening) {
                disconnectStateChanges();
                setPaused(true);
            } else {
                setPaused(false);
                connectStateChanges();
            }
        }
        break;
    default:
        break;
    }
    return QApplication::notify(receiver, event);
}

void FerloApp::setIsPausedProperty(bool paused)
{
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    emit isPausedChanged(paused);
}

// Pausing raises the flag first and resuming lowers it last, so stopListen() keeps the project
// during the whole transition. Resuming undoes the steps in reverse, with the clock rebased before
// the session wakes.
void FerloApp::setPaused(bool paused)
{
    if (paused == m_isPaused)
        return;
    Logic::LKiroUISession *session = m_view ? m_view->session() : nullptr;
    if (paused) {
        setIsPausedProperty(true);
        if (m_view)
            m_view->awayProcessor->lock(true);
        if (session)
            session->setPaused(true);
    } else {
        m_clock.rebase();
        if (session)
            session->setPaused(false);
        if (m_view)
            m_view->awayProcessor->lock(false);
        setIsPausedProperty(false);
    }
}

void FerloApp::connectStateChanges()
{
    connect(this, &QGuiApplication::applicationStateChanged, this, &FerloApp::stateChanged, Qt::UniqueConnection);
    m_listening = true;
}

void FerloApp::disconnectStateChanges()
{
    disconnect(this, &QGuiApplication::applicationStateChanged, this, &FerloApp::stateChanged);
    m_listening = false;
}

void FerloApp::stateChanged(Qt::ApplicationState state)
{
    // Inactive and hidden states are ignored, so merely losing focus does not pause.
    if (state == Qt::ApplicationSuspended)
        setPaused(true);
    else if (state == Qt::ApplicationActive)
        setPaused(false);
}

QString FerloApp::linkCode() const
{
    return cloudCodeOf(QUrl(m_pendingLink, QUrl::TolerantMode));
}

// Gives an empty string unless the scheme is the application's name and the host is loadproject,
// both in any case. The value is percent-decoded, so a cloudCode of A%2FB comes back as A/B.
QString FerloApp::cloudCodeOf(const QUrl &link)
{
    if (link.scheme().compare(applicationName(), Qt::CaseInsensitive) != 0
        || link.host().compare(QLatin1String("loadproject"), Qt::CaseInsensitive) != 0)
        return QString();
    return QUrlQuery(link).queryItemValue(QStringLiteral("cloudCode"), QUrl::FullyDecoded);
}

void FerloApp::openFromBrowser(const QUrl &url)
{
    if (url.isEmpty())
        return;
    // Stored even when the session cannot take it yet: startListen() then reads the code from it.
    m_pendingLink = url.toString();
    Logic::LKiroUISession *session = m_view ? m_view->session() : nullptr;
    if (session && session->qmlGlobal()) {
        const QString code = linkCode();
        if (!code.isEmpty())
            session->openCloudCode(code);
    }
}

void FerloApp::startListen()
{
    // The link gives way to its bare code. A code such as 1234 has no scheme, so a later start
    // without a new link finds nothing and does not set the project again.
    m_pendingLink = linkCode();
    Engine::QmlGlobal *global = Engine::QmlGlobal::instance();
    if (!m_pendingLink.isEmpty() && global)
        global->setProjectCloud(m_pendingLink);
    if (m_view)
        m_view->session()->setQmlGlobal(global);
}

void FerloApp::stopListen()
{
    if (!m_isPaused && m_view)
        m_view->session()->releaseProject();
}

} // namespace Quor::Ferlo
