#include "logic/lkiruisession.h"

#include "engine/qmlglobal.h"
#include "logic/bamconfigurator.h"
#include "synchronizer/sessionoptions.h"
#include "system/coreoptions.h"

#include <QDebug>

namespace Quor::Ferlo::Logic {

LKiroUISession::LKiroUISession(QObject *parent)
    : System::UISession<Synchronizer::LKiroSession>(parent)
    , bamConfigurator(new BamConfigurator(this))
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

void LKiroUISession::setQmlGlobal(Engine::QmlGlobal *global)
{
    if (qmlGlobal)
        disconnect(qmlGlobal, &Engine::QmlGlobal::projectSettingsChanged, this, &LKiroUISession::onProjectSettingsChanged);
    qmlGlobal = global;
    if (!global)
        return;
    connect(global, &Engine::QmlGlobal::projectSettingsChanged, this, &LKiroUISession::onProjectSettingsChanged,
            Qt::QueuedConnection);
    applyProjectSettings();
}

void LKiroUISession::releaseProject()
{
    if (qmlGlobal)
        disconnect(qmlGlobal, &Engine::QmlGlobal::projectSettingsChanged, this, &LKiroUISession::onProjectSettingsChanged);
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
