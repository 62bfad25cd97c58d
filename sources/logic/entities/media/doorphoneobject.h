#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/alerts.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/media/cameraobject.h"

#include <QList>
#include <QSharedPointer>

#include <functional>

namespace Quor::Ferlo::Synchronizer {
class Variable;
}

namespace Quor::Ferlo::Logic::Entities {

// An IP door station: the call state, the mute flags and volume, and the
// visitor camera's stream. The call itself travels elsewhere: the call
// actions do nothing and nothing is sent. A change of the call state
// reports incoming and missed calls through the alert node (to the events
// bar once the factory hands it the handler) and rings or silences the
// door-phone cue.
class DoorPhoneObject : public EngineryObjTemplate<Bam::DoorPhoneAttributes, bool>, public IAlertObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DoorPhoneObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject)
    Q_PROPERTY(int state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QString sipAddres READ sipAddres CONSTANT)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool speakerMuted READ speakerMuted WRITE setSpeakerMuted NOTIFY speakerMutedChanged)
    Q_PROPERTY(bool microphoneMuted READ microphoneMuted WRITE setMicrophoneMuted NOTIFY muted)
    Q_PROPERTY(Quor::Ferlo::Logic::Entities::CameraObject *camera READ camera CONSTANT)
    Q_PROPERTY(QString videoUrl READ videoUrl CONSTANT)
    Q_PROPERTY(QString videoCodec READ videoCodec CONSTANT)

public:
    // The call states a station reports (2 and others pass through as given).
    enum CallState : int { Unknown = -1, Idle = 0, Incoming = 1, Connected = 3 };
    Q_ENUM(CallState)

    // Starts (true) or stops the door-phone cue for owner; the view installs
    // the application's sound player, tests a recorder.
    using Ringer = std::function<void(void *owner, bool ringing)>;

    DoorPhoneObject(const Bam::Enginery *record, const Providers &providers, const QString &dtmfCommands,
                    const QString &sipAddress, const QSharedPointer<CameraObject> &camera,
                    Synchronizer::IKiroManager *session);
    // The factory's form: no SIP address, no DTMF commands.
    DoorPhoneObject(const Bam::Enginery *record, const QSharedPointer<CameraObject> &camera,
                    const Providers &providers, Synchronizer::IKiroManager *session);
    ~DoorPhoneObject() override;

    static void setRinger(Ringer ringer);

    int state() const { return m_state; }
    // Reports and rings by the transition (see the class comment), then
    // stores the state; an unchanged state does nothing.
    void setState(int state);

    QString sipAddres() const { return m_sipAddress; }
    QString dtmfCommands() const { return m_dtmfCommands; }
    double volume() const { return m_volume; }
    void setVolume(double volume);
    bool speakerMuted() const { return m_speakerMuted; }
    void setSpeakerMuted(bool muted);
    bool microphoneMuted() const { return m_microphoneMuted; }
    void setMicrophoneMuted(bool muted);

    CameraObject *camera() const { return m_camera.data(); }
    // The camera's stream and codec; "" without a camera.
    QString videoUrl() const;
    QString videoCodec() const;

    // An incoming-call notification: a string value (the caller) rings.
    void incomingCall(const Synchronizer::Variable &variable);

    // Whether the user opened this door phone's event in the events bar.
    bool isMessageNavigated() const;
    void clearMessageNavigated();
    void startRing();
    void stopRing();

    Alert *alert() const { return m_alert; }

    // IAlertObject
    void setAlertHandler(Logic::IAlertController *handler) override;

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

signals:
    void stateChanged();
    void speakerMutedChanged();
    void muted(bool bMute);
    void volumeChanged();
    void mgsAccepted();

public slots:
    // Accepts the call's event and silences the cue.
    void kavitate();
    // The call travels elsewhere: these do nothing here (virtual, so that
    // a stand-in can watch what the door-phone bar asks).
    virtual void acceptCall() {}
    virtual void closeCall() {}
    virtual void pass() {}
    virtual void mute() {}
    // The user opened the event: marks it, accepts it, and asks the scene
    // control to open the door-phone bar.
    void messageAccepted();

private:
    Alert *m_alert;
    int m_state = Unknown;
    QString m_dtmfCommands;
    QString m_sipAddress;
    bool m_speakerMuted = false;
    bool m_microphoneMuted = false;
    double m_volume = 0.0;
    QSharedPointer<CameraObject> m_camera;
};

// One touch panel of the installation: a door phone without a camera,
// listed process-wide so that the setting "PanelIndex" can name the panel
// this client runs on. A panel leaves the list when it is destroyed.
class PanelObject : public DoorPhoneObject
{
public:
    static constexpr const char *className = "PanelObject";

    PanelObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~PanelObject() override;

    const Bam::PanelAttributes *panelAttributes() const { return m_panelAttributes; }

    // Every live panel, in construction order.
    static QList<PanelObject *> panels();
    // The panel at "PanelIndex", or null when the index is out of the list.
    static PanelObject *currentPanel();
    static int panelIndex();
    static void setPanelIndex(int index);

private:
    const Bam::PanelAttributes *m_panelAttributes;
};

} // namespace Quor::Ferlo::Logic::Entities
