/*
 * Starts and stops the application's long-lived parts and controls pausing. Construction publishes
 * the log server and the clock, then builds the shell on the settings members; destruction undoes
 * this with the shell first. Pausing has two triggers, the platform's state changes and the Pause
 * key, and both end in setPaused, which passes the change to the session and the away processor.
 * Link calls are forwarded to the shell.
 */
#include "main/ferloapp.h"

#include "app/logcontainer.h"
#include "engine/awayprocessor.h"
#include "engine/quorview.h"
#include "logic/lkiruisession.h"
#include "main/aspect.h"
#include "main/buildinfo.h"
#include "main/ferloshell.h"

#include <QDebug>
#include <QKeyEvent>
#include <QQuickWindow>

namespace Quor::Ferlo {

namespace {

quint16 logServerPort()
{
    // Tests run several clients at once; they pick their own port.
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("PAVIK_LOG_PORT", &ok);
    // Port 0 is accepted; a missing, non-numeric or out-of-range value such as 70000 gives the
    // default port.
    return ok && port >= 0 && port <= 65535 ? quint16(port) : FerloHttpServer::defaultPort;
}

} // namespace

QString FerloApp::versionString()
{
    return QStringLiteral("pavik-4.21.0.5656-%1-%2").arg(QLatin1String(PAVIK_BUILD_BRANCH), QLatin1String(PAVIK_BUILD_TAGS));
}

QStringList FerloApp::contextPropertyNames()
{
    return FerloShell::contextPropertyNames();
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
    setApplicationVersion(versionString());
    connectStateChanges();
    qDebug() << "<< FerloApp initialisation started ...";

    qRegisterMetaType<QSharedPointer<FerloApp>>("FerloApp");
    qRegisterMetaType<Aspect>("Aspect");

    // The shell receives pointers to this object's settings members, so it must not outlive them.
    m_shell = std::make_unique<FerloShell>(&m_options, &m_viewOptions, &m_sessionSettings, this, logContainer);
    qDebug() << "<< FerloApp initialisation finished ...";
}

FerloApp::~FerloApp()
{
    // The window goes now, before the settings it reads.
    m_shell.reset();
    if (m_listening)
        disconnectStateChanges();
    // The log and the clock hold pointers to members of this object, so both are withdrawn before
    // those members are destroyed.
    clearLogWebServer(&m_server);
    MonotonicClock::setInstance(nullptr);
}

Engine::QuorView *FerloApp::view() const
{
    return m_shell ? m_shell->view() : nullptr;
}

// Sees events before their receivers do. Touches, mouse presses and the Pause key are only
// observed: the event is still delivered afterwards.
bool FerloApp::notify(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        if (view() && view()->awayProcessor)
            view()->awayProcessor->update();
        break;
    case QEvent::KeyPress:
        // The receiver test limits the toggle to the delivery to the window itself; the same press
        // handed to another object must not toggle it back.
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Pause && view() && view()->window
            && receiver == view()->window) {
            // A pause by key also stops listening to state changes, so the application becoming
            // active does not end it; only the next press does. Resuming starts listening again.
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
    // Changes only the flag and tells its listeners; the session, away processor and clock are
    // handled by setPaused.
    if (m_isPaused == paused)
        return;
    m_isPaused = paused;
    emit isPausedChanged(paused);
}

void FerloApp::setPaused(bool paused)
{
    // State changes can repeat the current state, so an unchanged request stops here and does not
    // rebase the clock again.
    if (paused == m_isPaused)
        return;
    Engine::QuorView *shown = view();
    Logic::LKiroUISession *session = shown ? shown->session() : nullptr;
    if (paused) {
        setIsPausedProperty(true);
        if (shown)
            shown->awayProcessor->lock(true);
        if (session)
            session->setPaused(true);
    } else {
        // Resuming runs in the reverse order of pausing. The clock is rebased before the session
        // wakes, and isPaused turns false last, when the other parts are already running.
        m_clock.rebase();
        if (session)
            session->setPaused(false);
        if (shown)
            shown->awayProcessor->lock(false);
        setIsPausedProperty(false);
    }
}

void FerloApp::connectStateChanges()
{
    // UniqueConnection keeps a repeated call from connecting twice, which would run stateChanged
    // twice per change.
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
    // The inactive and hidden states match neither branch, so merely losing the focus leaves the
    // client as it is.
    if (state == Qt::ApplicationSuspended)
        setPaused(true);
    else if (state == Qt::ApplicationActive)
        setPaused(false);
}

QString FerloApp::linkCode() const
{
    return m_shell ? m_shell->linkCode() : QString();
}

QString FerloApp::cloudCodeOf(const QUrl &link)
{
    return FerloShell::cloudCodeOf(link);
}

QString FerloApp::pendingLink() const
{
    return m_shell ? m_shell->pendingLink() : QString();
}

void FerloApp::openFromBrowser(const QUrl &url)
{
    // Without a shell the link is dropped, not kept for later.
    if (m_shell)
        m_shell->openLink(url);
}

} // namespace Quor::Ferlo
