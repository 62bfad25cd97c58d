#pragma once

#include "bam/auth/accessmap.h"
#include "bam/root.h"
#include "logic/attemptthrottle.h"
#include "logic/kirouisession.h"
#include "logic/projectsourcerules.h"
#include "logic/projectstatus.h"
#include "synchronizer/iinitializable.h"
#include "synchronizer/loadfailure.h"
#include "synchronizer/lkirosession.h"

#include <QEventLoop>
#include <QExplicitlySharedDataPointer>
#include <QJsonObject>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QUrl>
#include <QUuid>
#include <QVector>

namespace Quor::Ferlo::Auth {
class SenderUserData;
}

namespace Quor::Ferlo::Bam {
class ProjectIndex;
}

namespace Quor::Ferlo::Zenkot {
class Scan;
}

namespace Quor::Ferlo::Logic::Entities {
class FRLEntities;
class Project;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Logic {

class AuthData;
class BamConfigurator;
class IAlertController;
class ILoadController;

// The client session QML sees as "logic": the one place where a project
// source becomes a running project. It normalises the source record the
// keeper (QmlGlobal) holds, starts the transfer of its controller session and
// waits in a local event loop for the archive or an error, reads the archive
// on a loader thread, lets a project user log in, builds the live model on
// another loader thread and announces it with projectChanged. A portal can
// open another project and the user can go back (the return stack); a new
// archive announced by the controller reloads; pauses of the application
// end a running load silently and reload on resume.
//
// Invariants:
// - At most one load runs (loading); a request to load while one runs is
//   reported ("invalid project dicpatching") and refused, the running load
//   goes on. Every wait is a local event loop: the main thread never blocks.
// - project, entities, root, index and scan are all null or all set; they
//   are set exactly from the archive read (root, index, scan) or activation
//   (project, entities) to the next unload.
// - Passwords of broker and server sources come from the keeper (its
//   credential store), never from projectInfo, which carries no "pass".
// - With access rights from the user service, the controller session is
//   the one holder of the rights; commands the user may not give are not sent.
//
// Main thread only, except init, which the Initializer calls on its thread.
class LKiroUISession : public KiroUISession<Synchronizer::LKiroSession>, public Synchronizer::IInitializable
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::Logic::ProjectStatus::Enum projectStatus READ projectStatus WRITE setProjectStatus
                   NOTIFY projectStatusChanged)
    Q_PROPERTY(bool canReturn READ canReturn NOTIFY canReturnChanged)
    Q_PROPERTY(QJsonObject projectInfo READ projectInfo NOTIFY projectInfoChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::BamConfigurator *bamCfg READ bamCfg CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Logic::AuthData *authData READ authData CONSTANT)
    // A load runs: from the source's start to its outcome.
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(Quor::Ferlo::Logic::ConnectionState::Enum connectionState READ connectionState
                   NOTIFY connectionStateChanged)
    // While the state is Failed: the language key of the cause (empty when
    // the load gave none) and what it names (a path, a host...).
    Q_PROPERTY(QString failureKey READ failureKey NOTIFY connectionStateChanged)
    Q_PROPERTY(QString failureSubject READ failureSubject NOTIFY connectionStateChanged)

public:
    // The controllers are not owned and may be null (no loading display, no
    // alert bars); they must outlive the session.
    LKiroUISession(QObject *parent, ILoadController *loadController, IAlertController *eventsController,
                   IAlertController *alarmsController);
    ~LKiroUISession() override;

    ProjectStatus::Enum projectStatus() const { return m_projectStatus; }
    // A write from QML: a different value is stored and announced.
    void setProjectStatus(ProjectStatus::Enum status);
    bool canReturn() const { return !m_history.isEmpty(); }
    // The normalised record of the current source; {"type": "empty"} after a
    // load without project; a record applied while paused, with "pending":
    // true, until the resume applies it.
    QJsonObject projectInfo() const { return m_projectInfo; }
    BamConfigurator *bamCfg() const { return m_bamCfg; }
    AuthData *authData() const { return m_authData; }
    bool isLoading() const { return m_loading; }
    ConnectionState::Enum connectionState() const { return m_connectionState; }
    QString failureKey() const;
    QString failureSubject() const;
    QUuid loadId() const { return m_loadId; }
    // Why the last load failed; None after a good one.
    Synchronizer::LoadFailure lastFailure() const { return m_failure; }

    // The live project and its parts; null while no project is loaded.
    QSharedPointer<Entities::Project> project() const { return m_project; }
    QSharedPointer<Entities::FRLEntities> entities() const { return m_entities; }
    QSharedDataPointer<Bam::Root> root() const { return m_root; }
    QSharedPointer<Bam::ProjectIndex> index() const { return m_index; }
    QSharedPointer<Zenkot::Scan> scan() const { return m_scan; }

    // KiroUISession
    void setQmlGlobal(IProjectSources *global) override;
    void setPaused(bool pause) override;
    void releaseProject() override;

    // IInitializable: builds the live model on the loader thread.
    void init(QThread *thread) override;

    // Project sources: the "auth" record becomes its cloud or broker record
    // (its broker password put back from the user information held).
    QJsonObject normalizeSettings(const QJsonObject &settings, bool *isAuth) const;
    // The storage URL of a cloud code; a refused code shows its message, waits
    // for the user to close it and sets *failed.
    QUrl cloudUrl(const QString &code, bool *failed);
    static QUrl brokerUrl(const QString &host, int port, const QString &user, bool ssl);
    // A portal's URL: pushes the return stack and loads the project it names.
    void openUrl(const QUrl &url, int targetLocationId, int returnLocationId);
    // A cloud code from a browser link; only while the keeper is set.
    void openCloudCode(const QString &code);

    // Project users: the digest text of password under hashType ("None" -1:
    // the password itself; an unknown type: empty).
    static QString passwordDigest(const QString &password, int hashType);
    // 1 when a user is logged in or the project has none; otherwise the code
    // the selection ended with (-1 cancelled, -2 paused).
    int loginProjectUser();
    void selectUser(int userId);
    // The controller topics of a broker project: the web token and the project hash.
    void subscribeWebTopics();
    void unsubscribeWebTopics();

    Q_INVOKABLE int getUserId() const { return m_userId; }
    // The running project's title, locations, subgineries and engineries
    // for the outline page; empty without a project.
    Q_INVOKABLE QJsonObject outline() const;

signals:
    // A portal asks for another project; handled here, queued.
    void gotoProject(const QUrl &url, int targetLocationId, int returnLocationId);
    // The navigation bar asks for the previous project; handled here, queued.
    void gotoPrevious();
    void projectStatusChanged(Quor::Ferlo::Logic::ProjectStatus::Enum status);
    void canReturnChanged();
    void projectInfoChanged();
    void loadingChanged();
    void connectionStateChanged();
    // Once per activated project; startLocationId -1 when none is asked for
    // or the logged-in user may not see it (the project opens at their home).
    void projectChanged(const QSharedPointer<Quor::Ferlo::Logic::Entities::Project> &project,
                        int startLocationId = -1);

public slots:
    void kpzLoaded(const QByteArray &data, bool isArchive);
    void onClientNameChanged();
    void onProjectSettingsChanged();
    void updateSessionSender();
    void updateProjectConstraints();
    void cancelLoading();
    void checkPassword(int idx, const QString &pwd);
    void cancelPassword();
    void sessionIsReadyChanged(bool ready) override;

private slots:
    void onKpzHashChanged(const QByteArray &hash);
    void onGotoProject(const QUrl &url, int targetLocationId, int returnLocationId);
    void onGotoPrevious();

private:
    // What a load waits for; decides who may end the load's loops.
    enum class Phase { Idle, Connecting, Reading, SelectingUser, Building, Message };
    struct HistoryEntry
    {
        QJsonObject settings;
        int locationId = -1;
    };

    int switchSource(const QJsonObject &settings, bool remember);
    // A source applied while paused: noted for the resume; returns 0.
    int deferUntilResume(const QJsonObject &record);
    int applySettings(const QJsonObject &settings, bool remember);
    int dispatch(const QJsonObject &settings, bool remember);
    // Ends the display of a dispatch by its outcome code; false when the load failed.
    bool showOutcome(int code);
    // Waits in the dispatch loop for the user to close the message of kind.
    int waitForMessage(int kind);
    void nameSource(const QJsonObject &settings, const QJsonObject &normalised, bool isAuth);
    // Reads the archive, logs the user in and builds the model; the outcome code.
    int loadArchive(const QByteArray &data);
    void activateProject();
    void unloadProject();
    void dropLoadedProject();
    void abortLoad(int code);
    // Reported and true while a load runs.
    bool refusedWhileLoading();
    void setStatus(ProjectStatus::Enum status);
    void setLoading(bool loading);
    void setConnectionState(ConnectionState::Enum state);
    // Logs a failed load at warning level and hands its cause to the display.
    void reportFailure(int code);
    // The message a load that succeeded ends with: none, or, when sections
    // were read as empty, Loaded naming them (logged at warning level and
    // handed to the display).
    int loadedMessage();
    void setProjectInfo(const QJsonObject &info);
    void disconnectProject();
    // The parts of the controller session that may refuse (SessionError): reported, not thrown.
    bool stopTransfer();
    // Unsubscribes, stops the transfer and unloads: what a new source or a release needs.
    void releaseCurrentProject();
    // A release asked for during a load, done once the load has ended.
    void finishRelease();
    void connectProject();
    Auth::AccessMap accessMap() const;
    void installQmlGlobal(IProjectSources *global);

    QMetaObject::Connection m_hashConnection;
    QMetaObject::Connection m_gotoProjectConnection;
    QMetaObject::Connection m_gotoPreviousConnection;
    QMetaObject::Connection m_settingsConnection;
    QMetaObject::Connection m_globalGoneConnection;
    ProjectStatus::Enum m_projectStatus = ProjectStatus::Empty;
    bool m_loading = false;
    ConnectionState::Enum m_connectionState = ConnectionState::None;
    bool m_stopping = false;
    Synchronizer::LoadFailure m_failure;
    // The sections the last archive read left empty, its text not JSON.
    QVector<Synchronizer::LoadFailure> m_unreadSections;
    bool m_resumePending = false;
    bool m_activatedInLoad = false;
    bool m_releasePending = false;
    bool m_webTopicsSubscribed = false;
    // The code the running load was aborted with (-1 cancel, -2 pause); 0 when none.
    int m_abortCode = 0;
    Phase m_phase = Phase::Idle;
    QUuid m_loadId;
    int m_replyCode = 0;
    QString m_replyDetails;
    QEventLoop m_dispatchLoop;
    QEventLoop m_stepLoop;
    bool m_active = false;
    ILoadController *m_loadController;
    IAlertController *m_eventsController;
    IAlertController *m_alarmsController;
    QJsonObject m_projectInfo;
    // The normalised record of the running project, with its password: what
    // the return stack keeps (in memory only).
    QJsonObject m_currentRecord;
    int m_userId = -1;
    int m_startLocationId = -1;
    QSharedPointer<Entities::Project> m_project;
    QSharedPointer<Entities::FRLEntities> m_entities;
    // Built by init on the loader thread; taken over by activateProject.
    QSharedPointer<Entities::Project> m_pendingProject;
    QSharedPointer<Entities::FRLEntities> m_pendingEntities;
    QVector<HistoryEntry> m_history;
    BamConfigurator *m_bamCfg;
    AuthData *m_authData;
    QExplicitlySharedDataPointer<Auth::SenderUserData> m_clientSenderData;
    QSharedDataPointer<Bam::Root> m_root;
    QSharedPointer<Bam::ProjectIndex> m_index;
    QSharedPointer<Zenkot::Scan> m_scan;
    CloudStorageBases m_storageBases;
    AttemptThrottle m_passwordThrottle;
};

} // namespace Quor::Ferlo::Logic
