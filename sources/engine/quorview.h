#pragma once

#include <QPointer>
#include <QQmlApplicationEngine>

#include <memory>

class QQuickWindow;
class QuorAudio;

namespace Quor::Ferlo::Logic {
class LKiroUISession;
class Skin;
} // namespace Quor::Ferlo::Logic

namespace Quor::Ferlo::Logic::Entities {
class Project;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Engine {

class AwayProcessor;
class FerloUI;
class Langpack;
class QmlGlobal;
class RootUIControl;

// The QML engine and owner of the main window: creates the process-wide
// QmlGlobal and FerloUI, the client session, the away processor, the audio
// cues ("Audio"), the language pack and the skin ("Skin", from the skin
// setting). Its QML reads only local files. Tells the application when the
// main object exists (startListen) and when its window is closing
// (stopListen).
class QuorView : public QQmlApplicationEngine
{
    Q_OBJECT

public:
    QuorView();
    ~QuorView() override;

    // The application's view; null when there is none.
    static QuorView *instance();

    Logic::LKiroUISession *session() const { return m_session; }
    FerloUI *ui() const { return m_ui; }
    Langpack *langpack() const { return m_langpack.get(); }
    QuorAudio *audio() const { return m_audio; }
    // The root UI control of the main page; null before it exists.
    RootUIControl *rootControl() const;

    QPointer<QQuickWindow> window;
    AwayProcessor *awayProcessor = nullptr;

public slots:
    void created(QObject *object, const QUrl &url);
    void closing();
    void showCursor();
    // Loads the skin file the skin setting names; a file that does not load
    // keeps the previous skin (logged).
    void updateSkin();
    // Shows a project the session announces, at its start location (-1:
    // the project's home).
    void showProject(Quor::Ferlo::Logic::Entities::Project *project, int startLocationId);

signals:
    void startListen();
    void stopListen();
    void skinChanged();

private:
    // Parentless, so that it outlives the QML objects that read it; deleted
    // once the engine (and with it every QML object) is gone.
    FerloUI *m_ui = nullptr;
    Logic::LKiroUISession *m_session = nullptr;
    QuorAudio *m_audio = nullptr;
    QPointer<QObject> m_mainObject;
    std::unique_ptr<Langpack> m_langpack;
    QMetaObject::Connection m_closingConnection;
};

// The skin the view loaded last, published to QML as "Skin"; null before
// the first one loads.
Logic::Skin *currentSkin();

// Closes the splash screen if one is shown (start-up shows none).
void closeSplash();

} // namespace Quor::Ferlo::Engine
