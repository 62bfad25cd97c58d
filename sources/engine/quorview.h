#pragma once

#include "engine/alertcontroller.h"
#include "engine/loadcontroller.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QSharedPointer>
#include <QTimer>

#include <memory>

class QQuickItem;
class QSettings;
class QQuickWindow;
class QuorAudio;

namespace Quor::Ferlo {
class NetworkReach;
} // namespace Quor::Ferlo

namespace Quor::Ferlo::Logic {
class LKiroUISession;
class Skin;
} // namespace Quor::Ferlo::Logic

namespace Quor::Ferlo::Logic::Entities {
class Project;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

class AwayProcessor;
class FerloImageProvider;
class FerloUI;
class Langpack;
class QmlGlobal;
class RootUIControl;

// The program's one QML engine and the hub of the interface. It creates the
// process-wide QmlGlobal and FerloUI, the client session (handing it the
// embedded load controller and the events and alarms controllers), the away
// processor, the audio cues ("Audio"), the image provider ("ferlo"), the
// language pack and the skin ("Skin", from the skin setting). Once the main
// window exists it binds the well-known items ("Mnemo", "EventsBar",
// "AlarmsBar", "CenterBarContainer", "eventsFilterSelector") and publishes
// them; it follows the session's connection ("kiroConnected"), the network
// ("netConnected": some interface other than loopback is up) and the shown project
// ("currentProject", "historyObject", "alarmsMapObject", the window title).
// Its QML reads only local files. Tells the application when the main
// object exists (startListen) and when its window is closing (stopListen).
// GUI thread only.
class QuorView : public QQmlApplicationEngine
{
    Q_OBJECT

public:
    QuorView();
    ~QuorView() override;

    // The application's view; null when there is none.
    static QuorView *instance();
    // The view's engine, for code that builds QML components; null without a view.
    static QQmlEngine *qmlEngine();

    Logic::LKiroUISession *session() const { return m_session; }
    FerloUI *ui() const { return m_ui; }
    Langpack *langpack() const { return m_langpack.get(); }
    QuorAudio *audio() const { return m_audio; }
    FerloImageProvider *ferloImageProvider() const { return m_imageProvider; }
    // The root UI control of the main window; null before it exists.
    RootUIControl *rootUI() const;
    RootUIControl *rootControl() const { return rootUI(); }
    LoadController *loadController() { return &m_loadController; }
    AlertController *eventsAlerts() { return &m_eventsAlerts; }
    AlertController *alarmsAlerts() { return &m_alarmsAlerts; }

    // Where the window's placement is kept between starts (the view
    // settings, group "Window"); without one the window opens maximised.
    void setPlacementStore(QSettings *store) { m_placementStore = store; }

    // Opens the bar that tells the server's version does not match the
    // client's, when the settings ask for it.
    void showErrorVersionBar(const QString &serverVersion, const QString &clientVersion);

    // The main window (the root object of the main file); null before it exists.
    QPointer<QQuickWindow> window;
    AwayProcessor *awayProcessor = nullptr;

public slots:
    void created(QObject *object, const QUrl &url);
    void closing();
    // Full screen when the settings say so; otherwise where the user left the
    // window at the last start, or maximised on the available screen the
    // first time. The geometry is set too, as nothing else sizes the window
    // where no window manager runs. Nothing before the window exists.
    void resizeWindow();
    void serverConnectedChanged();
    void showCursor();
    // Loads the skin file the skin setting names; a file that does not load
    // keeps the previous skin (logged).
    void updateSkin();
    void networkAccessibleChanged();
    // Shows a project the session announces, at its start location (-1:
    // the project's home); null: none.
    void showProject(Quor::Ferlo::Logic::Entities::Project *project, int startLocationId);

public:
    // Stores the current location as the user's home in this project.
    Q_INVOKABLE void saveHomeLocation();
    // The entity inspector, selecting the enginery devId when it is above 0.
    // Without a configurator login the login bar comes first; a login made
    // only for the inspector ends when the inspector closes.
    Q_INVOKABLE void openInspectorBar(int devId);
    Q_INVOKABLE void openInspectorBar();

signals:
    void startListen();
    void stopListen();
    void skinChanged();

private:
    void onProjectChanged(const QSharedPointer<Logic::Entities::Project> &project, int startLocationId);
    // Creates and opens the inspector; closing it sets the configurator's
    // login to loggedAfter.
    void openInspector(int devId, bool loggedAfter);
    // Keeps where the window is for the next start (not while full screen).
    void savePlacement();

    // Parentless, so that it outlives the QML objects that read it; deleted
    // once the engine (and with it every QML object) is gone.
    FerloUI *m_ui = nullptr;
    LoadController m_loadController;
    AlertController m_eventsAlerts;
    AlertController m_alarmsAlerts;
    Logic::LKiroUISession *m_session = nullptr;
    QuorAudio *m_audio = nullptr;
    NetworkReach *m_network = nullptr;
    // What "netConnected" holds: only a change is published, since every
    // publication re-evaluates the bindings that read it.
    int m_netConnected = -1;
    FerloImageProvider *m_imageProvider = nullptr;
    QPointer<QObject> m_mainObject;
    QPointer<RootUIControl> m_rootUI;
    QPointer<QQuickItem> m_eventsBar;
    QPointer<QQuickItem> m_alarmsBar;
    std::unique_ptr<Langpack> m_langpack;
    QMetaObject::Connection m_closingConnection;
    QSettings *m_placementStore = nullptr; // outlives the view
};

// The skin the view loaded last, published to QML as "Skin"; null before
// the first one loads.
Logic::Skin *currentSkin();

// Closes the splash screen if one is shown (start-up shows none).
void closeSplash();

} // namespace Quor::Ferlo::Engine
