#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QQuickWindow;

namespace Quor::Ferlo {

class LogContainer;

namespace System {
class CoreOptions;
class SessionSettings;
class ViewOptions;
} // namespace System

namespace Engine {
class QuorView;
}

// The main window as the program builds it: the QML view over the settings
// objects, its context properties, the main file, the window's placement and
// the first project load once the window exists. The application object
// builds one; the window tests build theirs through this same class, so they
// see exactly what a user sees.
//
// The settings objects and the log container outlive the shell. application
// is what QML reads as "pApplication" (its isPaused); it may be null.
class FerloShell : public QObject
{
    Q_OBJECT

public:
    FerloShell(System::CoreOptions *options, System::ViewOptions *viewOptions, System::SessionSettings *sessionSettings,
               QObject *application, LogContainer *logContainer);
    ~FerloShell() override;

    Engine::QuorView *view() const { return m_view; }
    // The main window; null until the main file made it.
    QQuickWindow *window() const;

    // The names of the context properties published at construction, in order.
    static QStringList contextPropertyNames();

    // A project link from the browser or the command line. Its cloud code is
    // loaded once the window listens, at once when it already does.
    void openLink(const QUrl &url);
    QString pendingLink() const { return m_pendingLink; }
    // The cloud code of the pending link; empty when there is none.
    QString linkCode() const;
    // The cloud code of a "pavik://loadproject?cloudCode=..." link; empty for
    // any other URL.
    static QString cloudCodeOf(const QUrl &link);

private:
    // The window exists: the session gets the project sources, which starts
    // the load of the configured project (or the link's).
    void startListen();
    // The window closes: the project goes, unless the application is paused.
    void stopListen();

    QPointer<QObject> m_application;
    Engine::QuorView *m_view = nullptr;
    QString m_pendingLink;
};

} // namespace Quor::Ferlo
