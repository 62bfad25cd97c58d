#pragma once

#include "logic/authdata.h"
#include "logic/iprojectsources.h"
#include "synchronizer/lkirosession.h"
#include "system/uisession.h"

#include <QJsonObject>
#include <QPointer>

namespace Quor::Ferlo::Logic {

class BamConfigurator;

// The client's UI session: where the project comes from, pausing and
// releasing it. Receives the project settings from QmlGlobal once the main
// QML object exists; project loading joins it with the session issue.
class LKiroUISession : public System::UISession<Synchronizer::LKiroSession>
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::AuthData *authData READ authDataObject CONSTANT)

public:
    explicit LKiroUISession(QObject *parent = nullptr);
    ~LKiroUISession() override;

    bool isPaused() const { return m_paused; }

    // Pauses (true) or resumes (false) the session's connection.
    virtual void setPaused(bool paused);
    // Keeps the QmlGlobal, follows its project settings and applies the current ones.
    virtual void setQmlGlobal(IProjectSources *global);
    // Lets go of the current project (the window is closing).
    virtual void releaseProject();
    // Sets the project source to a cloud code; only once setQmlGlobal was called.
    void setProjectCloud(const QString &code);

    // The project settings last applied (the source kind and its path).
    QJsonObject appliedProjectSettings() const { return m_applied; }
    int releaseCount() const { return m_releaseCount; }

    // The keeper of the project-source record; null until setQmlGlobal and after it is gone.
    IProjectSources *qmlGlobal = nullptr;
    BamConfigurator *bamConfigurator = nullptr;
    // The client of the user service; a child of the session.
    AuthData *authData = nullptr;
    AuthData *authDataObject() const { return authData; }

signals:
    void isPausedChanged(bool paused);
    void projectSettingsApplied(const QJsonObject &settings);

public slots:
    void sessionIsReadyChanged(bool ready) override;
    void onProjectSettingsChanged();

private:
    void applyProjectSettings();
    void forgetQmlGlobal();

    bool m_paused = false;
    bool m_settingsChangedWhilePaused = false;
    QJsonObject m_applied;
    QVector<QMetaObject::Connection> m_globalConnections;
    int m_releaseCount = 0;
};

} // namespace Quor::Ferlo::Logic
