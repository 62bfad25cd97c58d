/*
 * Keeps the run's interface state in one registered object and tells listeners when a value really
 * changes. The setters that have a signal go through assign, which compares, stores and then
 * emits. The web token takes another path: readTopic stores it under a mutex, since it may run on
 * a different thread from the caller of webToken(). The constructor registers the object for
 * instance() and the destructor withdraws it.
 */
#include "system/sessionsettings.h"

namespace Quor::Ferlo::System {

namespace {
SessionSettings *s_sessionSettings = nullptr;
} // namespace

const QString SessionSettings::webTokenTopic = QStringLiteral("Application/Dashboard/WebToken");

SessionSettings::SessionSettings(QObject *parent)
    : QObject(parent)
{
    s_sessionSettings = this;
}

SessionSettings::~SessionSettings()
{
    // With two objects, A and then B, destroying A leaves B registered; destroying B leaves null
    // even while A lives.
    if (s_sessionSettings == this)
        s_sessionSettings = nullptr;
}

SessionSettings *SessionSettings::instance()
{
    return s_sessionSettings;
}

// The equality test stops a QML binding that writes back the value it was just given from
// signalling again. The member is stored before the signal, so a slot that reads the property sees
// the new value.
template<typename T>
void SessionSettings::assign(T &member, const T &value, void (SessionSettings::*changed)())
{
    if (member == value)
        return;
    member = value;
    emit(this->*changed)();
}

void SessionSettings::setDimmerPreset(const QJsonObject &value) { assign(m_dimmerPreset, value, &SessionSettings::dimmerPresetChanged); }
void SessionSettings::setRgbPreset(const QJsonObject &value) { assign(m_rgbPreset, value, &SessionSettings::rgbPresetChanged); }
void SessionSettings::setRgbsPreset(const QJsonObject &value) { assign(m_rgbsPreset, value, &SessionSettings::rgbsPresetChanged); }
void SessionSettings::setRgbwPreset(const QJsonObject &value) { assign(m_rgbwPreset, value, &SessionSettings::rgbwPresetChanged); }
void SessionSettings::setRgbwsPreset(const QJsonObject &value) { assign(m_rgbwsPreset, value, &SessionSettings::rgbwsPresetChanged); }
void SessionSettings::setTwPreset(const QJsonObject &value) { assign(m_twPreset, value, &SessionSettings::twPresetChanged); }
void SessionSettings::setSwPreset(const QJsonObject &value) { assign(m_swPreset, value, &SessionSettings::swPresetChanged); }
void SessionSettings::setBlindPreset(const QJsonObject &value) { assign(m_blindPreset, value, &SessionSettings::blindPresetChanged); }
void SessionSettings::setShutterPreset(const QJsonObject &value) { assign(m_shutterPreset, value, &SessionSettings::shutterPresetChanged); }
void SessionSettings::setCurtainPreset(const QJsonObject &value) { assign(m_curtainPreset, value, &SessionSettings::curtainPresetChanged); }
void SessionSettings::setSelectedVentUnit(int value) { assign(m_selectedVentUnit, value, &SessionSettings::selectedVentUnitChanged); }
void SessionSettings::setShowAIRFSLabels(bool value) { assign(m_showAIRFSLabels, value, &SessionSettings::showAIRFSLabelsChanged); }
void SessionSettings::setOperReportMode(bool value) { assign(m_operReportMode, value, &SessionSettings::operReportModeChanged); }
void SessionSettings::setPreferencesBarPage(int value) { assign(m_preferencesBarPage, value, &SessionSettings::preferencesBarPageChanged); }
void SessionSettings::setMeetingRoomSelected(int value) { assign(m_meetingRoomSelected, value, &SessionSettings::meetingRoomSelectedChanged); }
void SessionSettings::setSpacePressed(bool value) { assign(m_spacePressed, value, &SessionSettings::spacePressedChanged); }

void SessionSettings::setAntialiasingMaxSamples(uint value)
{
    // The property is declared CONSTANT, so there is no signal to hand to assign.
    m_antialiasingMaxSamples = value;
}

QByteArray SessionSettings::webToken() const
{
    // The copy is made while the lock is held, so the caller keeps a whole token even if readTopic
    // replaces it afterwards.
    QMutexLocker locker(&m_webTokenLock);
    return m_webToken;
}

void SessionSettings::readTopic(const QString &topic, const QByteArray &payload, int)
{
    if (topic != webTokenTopic)
        return;
    {
        QMutexLocker locker(&m_webTokenLock);
        if (payload == m_webToken)
            return;
        // An empty payload is a token like any other: the token is never cleared.
        m_webToken = payload;
    }
    // Emitted after the inner block has released the lock: QMutex is not recursive, so a directly
    // connected slot calling webToken() would otherwise deadlock.
    emit webTokenChanged();
}

} // namespace Quor::Ferlo::System
