#include "logic/lkiruisession.h"

#include "logic/authdata.h"
#include "logic/bamconfigurator.h"
#include "synchronizer/sessionoptions.h"
#include "system/coreoptions.h"

#include <QDebug>

namespace Quor::Ferlo::Logic {

LKiroUISession::LKiroUISession(QObject *parent)
    : System::UISession<Synchronizer::LKiroSession>(parent)
    , bamConfigurator(new BamConfigurator(this))
    , authData(new AuthData(this))
{
    // The controller session reads these settings at each use.
    Synchronizer::SessionOptions::setProvider([] {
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
}

LKiroUISession::~LKiroUISession() = default;

void LKiroUISession::setPaused(bool paused)
{
    if (m_paused == paused)
        return;
    m_paused = paused;
    emit isPausedChanged(paused);
    if (!paused && m_settingsChangedWhilePaused) {
        m_settingsChangedWhilePaused = false;
        applyProjectSettings();
    }
}

void LKiroUISession::setQmlGlobal(IProjectSources *global)
{
    forgetQmlGlobal();
    qmlGlobal = global;
    if (!global)
        return;
    QObject *object = global->sourcesObject();
    m_globalConnections = {
        connect(object, SIGNAL(projectSettingsChanged()), this, SLOT(onProjectSettingsChanged()), Qt::QueuedConnection),
        connect(object, &QObject::destroyed, this, [this] { forgetQmlGlobal(); }),
    };
    applyProjectSettings();
}

void LKiroUISession::forgetQmlGlobal()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_globalConnections))
        disconnect(connection);
    m_globalConnections.clear();
    qmlGlobal = nullptr;
}

void LKiroUISession::releaseProject()
{
    forgetQmlGlobal();
    m_applied = QJsonObject();
    ++m_releaseCount;
}

void LKiroUISession::setProjectCloud(const QString &code)
{
    Q_ASSERT(qmlGlobal);
    if (qmlGlobal)
        qmlGlobal->setProjectCloud(code);
}

void LKiroUISession::sessionIsReadyChanged(bool)
{
}

void LKiroUISession::onProjectSettingsChanged()
{
    if (m_paused) {
        m_settingsChangedWhilePaused = true;
        return;
    }
    applyProjectSettings();
}

void LKiroUISession::applyProjectSettings()
{
    if (!qmlGlobal)
        return;
    m_applied = qmlGlobal->projectSettings();
    qInfo().noquote() << " project source:" << m_applied.value("type").toString();
    emit projectSettingsApplied(m_applied);
}

} // namespace Quor::Ferlo::Logic
