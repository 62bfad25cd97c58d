/*
 * Turns a project-source record into a running project and takes it down again. dispatch() starts
 * the transfer and waits in the nested loop m_dispatchLoop until kpzLoaded(), a cancel or a pause
 * ends it with a code; reading, login and building wait in m_stepLoop, further inside. Events keep
 * arriving during these waits, so m_loading turns a second source away and m_phase tells which
 * wait a late event may answer. The codes mean 0 loaded, -1 cancelled, -2 paused or released, -3
 * refused and already shown, the rest failures. A running project is released before
 * switchSource() applies the next record.
 */
#include "logic/lkiruisession.h"

#include "app/enumhelpers.h"
#include "app/utilities.h"
#include "bam/auth/accessmap.h"
#include "bam/auth/sender.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "json/jsonreaders.h"
#include "logic/authdata.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/ialertcontroller.h"
#include "logic/entities/project.h"
#include "logic/iloadcontroller.h"
#include "logic/iprojectsources.h"
#include "logic/projectoutline.h"
#include "synchronizer/initializer.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/projecttype.h"
#include "synchronizer/sessionoptions.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"
#include "zenkot/scanresult.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDebug>
#include <QHostAddress>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QMutexLocker>

#include <iterator>

namespace Quor::Ferlo::Logic {

using Synchronizer::ProjectType;

namespace {

// Built once and handed out by reference. Subscribing and unsubscribing both take the topic from
// here, so what is given back is what was asked for.
const QString &webTokenTopic()
{
    static const QString topic = QStringLiteral("Application/Dashboard/WebToken");
    return topic;
}

// What projectInfo shows when no source is in use, so that readers find a type even then.
QJsonObject emptyRecord()
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("empty")}};
}

// What QML and the stored settings may see of a record.
QJsonObject withoutPassword(QJsonObject record)
{
    // The record came in by value: the caller's own keeps its password.
    record.remove(QStringLiteral("pass"));
    return record;
}

} // namespace

const char *LoadMessage::key(int kind)
{
    // The kind is the index, so the order must follow LoadMessage::Kind: Cancelled (2) picks the
    // third entry. A new kind needs its key at the same place.
    static const char *const keys[] = {
        nullptr,
        "applicationErrorCloudCode",
        "applicationMessageLoadingCancelled",
        "applicationMessageProjectLoaded",
        "applicationErrorProjectFileVersion",
        "applicationErrorClientAccessDenied",
        "applicationErrorServerPassword",
        "applicationErrorProjectFailed",
    };
    // The upper bound comes from the table itself: with eight entries 7 is the last valid kind,
    // and 8 or -1 gives null, as None does.
    return kind >= 0 && kind < int(std::size(keys)) ? keys[kind] : nullptr;
}

LKiroUISession::LKiroUISession(QObject *parent, ILoadController *loadController, IAlertController *eventsController,
                               IAlertController *alarmsController)
    : KiroUISession<Synchronizer::LKiroSession>(parent)
    , m_loadController(loadController)
    , m_eventsController(eventsController)
    , m_alarmsController(alarmsController)
    , m_bamCfg(new BamConfigurator(this))
    , m_authData(new AuthData(this))
    , m_storageBases(CloudStorageBases::fromSettingsFile())
{
    // Queued connections can carry these types only once they are registered.
    qRegisterMetaType<ProjectStatus::Enum>();
    qRegisterMetaType<QSharedPointer<Entities::Project>>();
    // The controller session reads these settings at each use.
    Synchronizer::SessionOptions::setProvider([] {
        // Looked up at each call rather than captured, since there may be no options object at
        // that moment; the settings file answers then.
        const System::CoreOptions *core = System::CoreOptions::instance();
        if (!core)
            return Synchronizer::SessionOptions::fromSettingsFile();
        Synchronizer::SessionOptions options;
        options.projectSrc = int(core->projectSrc());
        options.useTolvexProto = core->useTolvexProto();
        options.disableDeviceControl = core->disableDeviceControl();
        options.maxLogDataLen = core->maxLogDataLen();
        return options;
    });
    // The process-wide configurator the scene and the inspector read.
    BamConfigurator::setInstance(m_bamCfg);
    // Queued, so that kpzLoaded() runs from an event loop and not inside the session call that
    // emitted the signal. During a load that loop is the one dispatch() waits in.
    connect(&session(), &Synchronizer::LKiroSession::kpzLoaded, this, &LKiroUISession::kpzLoaded,
            Qt::QueuedConnection);
    connect(m_authData, &AuthData::userInfoChanged, this, &LKiroUISession::updateSessionSender);
    connect(m_authData, &AuthData::constraintsChanged, this, &LKiroUISession::updateProjectConstraints);
    // The signal below reports later changes only, so a name that is already set has to reach the
    // session's sender by hand.
    onClientNameChanged();
    if (System::CoreOptions *options = System::CoreOptions::instance())
        connect(options, &System::CoreOptions::clientNameChanged, this, &LKiroUISession::onClientNameChanged);
}

LKiroUISession::~LKiroUISession()
{
    // QObject's destructor would drop these connections too, but only after the members of this
    // class are gone.
    disconnect(m_settingsConnection);
    disconnect(m_globalGoneConnection);
    // The model goes before the controller session it is registered with.
    m_pendingProject.reset();
    m_pendingEntities.reset();
    m_project.reset();
    m_entities.reset();
}

void LKiroUISession::setProjectStatus(ProjectStatus::Enum status)
{
    if (status == m_projectStatus)
        return;
    m_projectStatus = status;
    emit projectStatusChanged(status);
}

// Announces the status even when it stays the same, unlike setProjectStatus(), so that listeners
// hear of each step of each load.
void LKiroUISession::setStatus(ProjectStatus::Enum status)
{
    m_projectStatus = status;
    emit projectStatusChanged(status);
}

// More than a display flag: while it is set refusedWhileLoading() turns other sources away, and
// kpzLoaded() tells by it whether dispatch() is waiting for the archive.
void LKiroUISession::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void LKiroUISession::setConnectionState(ConnectionState::Enum state)
{
    if (state == m_connectionState)
        return;
    qInfo().noquote() << "connection:" << QMetaEnum::fromType<ConnectionState::Enum>().valueToKey(state);
    m_connectionState = state;
    emit connectionStateChanged();
}

// Bound to the Failed state, because m_failure itself is kept until the next load starts; without
// the test an old cause would still show after the state has moved on.
QString LKiroUISession::failureKey() const
{
    const char *key = m_connectionState == ConnectionState::Failed ? m_failure.languageKey() : nullptr;
    return key ? QString::fromLatin1(key) : QString();
}

QString LKiroUISession::failureSubject() const
{
    return m_connectionState == ConnectionState::Failed ? m_failure.subject : QString();
}

// Logs the cause m_failure describes. Without one the code and the details of the reply must do:
// code 5 with the details "busy" logs "code 5, busy". The view gets the failure as well, so this
// has to run before the message that ends the load.
void LKiroUISession::reportFailure(int code)
{
    QString cause = m_failure.describe();
    if (cause.isEmpty()) {
        cause = QStringLiteral("code %1").arg(code);
        if (!m_replyDetails.isEmpty())
            cause += QStringLiteral(", ") + m_replyDetails;
    }
    qWarning().noquote() << "project not loaded:" << cause;
    if (m_loadController)
        m_loadController->describeFailure(m_loadId, m_failure);
}

// Chooses how a successful load ends. With nothing left unread it is None, which just closes the
// bar; otherwise the notices go to the view first, so that the Loaded message can show them.
int LKiroUISession::loadedMessage()
{
    if (m_unreadSections.isEmpty())
        return LoadMessage::None;
    for (const Synchronizer::LoadFailure &section : qAsConst(m_unreadSections))
        qWarning().noquote() << "project loaded, but" << section.describe();
    if (m_loadController)
        m_loadController->describeNotices(m_loadId, m_unreadSections);
    return LoadMessage::Loaded;
}

void LKiroUISession::setProjectInfo(const QJsonObject &info)
{
    m_projectInfo = info;
    emit projectInfoChanged();
}

// The keeper ---------------------------------------------------------------------

void LKiroUISession::installQmlGlobal(IProjectSources *global)
{
    // The old keeper's connections go first; if they stayed, its destruction would run the lambda
    // below and clear the new keeper.
    disconnect(m_settingsConnection);
    disconnect(m_globalGoneConnection);
    KiroUISession::setQmlGlobal(global);
    if (!global)
        return;
    QObject *object = global->sourcesObject();
    // The string form is needed because the interface gives out a plain QObject, whose static type
    // lacks this signal. Queued, since the slot may wait in a whole load, which must not happen
    // inside the keeper's emit.
    m_settingsConnection = connect(object, SIGNAL(projectSettingsChanged()), this, SLOT(onProjectSettingsChanged()),
                                   Qt::QueuedConnection);
    m_globalGoneConnection = connect(object, &QObject::destroyed, this, [this] { installQmlGlobal(nullptr); });
}

void LKiroUISession::setQmlGlobal(IProjectSources *global)
{
    // The keeper's signal tells of later changes only, so its present record is applied here. The
    // call returns when that load has ended, as dispatch() waits inside it.
    installQmlGlobal(global);
    if (global && !refusedWhileLoading())
        applySettings(global->projectSettings(), true);
}

void LKiroUISession::releaseProject()
{
    // During a load dispatch() or kpzLoaded() is still on the stack and uses the project, so the
    // load is only told to end; finishRelease() does the rest once it has.
    if (m_loading) {
        // The running load ends silently; what it leaves goes when it has.
        m_releasePending = true;
        abortLoad(-2);
    } else {
        releaseCurrentProject();
    }
    installQmlGlobal(nullptr);
    KiroUISession::releaseProject();
}

void LKiroUISession::openCloudCode(const QString &code)
{
    ProjectSourceRules::openCloudCode(m_qmlGlobal, code);
}

void LKiroUISession::onProjectSettingsChanged()
{
    if (refusedWhileLoading())
        return;
    // A source chosen at the keeper starts afresh: the ways back gathered by portal jumps belong
    // to the source before it.
    if (!m_history.isEmpty()) {
        m_history.clear();
        emit canReturnChanged();
    }
    if (m_qmlGlobal)
        switchSource(m_qmlGlobal->projectSettings(), true);
}

// Sources ------------------------------------------------------------------------

QJsonObject LKiroUISession::normalizeSettings(const QJsonObject &settings, bool *isAuth) const
{
    return ProjectSourceRules::normalizeSettings(settings, isAuth, m_authData);
}

// A refusal is shown here and waited for until the user closes it. dispatch() then goes on with
// code -3, for which showOutcome() shows nothing more. The caller learns of it through failed,
// which may be null.
QUrl LKiroUISession::cloudUrl(const QString &code, bool *failed)
{
    bool refused = false;
    QString refusedSetting;
    const QUrl url = ProjectSourceRules::cloudUrl(code, m_storageBases, &refused, &refusedSetting);
    if (refused && !refusedSetting.isEmpty()) {
        // The code is fine; the storage it names is not set up to be used.
        m_failure = Synchronizer::LoadFailure(Synchronizer::LoadFailure::CloudBaseInvalid, refusedSetting);
        reportFailure(-3);
        waitForMessage(LoadMessage::ProjectFailed);
    } else if (refused) {
        // Links reach here from outside: the log gets the code cut short.
        qWarning().noquote() << "cloud code refused:" << ProjectSourceRules::shownCloudCode(code);
        waitForMessage(LoadMessage::CloudCode);
    }
    if (failed)
        *failed = refused;
    return url;
}

QUrl LKiroUISession::brokerUrl(const QString &host, int port, const QString &user, bool ssl)
{
    return ProjectSourceRules::brokerUrl(host, port, user, ssl);
}

void LKiroUISession::openUrl(const QUrl &url, int targetLocationId, int returnLocationId)
{
    onGotoProject(url, targetLocationId, returnLocationId);
}

// Guards the entry points that events can reach while a load waits in a nested loop. A second
// dispatch() in there would overwrite the load id, phase and abort code of the first.
bool LKiroUISession::refusedWhileLoading()
{
    if (!m_loading)
        return false;
    qWarning().noquote() << "invalid project dicpatching";
    return true;
}

bool LKiroUISession::stopTransfer()
{
    // Nothing runs, so there is nothing to stop and this counts as success. Otherwise the result
    // is that of reportingErrors(). m_stopping is set just for the call, where
    // sessionIsReadyChanged() reads it.
    if (session().kpzType() == ProjectType::empty)
        return true;
    // The connection goes because it is stopped, not lost.
    m_stopping = true;
    const bool stopped = session().reportingErrors([this] { session().kpzStop(); });
    m_stopping = false;
    return stopped;
}

void LKiroUISession::releaseCurrentProject()
{
    // Subscriptions are given back while the transfer still runs, since unsubscribeWebTopics()
    // reaches the broker only through the session's MQTT manager. The transfer stops next, and the
    // model goes last.
    if (m_project) {
        m_project->unsubscribePresets();
        unsubscribeWebTopics();
    }
    stopTransfer();
    if (m_active)
        unloadProject();
}

// Returns 1 when a project was loaded, -1 when the load failed and 0 when none was tried: refused,
// put off until the resume, or a record that names no usable source. The return stack steps
// further back on -1 only.
int LKiroUISession::switchSource(const QJsonObject &settings, bool remember)
{
    if (refusedWhileLoading())
        return 0;
    // Tested before the release, so that the current project stays in memory until the resume
    // brings the new source.
    if (session().isPaused())
        return deferUntilResume(settings);
    releaseCurrentProject();
    return applySettings(settings, remember);
}

int LKiroUISession::deferUntilResume(const QJsonObject &record)
{
    // Decision: the session takes no transfer while paused, so a source
    // applied then waits for the resume, which applies the current settings
    // again. Until then projectInfo shows the record as pending rather than
    // as no source.
    qInfo().noquote() << "project source applied on resume";
    // setPaused(false) finds this flag and has the keeper announce its settings again.
    m_resumePending = true;
    QJsonObject pending = withoutPassword(record);
    pending.insert(QStringLiteral("pending"), true);
    setProjectInfo(pending);
    // Not -1: onGotoProject() would take that for a failed load and go back to the source it came
    // from.
    return 0;
}

int LKiroUISession::applySettings(const QJsonObject &settings, bool remember)
{
    const int result = dispatch(settings, remember);
    // A failure is not final while the return stack holds entries, because the callers then try
    // the next one. The view hears false only when no way back is left.
    if (result > 0) {
        if (m_loadController)
            m_loadController->sourceApplied(true);
        // Possible only now: the hash topic contains the project number, which loadArchive() gives
        // the MQTT manager.
        subscribeWebTopics();
    } else if (result < 0 && m_history.isEmpty() && m_loadController) {
        m_loadController->sourceApplied(false);
    }
    return result;
}

int LKiroUISession::dispatch(const QJsonObject &settings, bool remember)
{
    bool isAuth = false;
    const QJsonObject normalised = normalizeSettings(settings, &isAuth);
    qInfo().noquote() << " project source:" << settings.value(QLatin1String("type")).toString();
    // An empty record stands for no source at all. A type that is no key of ProjectType is shown
    // in projectInfo as it came, without its password, but nothing is loaded.
    if (normalised.isEmpty()) {
        setProjectInfo(emptyRecord());
        return 0;
    }
    const int type = enumKeyToValue<ProjectType::Enum>(normalised.value(QLatin1String("type")).toString());
    if (!ProjectType::isKnown(type)) {
        setProjectInfo(withoutPassword(settings));
        return 0;
    }
    if (m_loadController)
        m_loadController->purgeContexts();
    // The checks of switchSource() once more, because setQmlGlobal() comes through applySettings()
    // directly and has not tested for a pause.
    if (refusedWhileLoading())
        return 0;
    if (session().isPaused())
        return deferUntilResume(normalised);

    // Each load gets an id of its own for the view, and what the last one left is reset before any
    // loop runs. An m_abortCode of -1 kept from an earlier cancel would end this load at the user
    // selection.
    m_loadId = QUuid::createUuid();
    m_resumePending = false;
    m_failure = Synchronizer::LoadFailure();
    setLoading(true);
    setConnectionState(ConnectionState::Connecting);
    m_activatedInLoad = false;
    m_abortCode = 0;
    if (m_loadController)
        m_loadController->showLoadState(m_loadId, 0, LoadMessage::None, nullptr);

    // The parameters travel as a byte stream without type marks, so order and types are a contract
    // with the reader. That is why the values are cast: an int takes four bytes here, a bool one.
    QByteArray parameters;
    QDataStream stream(&parameters, QIODevice::ReadWrite);
    System::ProjectSrc::Enum kind = System::ProjectSrc::Demo;
    QString password;
    bool cloudFailed = false;
    const System::CoreOptions *options = System::CoreOptions::instance();
    switch (type) {
    case ProjectType::embedded:
    case ProjectType::file:
        stream << normalised.value(QLatin1String("path")).toString();
        break;
    case ProjectType::cloud:
        // cloudUrl() may show a refusal and wait for the user right here; cloudFailed then keeps
        // the transfer from being started.
        stream << cloudUrl(normalised.value(QLatin1String("path")).toString(), &cloudFailed)
               << int(options ? options->cloudConnectionAttemps() : 1);
        break;
    case ProjectType::broker:
        stream << brokerUrl(normalised.value(QLatin1String("host")).toString(),
                            normalised.value(QLatin1String("port")).toInt(),
                            normalised.value(QLatin1String("user")).toString(),
                            normalised.value(QLatin1String("ssl")).toBool(false))
               << int(options ? options->iotConnectionAttemps() : 1) << bool(options ? options->useProxy() : false);
        kind = System::ProjectSrc::MQTT;
        break;
    case ProjectType::server:
        stream << QHostAddress(normalised.value(QLatin1String("ip")).toString())
               << qint16(normalised.value(QLatin1String("port")).toInt())
               << bool(options ? options->useProxy() : false);
        kind = System::ProjectSrc::Nesk;
        break;
    default:
        break;
    }
    // Only these two kinds take a password, and it travels beside the parameters, not in them.
    // Without a keeper only one that the record carries itself can be used.
    if (type == ProjectType::broker || type == ProjectType::server)
        password = m_qmlGlobal ? m_qmlGlobal->passwordFor(normalised)
                               : normalised.value(QLatin1String("pass")).toString();

    // Has to be set before kpzStart(), because the provider installed in the constructor passes
    // this value to the controller session at each use.
    if (System::CoreOptions *writable = System::CoreOptions::instance())
        writable->setProjectSrc(kind);
    if (m_loadController) {
        m_loadController->setCanInterrupt(m_loadId, type == ProjectType::cloud || type == ProjectType::broker
                                                         || type == ProjectType::server);
        m_loadController->setSourceKind(int(kind));
    }

    // Stands when the cloud address was refused, and showOutcome() then adds nothing.
    int code = -3;
    if (!cloudFailed) {
        try {
            // The call only starts the transfer; the loop below waits until kpzLoaded() or
            // abortLoad() exits it with a code. As kpzLoaded() is connected queued, an answer that
            // comes at once still finds the loop running and the phase set.
            session().kpzStart(type, parameters, password);
            m_phase = Phase::Connecting;
            code = m_dispatchLoop.exec();
        } catch (const Synchronizer::SessionError &error) {
            qCritical().noquote() << "session error:" << error.message();
            code = Synchronizer::LKiroSession::SessionFailure;
        }
        m_phase = Phase::Idle;
    }
    // Not needed past the transfer, and showOutcome() below may wait a long time for the user.
    password.clear();
    // A reply that claims success without a project is no success.
    if (code == 0 && !m_activatedInLoad)
        code = LoadMessage::ProjectFailed;

    // Failed from the moment the outcome shows (its message waits for the
    // user) to the next load; a cancel or a pause is no failure.
    const bool failed = code != 0 && code != -1 && code != -2;
    if (failed)
        setConnectionState(ConnectionState::Failed);
    // Returns after the user has closed the message, where the outcome has one to wait for. A
    // pause during that wait sets m_resumePending.
    const bool success = showOutcome(code);
    // A load that ended without a project leaves no transfer behind while paused.
    if (code == -2)
        stopTransfer();
    // Cleared after showOutcome() and not before, since reportFailure() still puts the details in
    // the log.
    m_replyCode = 0;
    m_replyDetails.clear();
    // After a success the state is left as sessionIsReadyChanged() has set it.
    if (!success)
        setConnectionState(failed ? ConnectionState::Failed : ConnectionState::None);
    setLoading(false);
    if (success && remember && m_qmlGlobal && m_root)
        nameSource(settings, normalised, isAuth);
    // The whole normalised record is kept, because onGotoProject() puts it on the return stack to
    // load it again; QML gets it without the password.
    if (success)
        m_currentRecord = normalised;
    setProjectInfo(success ? withoutPassword(normalised) : emptyRecord());
    // A release asked for during the load happens here, when the flags are settled and no loop of
    // this load waits any more.
    finishRelease();
    return success ? 1 : -1;
}

// Shows the message and waits until the user closes it. Returns -2 when a pause or a release ended
// the wait, and 0 at once without a view.
int LKiroUISession::waitForMessage(int kind)
{
    if (!m_loadController)
        return 0;
    if (m_abortCode == -2) {
        // Paused (or released) before the message could show: the load ends silently.
        m_resumePending = true;
        m_loadController->showLoadState(m_loadId, 2, LoadMessage::None, nullptr);
        return -2;
    }
    // The phase is restored afterwards, since the wait may come before or after the transfer.
    // While it is Message, kpzLoaded() ignores archives and a late reply cannot end the wait.
    const Phase before = m_phase;
    m_phase = Phase::Message;
    m_loadController->showLoadState(m_loadId, 1, kind, &m_dispatchLoop);
    // The loop of dispatch() can serve here because its own exec() has not begun yet (from
    // cloudUrl()) or has returned (from showOutcome()). The view quits it when the message is
    // closed, and abortLoad() exits it too.
    const int result = m_dispatchLoop.exec();
    m_phase = before;
    if (result == -2)
        m_resumePending = true;
    return result;
}

// Ends the display in the way the code asks for and tells whether a project is there, which is
// true for 0 alone.
bool LKiroUISession::showOutcome(int code)
{
    auto end = [this](int stage) {
        if (m_loadController)
            m_loadController->showLoadState(m_loadId, stage, LoadMessage::None, nullptr);
    };
    switch (code) {
    case -3:
        return false;
    case -2:
        m_resumePending = true;
        end(2);
        return false;
    case -1:
        waitForMessage(LoadMessage::Cancelled);
        return false;
    // No loop is passed and none is waited for: a message about unread sections stays open while
    // the project already runs.
    case 0: {
        const int kind = loadedMessage();
        if (m_loadController)
            m_loadController->showLoadState(m_loadId, 1, kind, nullptr);
        return true;
    }
    case 1:
        reportFailure(code);
        waitForMessage(LoadMessage::FileVersion);
        return false;
    case 2:
        waitForMessage(LoadMessage::AccessDenied);
        return false;
    // The bar closes without a message; the password field of the local-server page shows the
    // error instead.
    case 3:
        reportFailure(code);
        end(1);
        if (m_loadController)
            m_loadController->showServerPasswordError();
        return false;
    default:
        // Codes above 3 and below -3: the project could not be had.
        reportFailure(code);
        waitForMessage(LoadMessage::ProjectFailed);
        return false;
    }
}

// Needs m_root and m_qmlGlobal, which dispatch() tests before the call.
void LKiroUISession::nameSource(const QJsonObject &settings, const QJsonObject &normalised, bool isAuth)
{
    const QString title = m_root->projectTitle();
    // The settings as they came are kept here, not the normalised record: the next start has to go
    // through the user service again.
    if (isAuth) {
        m_qmlGlobal->setAuthParams(settings);
        m_qmlGlobal->setCurrentAuthUrl(settings.value(QLatin1String("url")).toString());
        return;
    }
    const QString type = normalised.value(QLatin1String("type")).toString();
    if (type == QLatin1String("file")) {
        m_qmlGlobal->nameFileProject(title, normalised.value(QLatin1String("path")).toString());
    } else if (type == QLatin1String("cloud")) {
        m_qmlGlobal->nameCloudProject(title, normalised.value(QLatin1String("path")).toString());
    } else if (type == QLatin1String("broker")) {
        m_qmlGlobal->nameIotProject(title, normalised.value(QLatin1String("host")).toString(),
                                    normalised.value(QLatin1String("port")).toInt());
    } else if (type == QLatin1String("server")) {
        // The address comes from the keeper's current list entry, not from the record. An index
        // outside the list names nothing.
        const QJsonArray servers = m_qmlGlobal->serversRecent();
        const int current = m_qmlGlobal->currentServer();
        if (current >= 0 && current < servers.size()) {
            const QJsonObject entry = servers.at(current).toObject();
            m_qmlGlobal->nameServerProject(title, entry.value(QLatin1String("ip")).toString(),
                                           entry.value(QLatin1String("port")).toInt());
        }
    }
}

void LKiroUISession::finishRelease()
{
    if (!m_releasePending)
        return;
    // Cleared first, so that a further call during the release finds nothing left to do.
    m_releasePending = false;
    releaseCurrentProject();
}

// The session's outcome ----------------------------------------------------------------

void LKiroUISession::kpzLoaded(const QByteArray &data, bool isArchive)
{
    if (!isArchive) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(data, &error);
        const QJsonObject reply = document.object();
        // Stays 0 when the reply is no JSON object, so a broken reply and one without an error
        // code are handled alike below.
        int code = 0;
        if (error.error == QJsonParseError::NoError && document.isObject()) {
            code = readJsonValue<int>(reply, "code", true);
            m_replyDetails = readJsonValue<QString>(reply, "details", true);
            m_failure = Synchronizer::LoadFailure::readFrom(reply);
        }
        if (code == 0) {
            // No code to go by: a load fails with it, a running project stays.
            if (m_active && !m_loading) {
                qWarning().noquote() << "reply without an error code ignored";
                return;
            }
            code = LoadMessage::ProjectFailed;
        }
        // A reply with a code ends a running project even when no load is waiting for it.
        if (m_project) {
            m_project->unsubscribePresets();
            unsubscribeWebTopics();
        }
        if (m_active)
            unloadProject();
        m_replyCode = code;
        // Only a wait for the transfer may be answered. An open message waits in the same loop,
        // and the code would end it in the user's place.
        if (m_phase == Phase::Connecting)
            m_dispatchLoop.exit(code);
        return;
    }

    // Taking an archive now would drop the project that is being read or built further up the
    // stack.
    if (m_loading && m_phase != Phase::Connecting) {
        qWarning().noquote() << "project archive ignored: a load is running";
        return;
    }
    if (m_project) {
        m_project->unsubscribePresets();
        unsubscribeWebTopics();
    }
    if (m_active)
        unloadProject();

    // With m_loading set and the phase Connecting, dispatch() waits below on the stack. It owns
    // the load id and the outcome, and this call just hands it the code. Otherwise the load is
    // begun and ended here.
    const bool withinDispatch = m_loading;
    if (!withinDispatch) {
        // A new archive of the running transfer (after a reconnect): a load of its own.
        setLoading(true);
        m_failure = Synchronizer::LoadFailure();
        m_loadId = QUuid::createUuid();
        m_abortCode = 0;
        m_activatedInLoad = false;
        if (m_loadController)
            m_loadController->showLoadState(m_loadId, 0, LoadMessage::None, nullptr);
    }
    const int code = loadArchive(data);
    if (withinDispatch) {
        m_phase = Phase::Connecting;
        // The loop is no longer running once abortLoad() has told it to exit, and that earlier
        // code then stands.
        if (m_dispatchLoop.isRunning())
            m_dispatchLoop.exit(code);
        return;
    }
    m_phase = Phase::Idle;
    setLoading(false);
    // Success, cancel and pause are no failures, and a refused login (2) has a message of its own.
    if (code != 0 && code != -1 && code != -2 && code != 2)
        reportFailure(code);
    const int loaded = code == 0 ? loadedMessage() : LoadMessage::None;
    // No loop is passed, as no caller waits for this load. Only a pause (-2) takes stage 2, where
    // the bar goes at once; the other codes end with stage 1 and their message.
    if (m_loadController)
        m_loadController->showLoadState(m_loadId, code == -2 ? 2 : 1, code == 0 ? loaded
                                                                  : code == 2      ? LoadMessage::AccessDenied
                                                                  : code == 1      ? LoadMessage::FileVersion
                                                                  : code == -1     ? LoadMessage::Cancelled
                                                                  : code == -2     ? LoadMessage::None
                                                                                   : LoadMessage::ProjectFailed,
                                         nullptr);
    // applySettings() does this for the loads of dispatch(); this one has no caller to do it.
    if (code == 0)
        subscribeWebTopics();
    finishRelease();
}

// Reads the archive, logs a user in, builds the model and activates it. Returns 0, the abort code,
// 1 for an unreadable archive, 2 for a refused login or ProjectFailed. Each exit before
// activateProject() sets the status back to Empty and, once m_root is set, drops the half-loaded
// project.
int LKiroUISession::loadArchive(const QByteArray &data)
{
    setStatus(ProjectStatus::Loading);
    if (m_loadController)
        m_loadController->setCanInterrupt(m_loadId, false);

    m_phase = Phase::Reading;
    m_unreadSections.clear();
    {
        Synchronizer::KpzDataLoader loader(&m_stepLoop, &data, Synchronizer::FirmwarePartFlags(7), true);
        // The scene builds its meshes from the models' subsurfaces; nothing
        // reads the raw geometry sections, which can be a large part of it.
        loader.skipSections(Synchronizer::SectionFlags(Bam::EntityType::Vertex | Bam::EntityType::Index));
        const bool interrupted = loader.runInThread(500);
        if (interrupted || loader.failed()) {
            m_failure = loader.failure();
            setStatus(ProjectStatus::Empty);
            // A cancel or a pause passes its own code on; an archive that could not be read gives
            // 1, which shows as FileVersion.
            return interrupted && m_abortCode < 0 ? m_abortCode : 1;
        }
        m_root = loader.root();
        m_unreadSections = loader.unreadSections();
    }
    // The full index; a demo project gets its Exchange mailboxes here.
    const System::CoreOptions *options = System::CoreOptions::instance();
    m_index = QSharedPointer<Bam::ProjectIndex>::create(m_root, options ? options->demoExchangePassword() : QString());
    m_scan = QSharedPointer<Zenkot::Scan>::create();
    setStatus(ProjectStatus::Loaded);

    // The login comes before the build because init() takes the home and the root location from
    // m_userId.
    m_phase = Phase::SelectingUser;
    const int user = loginProjectUser();
    if (user < 1) {
        setStatus(ProjectStatus::Empty);
        dropLoadedProject();
        // A pause ends the load silently; anything else is a refused login.
        return user == -2 ? -2 : 2;
    }

    m_phase = Phase::Building;
    // Before the model is built: the state topics of its objects carry the number.
    if (const QSharedPointer<Synchronizer::MQTTManagerObject> topics = session().mqttManager())
        topics->setProjectId(m_root->projectId());
    bool built = false;
    {
        Synchronizer::Initializer initializer(&m_stepLoop, this);
        const bool interrupted = initializer.runInThread(100);
        // The pending pointers are tested as well, since activateProject() uses them without a
        // check.
        built = !interrupted && !initializer.failed() && m_pendingProject && m_pendingEntities;
        if (interrupted && m_abortCode < 0) {
            dropLoadedProject();
            setStatus(ProjectStatus::Empty);
            return m_abortCode;
        }
    }
    if (!built) {
        dropLoadedProject();
        setStatus(ProjectStatus::Empty);
        return LoadMessage::ProjectFailed;
    }
    activateProject();
    // Proves to dispatch() that its code 0 comes from an activated project.
    m_activatedInLoad = true;
    return 0;
}

// Builds the model in local pointers and leaves m_project and m_entities alone; activateProject()
// takes the result over on the main thread.
void LKiroUISession::init(QThread *thread)
{
    const Bam::Root &root = *m_root;
    QSharedPointer<Entities::Project> project(new Entities::Project(nullptr, root));
    QSharedPointer<Entities::FRLEntities> entities(
        new Entities::FRLEntities(&session(), m_eventsController, m_alarmsController, root.projectId()));
    project->subscribePresets(entities);
    entities->build(root, *m_index);
    project->setForceInit(session().kpzType() != ProjectType::broker);

    // The project's home for this user is the fallback. A home stored on this device goes before
    // it, but only if the index still knows the place: a stored 12 that the project has lost
    // leaves home unchanged.
    int home = root.userHomeLocationId(m_userId);
    if (const System::CoreOptions *options = System::CoreOptions::instance()) {
        const int stored = options->homeLocation(root.projectId(), m_userId);
        if (stored >= 0 && m_index->locationIndex(stored) >= 0)
            home = stored;
    }
    project->setHomeLocId(home);
    project->setUserLocId(root.userRootLocationId(m_userId));
    project->buildLocations(root, *m_index);

    // Has to happen here and not in activateProject(): Qt lets an object be moved only from the
    // thread it lives in.
    project->moveToThread(thread);
    entities->moveToThread(thread);
    // Read by the main thread only after the loader's thread has ended.
    m_pendingProject = project;
    m_pendingEntities = entities;
}

void LKiroUISession::activateProject()
{
    m_project = m_pendingProject;
    m_entities = m_pendingEntities;
    m_pendingProject.reset();
    m_pendingEntities.reset();
    m_active = true;
    // Without constraints the session gets no map at all. Constraints that arrive later come
    // through updateProjectConstraints().
    if (!m_authData->constraints().isEmpty())
        session().setAccessRights(accessMap());
    // The history's variables are guarded by this mutex; unloadProject() takes the same lock to
    // undo the subscription.
    if (const QSharedPointer<Entities::HistoryObject> &history = m_entities->history()) {
        QMutexLocker lock(history->variableMutex());
        history->subscribe();
    }
    const bool requestNow = session().kpzType() != ProjectType::broker;
    m_entities->createNeskMediators(requestNow);
    m_entities->createDaliMediators(requestNow, m_scan.data());
    m_entities->startEventsSchedulers();
    setStatus(ProjectStatus::Active);
    // A place the project lacks, or one outside the area of the user who
    // logged in (a way back taken by another user): the project opens at
    // that user's home.
    if (m_startLocationId >= 0 && !m_project->location(m_startLocationId)) {
        if (m_index->locationIndex(m_startLocationId) >= 0)
            qInfo().noquote() << "location" << m_startLocationId
                              << "is outside the user's area: the project opens at home";
        m_startLocationId = -1;
    }
    qInfo().noquote() << "project active:" << m_root->projectTitle();
    emit projectChanged(m_project, m_startLocationId);
    // The target counts for one load only; kept, it would send the next project to a place picked
    // for this one.
    m_startLocationId = -1;
    connectProject();
}

// May be called again for a connected project, as the tests skip handles that are still valid. The
// connections are queued because the handlers can destroy the model, which must not happen inside
// the code that emitted the signal.
void LKiroUISession::connectProject()
{
    if (!m_hashConnection)
        m_hashConnection = connect(&session(), &Synchronizer::LKiroSession::kpzHashChanged, this,
                                   &LKiroUISession::onKpzHashChanged, Qt::QueuedConnection);
    if (!m_gotoProjectConnection)
        m_gotoProjectConnection =
            connect(this, &LKiroUISession::gotoProject, this, &LKiroUISession::onGotoProject, Qt::QueuedConnection);
    if (!m_gotoPreviousConnection)
        m_gotoPreviousConnection =
            connect(this, &LKiroUISession::gotoPrevious, this, &LKiroUISession::onGotoPrevious, Qt::QueuedConnection);
}

void LKiroUISession::disconnectProject()
{
    // The handles are emptied too, since connectProject() takes an empty one as the sign to
    // connect again.
    for (QMetaObject::Connection *connection :
         {&m_hashConnection, &m_gotoProjectConnection, &m_gotoPreviousConnection}) {
        if (*connection)
            disconnect(*connection);
        *connection = QMetaObject::Connection();
    }
}

void LKiroUISession::unloadProject()
{
    // The model is freed near the end, after the handlers are cut, the event schedulers stopped
    // and the history unsubscribed. m_active falls only after that.
    m_bamCfg->setLogged(false);
    setStatus(ProjectStatus::Empty);
    disconnectProject();
    if (m_eventsController)
        m_eventsController->clear();
    if (m_alarmsController)
        m_alarmsController->clear();
    if (m_entities) {
        m_entities->stopEventsSchedulers();
        if (const QSharedPointer<Entities::HistoryObject> &history = m_entities->history()) {
            QMutexLocker lock(history->variableMutex());
            history->unsubscribe();
        }
    }
    m_userId = -1;
    // onGotoProject() copies the record before it switches, so the way back is not lost here.
    // While it is empty, projectInfo serves instead.
    m_currentRecord = QJsonObject();
    dropLoadedProject();
    session().clearAccessRights();
    m_active = false;
    setConnectionState(ConnectionState::None);
}

// Frees the model, half-built or complete, and leaves status, user and m_active to the caller.
// Project and entities go before the root and the index they were built from.
void LKiroUISession::dropLoadedProject()
{
    m_pendingProject.reset();
    m_pendingEntities.reset();
    m_project.reset();
    m_entities.reset();
    m_root = QSharedDataPointer<Bam::Root>();
    m_index.reset();
    m_scan.reset();
}

// Cancel, pause, return stack, new archives --------------------------------------

void LKiroUISession::abortLoad(int code)
{
    // Kept for the moments when no loop is there to be told: waitForMessage() and
    // loginProjectUser() look at it before they wait.
    m_abortCode = code;
    if (session().kpzType() != ProjectType::empty && !session().isPaused())
        session().reportingErrors([this] { session().kpzCancel(); });
    // The inner wait goes first. When m_stepLoop runs during a dispatch(), m_dispatchLoop is
    // further out on the stack; loadArchive() returns the code and kpzLoaded() passes it outwards.
    if (m_stepLoop.isRunning())
        m_stepLoop.exit(code);
    else if (m_dispatchLoop.isRunning())
        m_dispatchLoop.exit(code);
}

void LKiroUISession::cancelLoading()
{
    if (m_loadController)
        m_loadController->setCanInterrupt(m_loadId, false);
    if (!m_loading) {
        qWarning().noquote() << "cancel while idling";
        return;
    }
    // The load is not over yet when this returns; the loops unwind afterwards and dispatch() shows
    // the Cancelled message.
    abortLoad(-1);
}

void LKiroUISession::setPaused(bool pause)
{
    if (pause) {
        if (m_loadController)
            m_loadController->closeLoadMessage(m_loadId);
        // A running load is broken off, not held: it ends without a message, and dispatch() stops
        // the transfer and notes the resume.
        if (m_loading) {
            abortLoad(-2);
            return;
        }
        if (!session().isPaused()) {
            session().reportingErrors([this] { session().kpzSetPaused(true); });
            if (m_entities)
                m_entities->stopEventsSchedulers();
        }
        return;
    }
    if (session().isPaused()) {
        session().reportingErrors([this] { session().kpzSetPaused(false); });
        // When a source is waiting, the schedulers of the old project stay off, since the
        // announcement below has it replaced.
        if (m_entities && !m_resumePending)
            m_entities->startEventsSchedulers();
    }
    // The flag stays set here; dispatch() clears it when the new load really starts.
    if (m_resumePending && m_qmlGlobal)
        m_qmlGlobal->announceProjectSettings();
}

void LKiroUISession::onKpzHashChanged(const QByteArray &hash)
{
    // A portal project stays as it is, with its handlers.
    if (!m_history.isEmpty())
        return;
    if (refusedWhileLoading())
        return;
    qInfo().noquote() << "new project archive announced:" << hash;
    // Cut before the switch, so that further announcements stay out of the reload;
    // activateProject() connects again. The source is the same, so it is not remembered anew.
    disconnectProject();
    if (m_qmlGlobal)
        switchSource(m_qmlGlobal->projectSettings(), false);
}

void LKiroUISession::onGotoProject(const QUrl &url, int targetLocationId, int returnLocationId)
{
    QString refusal;
    const QJsonObject record = ProjectSourceRules::openUrl(url, &refusal);
    if (record.isEmpty()) {
        // A tap that does nothing tells whoever set the portal up why. An
        // invalid URL is not shown: only a valid one drops its password.
        const QString shown = url.isValid()
            ? QStringLiteral(" \"%1\"").arg(loggedExcerpt(url.toString(QUrl::RemovePassword), 160))
            : QString();
        qWarning().noquote() << QStringLiteral("Portal URL%1 opens nothing: %2").arg(shown, refusal);
        return;
    }
    if (refusedWhileLoading())
        return;
    // activateProject() reads this when the new project is up, so it has to be set before the
    // switch.
    m_startLocationId = targetLocationId;
    disconnectProject();
    // With no project loaded the shown record is the way back. Its pending mark belongs to the
    // display and not to the source.
    QJsonObject current = m_currentRecord.isEmpty() ? m_projectInfo : m_currentRecord;
    current.remove(QStringLiteral("pending"));
    // Pushed before the switch, so that applySettings() does not report a failure while there is
    // still a way back.
    m_history.append({current, returnLocationId});
    int result = switchSource(record, false);
    // A failed jump goes back at once: from A to B, when B does not load, A is taken from the
    // stack and opened at its return location. A result of 0 ends the loop as well, because the
    // source then waits for the resume.
    while (result < 0 && !m_history.isEmpty()) {
        const HistoryEntry entry = m_history.takeLast();
        m_startLocationId = entry.locationId;
        result = switchSource(entry.settings, false);
    }
    // A switch put off by a pause leaves the old project loaded, and its handlers were cut above.
    if (m_active)
        connectProject();
    emit canReturnChanged();
}

void LKiroUISession::onGotoPrevious()
{
    if (refusedWhileLoading())
        return;
    disconnectProject();
    // Takes entries from the newest on until one loads or is put off: with A and B on the stack, a
    // failing B leads to A.
    while (!m_history.isEmpty()) {
        const HistoryEntry entry = m_history.takeLast();
        m_startLocationId = entry.locationId;
        if (switchSource(entry.settings, false) >= 0)
            break;
    }
    if (m_active)
        connectProject();
    emit canReturnChanged();
}

// The order decides: a wanted stop is no loss, and a running project is Lost rather than
// Connecting. When none of the cases holds the state stays, so Failed outlives the end of its
// transfer.
void LKiroUISession::sessionIsReadyChanged(bool ready)
{
    if (ready)
        setConnectionState(ConnectionState::Connected);
    else if (m_stopping)
        setConnectionState(ConnectionState::None);
    else if (m_active)
        setConnectionState(ConnectionState::Lost); // the client reconnects on its own
    else if (m_loading)
        setConnectionState(ConnectionState::Connecting);
}

QJsonObject LKiroUISession::outline() const
{
    return projectOutline(m_project.data(), m_root ? m_root->projectTitle() : QString());
}

// Project users ------------------------------------------------------------------------

QString LKiroUISession::passwordDigest(const QString &password, int hashType)
{
    switch (hashType) {
    case Bam::HashType::None:
        return password;
    case Bam::HashType::Md5:
    case Bam::HashType::Sha1:
    case Bam::HashType::Sha256:
    case Bam::HashType::Sha384:
    case Bam::HashType::Sha512:
        // The cast holds only while the listed HashType values equal those of
        // QCryptographicHash::Algorithm. The result is lowercase hex, 32 characters for Md5 and 64
        // for Sha256.
        return QString::fromLatin1(
            QCryptographicHash::hash(password.toLatin1(), QCryptographicHash::Algorithm(hashType)).toHex());
    default:
        return QString();
    }
}

// Returns 1 when the load may go on. Anything below means no login: -1 when the choice was
// cancelled, or the code of an abort.
int LKiroUISession::loginProjectUser()
{
    bool anyUser = false;
    QStringList logins;
    QList<bool> needsPassword;
    for (const auto &user : m_root->users) {
        // A null user keeps its row in both lists, because checkPassword() uses the chosen row as
        // the index into m_root->users.
        logins.append(user ? user->login : QString());
        // A user whose password is empty logs in without typing one.
        needsPassword.append(user && !user->checkPassword(QString()));
        if (!user)
            continue;
        anyUser = true;
        // The user-service account logs in silently when the project knows it.
        if (!m_authData->login().isEmpty() && m_authData->login() == user->login
            && user->checkPassword(m_authData->password())) {
            m_userId = user->id;
            return 1;
        }
    }
    if (!anyUser)
        return 1;
    // An abort may have come while no loop was running; the wait below would then not hear of it.
    if (m_abortCode != 0)
        return m_abortCode;
    if (m_loadController)
        m_loadController->showUserSelection(m_loadId, logins, needsPassword);
    else
        qWarning().noquote() << "a project user must log in, but nothing shows the list";
    // selectUser() ends this wait with 1 or -1, abortLoad() with its own code.
    return m_stepLoop.exec();
}

void LKiroUISession::checkPassword(int idx, const QString &pwd)
{
    // Calls that come after the selection has ended, or for a row the project lacks, are dropped.
    if (m_phase != Phase::SelectingUser || !m_root || idx < 0 || idx >= m_root->users.size())
        return;
    const Bam::User *user = m_root->users.at(idx).constData();
    if (!user)
        return;
    // Asked before the password is compared, so a right one that comes too soon is refused too,
    // but is not counted as a failed try.
    if (!m_passwordThrottle.allowed()) {
        qWarning().noquote() << QStringLiteral("project user login refused: next try in %1 ms")
                                    .arg(m_passwordThrottle.remainingMs());
        if (m_loadController)
            m_loadController->markWrongPassword(m_loadId);
        return;
    }
    if (user->checkPassword(pwd)) {
        m_passwordThrottle.succeeded();
        selectUser(user->id);
        return;
    }
    m_passwordThrottle.failed();
    if (m_loadController)
        m_loadController->markWrongPassword(m_loadId);
}

void LKiroUISession::cancelPassword()
{
    // Ends the wait with -1, which loadArchive() turns into code 2, a refused login.
    selectUser(-1);
}

void LKiroUISession::selectUser(int userId)
{
    if (m_loadController)
        m_loadController->hideUserSelection(m_loadId);
    m_userId = userId;
    // The id itself must not be the exit code: loadArchive() takes values below 1 for a refusal,
    // so a user with id 0 would be turned away.
    if (m_phase == Phase::SelectingUser && m_stepLoop.isRunning())
        m_stepLoop.exit(userId == -1 ? -1 : 1);
}

void LKiroUISession::subscribeWebTopics()
{
    // The flag keeps a second call from subscribing twice and tells unsubscribeWebTopics() whether
    // there is anything to give back.
    if (m_webTopicsSubscribed || session().kpzType() != ProjectType::broker)
        return;
    const QSharedPointer<Synchronizer::MQTTManagerObject> topics = session().mqttManager();
    if (!topics)
        return;
    QMutexLocker lock(topics->mutex());
    // The receiver is registered before the broker is asked, so that a value arriving at once
    // finds it; unsubscribing goes the other way round.
    if (System::SessionSettings *settings = System::SessionSettings::instance())
        topics->subscribe(webTokenTopic(), settings);
    topics->subscribeRemote({webTokenTopic()});
    // Project number 7 gives "Project/7/Hash". The number must still be the same when the topic is
    // given back, so kpzLoaded() unsubscribes before it loads an archive that may carry another
    // one.
    topics->subscribeRemote({QStringLiteral("Project/%1/Hash").arg(topics->projectId())});
    m_webTopicsSubscribed = true;
}

void LKiroUISession::unsubscribeWebTopics()
{
    if (!m_webTopicsSubscribed)
        return;
    // Cleared whatever follows, since a flag left set would keep the next broker project from
    // subscribing.
    m_webTopicsSubscribed = false;
    if (session().kpzType() != ProjectType::broker)
        return;
    const QSharedPointer<Synchronizer::MQTTManagerObject> topics = session().mqttManager();
    if (!topics)
        return;
    QMutexLocker lock(topics->mutex());
    topics->unsubscribeRemote({webTokenTopic()});
    topics->unsubscribeRemote({QStringLiteral("Project/%1/Hash").arg(topics->projectId())});
    topics->unsubscribe(webTokenTopic());
}

// Sender and rights ---------------------------------------------------------------------

void LKiroUISession::onClientNameChanged()
{
    const System::CoreOptions *options = System::CoreOptions::instance();
    const QString name = options ? options->clientName() : QString();
    // A named client acts as a user with id -1. Losing the name matters only if there was one, so
    // the second branch tests for old data before it updates the sender.
    if (!name.isEmpty()) {
        auto *data = new Auth::SenderUserData;
        data->id = -1;
        data->displayName = name;
        m_clientSenderData = QExplicitlySharedDataPointer<Auth::SenderUserData>(data);
        updateSessionSender();
    } else if (m_clientSenderData) {
        m_clientSenderData.reset();
        updateSessionSender();
    }
}

// An account of the user service goes before the client name, and without either the session has
// no sender. Each sender gets a copy of the data, so this has to run again after every change.
void LKiroUISession::updateSessionSender()
{
    const QExplicitlySharedDataPointer<Auth::SenderUserData> user = m_authData->userData();
    if (user)
        session().setSender(new Auth::Sender(Auth::SenderType::User, new Auth::SenderUserData(*user)));
    else if (m_clientSenderData)
        session().setSender(new Auth::Sender(Auth::SenderType::User, new Auth::SenderUserData(*m_clientSenderData)));
    else
        session().setSender(nullptr);
}

Auth::AccessMap LKiroUISession::accessMap() const
{
    const QSharedPointer<const Auth::ConstraintTree> rights = m_authData->rights();
    if (!rights || !m_root || !m_index)
        return Auth::AccessMap();
    Auth::AccessMap map(*rights, m_authData->constraintRoot(), *m_root, *m_index);
    // Every piece of equipment of a location gets a key (None when nothing
    // grants it more), so that only hardware stays outside the checks.
    for (const auto &subginery : m_root->subgineries) {
        if (!subginery)
            continue;
        const qint32 location = subginery->locationID;
        // The test matters because insert() would replace a granted right with None. Members are
        // filed under the location of their subginery: at location 3, with subginery 10 and
        // members 11 and 12 of which only 11 has rights, {3, 10} and {3, 12} are added.
        if (!map.contains({location, subginery->id}))
            map.insert({location, subginery->id}, Auth::AccessRights::None);
        for (const auto &member : subginery->engineries) {
            if (member && !map.contains({location, member->value}))
                map.insert({location, member->value}, Auth::AccessRights::None);
        }
    }
    return map;
}

void LKiroUISession::updateProjectConstraints()
{
    // Before a project is active there is nothing to do, as activateProject() builds the map
    // itself.
    if (m_authData->constraints().isEmpty() || !m_active)
        return;
    session().setAccessRights(accessMap());
}

} // namespace Quor::Ferlo::Logic
