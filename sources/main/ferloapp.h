#pragma once

#include "app/ferlohttpserver.h"
#include "app/filelog.h"
#include "app/monotonicclock.h"
#include "main/sharedglcontext.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"
#include "system/viewoptions.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace Quor::Ferlo {

class FerloShell;
class LogContainer;

namespace Engine {
class QuorView;
}

// The application object: owns what lives as long as the process (the clock,
// the log web server, the settings objects and the main window's shell),
// follows the platform's suspend and resume (and the Pause key), and hands
// project links from the browser to the shell.
class FerloApp : public QApplication
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setIsPausedProperty NOTIFY isPausedChanged)

public:
    FerloApp(int &argc, char **argv, LogContainer *logContainer, LogMutex *logMutex);
    ~FerloApp() override;

    bool notify(QObject *receiver, QEvent *event) override;

    bool isPaused() const { return m_isPaused; }
    bool isListening() const { return m_listening; }
    // Pauses or resumes the client (session, away processor, clock).
    void setPaused(bool paused);

    // The cloud code of the pending browser link; empty for anything that is
    // not a "pavik://loadproject?cloudCode=..." link.
    QString linkCode() const;
    // The cloud code of a "pavik://loadproject?cloudCode=..." link; empty for
    // any other URL.
    static QString cloudCodeOf(const QUrl &link);
    QString pendingLink() const;

    FerloShell *shell() const { return m_shell.get(); }
    Engine::QuorView *view() const;
    FerloHttpServer &logServer() { return m_server; }
    System::CoreOptions &options() { return m_options; }

    // "pavik-<version>-<branch>-<build tags>".
    static QString versionString();
    // The names of the context properties published at construction, in order.
    static QStringList contextPropertyNames();

public slots:
    void openFromBrowser(const QUrl &url);
    void stateChanged(Qt::ApplicationState state);

signals:
    void isPausedChanged(bool paused);

private:
    void setIsPausedProperty(bool paused);
    void connectStateChanges();
    void disconnectStateChanges();

    // First: its OpenGL driver loads while the members below are made.
    SharedGlContext::Scope m_sharedGlContext;
    bool m_listening = false;
    bool m_isPaused = false;
    MonotonicClock m_clock;
    FerloHttpServer m_server;
    System::CoreOptions m_options;
    System::ViewOptions m_viewOptions;
    System::SessionSettings m_sessionSettings;
    std::unique_ptr<FerloShell> m_shell;
};

} // namespace Quor::Ferlo
