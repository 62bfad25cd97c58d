#pragma once

#include <QPointer>
#include <QQmlApplicationEngine>

#include <memory>

class QQuickWindow;

namespace Quor::Ferlo::Logic {
class LKiroUISession;
class Skin;
} // namespace Quor::Ferlo::Logic

namespace Quor::Ferlo::Engine {

class AwayProcessor;
class FerloUI;
class Langpack;
class QmlGlobal;

// The QML engine and owner of the main window: creates the process-wide
// QmlGlobal and FerloUI, the client session, the away processor and the
// language pack. Tells the application when the main object exists
// (startListen) and when its window is closing (stopListen).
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

    QPointer<QQuickWindow> window;
    AwayProcessor *awayProcessor = nullptr;

public slots:
    void created(QObject *object, const QUrl &url);
    void closing();
    void showCursor();

signals:
    void startListen();
    void stopListen();

private:
    // Parentless, so that it outlives the QML objects that read it; deleted
    // once the engine (and with it every QML object) is gone.
    FerloUI *m_ui = nullptr;
    Logic::LKiroUISession *m_session = nullptr;
    std::unique_ptr<Langpack> m_langpack;
    QMetaObject::Connection m_closingConnection;
};

// The current skin, published to QML as "Skin".
Logic::Skin *currentSkin();

// Closes the splash screen if one is shown (start-up shows none).
void closeSplash();

} // namespace Quor::Ferlo::Engine
