#pragma once

#include "synchronizer/itopicreader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMutex>
#include <QObject>

namespace Quor::Ferlo::System {

// User-interface state that lives for one run and is shared by the QML pages
// and the scene's controls: the last values of the lighting and shading bars
// ("presets"), selections, modes and the web token the installation's server
// publishes on the broker. Nothing of it is stored: every value starts from
// its default at each start.
//
// Properties are read and written on the main thread. readTopic is called by
// the MQTT topic manager under the manager's own mutex, possibly on another
// thread; webTokenChanged is then delivered to QML by Qt's cross-thread
// signal delivery.
class SessionSettings : public QObject, public Synchronizer::ITopicReader
{
    Q_OBJECT

    Q_PROPERTY(QJsonObject dimmerPreset READ dimmerPreset WRITE setDimmerPreset NOTIFY dimmerPresetChanged)
    Q_PROPERTY(QJsonObject rgbPreset READ rgbPreset WRITE setRgbPreset NOTIFY rgbPresetChanged)
    Q_PROPERTY(QJsonObject rgbsPreset READ rgbsPreset WRITE setRgbsPreset NOTIFY rgbsPresetChanged)
    Q_PROPERTY(QJsonObject rgbwPreset READ rgbwPreset WRITE setRgbwPreset NOTIFY rgbwPresetChanged)
    Q_PROPERTY(QJsonObject rgbwsPreset READ rgbwsPreset WRITE setRgbwsPreset NOTIFY rgbwsPresetChanged)
    Q_PROPERTY(QJsonObject twPreset READ twPreset WRITE setTwPreset NOTIFY twPresetChanged)
    Q_PROPERTY(QJsonObject swPreset READ swPreset WRITE setSwPreset NOTIFY swPresetChanged)
    Q_PROPERTY(QJsonObject blindPreset READ blindPreset WRITE setBlindPreset NOTIFY blindPresetChanged)
    Q_PROPERTY(QJsonObject shutterPreset READ shutterPreset WRITE setShutterPreset NOTIFY shutterPresetChanged)
    Q_PROPERTY(QJsonObject curtainPreset READ curtainPreset WRITE setCurtainPreset NOTIFY curtainPresetChanged)
    Q_PROPERTY(int selectedVentUnit READ selectedVentUnit WRITE setSelectedVentUnit NOTIFY selectedVentUnitChanged)
    Q_PROPERTY(QByteArray webToken READ webToken NOTIFY webTokenChanged)
    Q_PROPERTY(bool showAIRFSLabels READ showAIRFSLabels WRITE setShowAIRFSLabels NOTIFY showAIRFSLabelsChanged)
    Q_PROPERTY(uint antialiasingMaxSamples READ antialiasingMaxSamples CONSTANT)
    Q_PROPERTY(bool operReportMode READ operReportMode WRITE setOperReportMode NOTIFY operReportModeChanged)
    Q_PROPERTY(int preferencesBarPage READ preferencesBarPage WRITE setPreferencesBarPage NOTIFY preferencesBarPageChanged)
    Q_PROPERTY(int meetingRoomSelected READ meetingRoomSelected WRITE setMeetingRoomSelected NOTIFY meetingRoomSelectedChanged)
    Q_PROPERTY(bool spacePressed READ spacePressed WRITE setSpacePressed NOTIFY spacePressedChanged)

public:
    explicit SessionSettings(QObject *parent = nullptr);
    ~SessionSettings() override;

    // The running application's session settings; null before they exist.
    static SessionSettings *instance();

    // The topic on which the installation's server publishes the web token.
    static const QString webTokenTopic;

    QJsonObject dimmerPreset() const { return m_dimmerPreset; }
    QJsonObject rgbPreset() const { return m_rgbPreset; }
    QJsonObject rgbsPreset() const { return m_rgbsPreset; }
    QJsonObject rgbwPreset() const { return m_rgbwPreset; }
    QJsonObject rgbwsPreset() const { return m_rgbwsPreset; }
    QJsonObject twPreset() const { return m_twPreset; }
    QJsonObject swPreset() const { return m_swPreset; }
    QJsonObject blindPreset() const { return m_blindPreset; }
    QJsonObject shutterPreset() const { return m_shutterPreset; }
    QJsonObject curtainPreset() const { return m_curtainPreset; }
    int selectedVentUnit() const { return m_selectedVentUnit; }
    QByteArray webToken() const;
    bool showAIRFSLabels() const { return m_showAIRFSLabels; }
    uint antialiasingMaxSamples() const { return m_antialiasingMaxSamples; }
    bool operReportMode() const { return m_operReportMode; }
    int preferencesBarPage() const { return m_preferencesBarPage; }
    int meetingRoomSelected() const { return m_meetingRoomSelected; }
    bool spacePressed() const { return m_spacePressed; }

    void setDimmerPreset(const QJsonObject &value);
    void setRgbPreset(const QJsonObject &value);
    void setRgbsPreset(const QJsonObject &value);
    void setRgbwPreset(const QJsonObject &value);
    void setRgbwsPreset(const QJsonObject &value);
    void setTwPreset(const QJsonObject &value);
    void setSwPreset(const QJsonObject &value);
    void setBlindPreset(const QJsonObject &value);
    void setShutterPreset(const QJsonObject &value);
    void setCurtainPreset(const QJsonObject &value);
    void setSelectedVentUnit(int value);
    void setShowAIRFSLabels(bool value);
    void setOperReportMode(bool value);
    void setPreferencesBarPage(int value);
    void setMeetingRoomSelected(int value);
    void setSpacePressed(bool value);

    // The driver's largest multisampling count, set once by the scene on its
    // first frame; no change signal.
    void setAntialiasingMaxSamples(uint value);

    // Takes the web token from its topic; other topics are ignored.
    void readTopic(const QString &topic, const QByteArray &payload, int) override;

signals:
    void dimmerPresetChanged();
    void rgbPresetChanged();
    void rgbsPresetChanged();
    void rgbwPresetChanged();
    void rgbwsPresetChanged();
    void twPresetChanged();
    void swPresetChanged();
    void blindPresetChanged();
    void shutterPresetChanged();
    void curtainPresetChanged();
    void selectedVentUnitChanged();
    void webTokenChanged();
    void showAIRFSLabelsChanged();
    void operReportModeChanged();
    void preferencesBarPageChanged();
    void meetingRoomSelectedChanged();
    void spacePressedChanged();

private:
    template<typename T>
    void assign(T &member, const T &value, void (SessionSettings::*changed)());

    QJsonObject m_dimmerPreset;
    QJsonObject m_rgbPreset;
    QJsonObject m_rgbsPreset;
    QJsonObject m_rgbwPreset;
    QJsonObject m_rgbwsPreset;
    QJsonObject m_twPreset;
    QJsonObject m_swPreset;
    int m_selectedVentUnit = -1;
    mutable QMutex m_webTokenLock; // readTopic may run on the topic manager's thread
    QByteArray m_webToken;
    QJsonObject m_blindPreset;
    QJsonObject m_shutterPreset;
    QJsonObject m_curtainPreset;
    uint m_antialiasingMaxSamples = 0;
    bool m_showAIRFSLabels = false;
    bool m_operReportMode = false;
    int m_preferencesBarPage = 0;
    int m_meetingRoomSelected = -1;
    bool m_spacePressed = false;
};

} // namespace Quor::Ferlo::System
