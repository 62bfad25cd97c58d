#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>

namespace Quor::Ferlo::Engine {
class SoundOutput;
}

// One sound of the interface as its output reports it: whether a stream on
// the sound server plays it now, and whether the mute settings silence it.
// For diagnostics and tests; QuorAudio owns one per sound.
class QuorCue : public QObject
{
    Q_OBJECT

public:
    enum State { Stopped, Playing };
    Q_ENUM(State)

    State state() const { return m_state; }
    bool isMuted() const { return m_muted; }

signals:
    void stateChanged(QuorCue::State state);

private:
    friend class QuorAudio;
    explicit QuorCue(QObject *parent)
        : QObject(parent)
    {
    }
    void setState(State state);

    State m_state = Stopped;
    bool m_muted = false;
};

// The four sounds of the interface: the alarm siren (0), the door-phone
// ring (1), the touch click (2) and the confirmation chime (3), loaded from
// "qrc:/Sound/". The view owns the one instance and publishes it as "Audio".
//
// The two repeating sounds loop; the alarm keeps sounding while any
// (owner, tag) pair that started it is held, so several alerts share one
// siren. Owners are identities only, never dereferenced. The mute settings
// silence a sound without stopping it: a muted sound has no stream at all,
// and a held siren that is unmuted is heard again at once.
//
// The sounds play through a SoundOutput: a sound-server client on a thread
// of its own, connected from the start, so that neither a first click nor a
// server that stops answering ever holds the interface. A sound that cannot
// play stays silent and says why once per cause; a held siren comes back by
// itself with its server.
class QuorAudio : public QObject
{
    Q_OBJECT

public:
    enum Sound { Alarm = 0, DoorPhone = 1, Touch = 2, Confirm = 3 };

    explicit QuorAudio(QObject *parent = nullptr);
    ~QuorAudio() override;

    // The state of a sound; null for a number that names no sound.
    QuorCue *cue(int sound) const;

    // Every QML button (a mouse area with a click handler) plays the touch
    // sound when clicked, wherever it lies in the application's windows.
    void clickOnButtons();

public slots:
    // Virtual so that a test can count what the alert bars ask for.
    virtual void playAlarm(void *owner, const QString &tag);
    virtual void stopAlarm(void *owner, const QString &tag);
    void stopAlarmAll();
    void playDoorphone(void *owner);
    void stopDoorphone(void *owner);
    void playTouch();
    void playConfirm();
    void playAAlarm();
    void updatePlayersMute();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Player;

    Player &player(Sound sound) const;
    void applyMute(Sound sound, Player &player);

    // The operations of the slots: a start held by (owner, tag) when both
    // are given, a release of such a pair, and a stop.
    void start(Player &player, const void *owner, const QString &tag);
    void release(Player &player, const void *owner, const QString &tag);
    void halt(Player &player);
    // Plays from the start, unless muted.
    void request(Player &player);

    // What the output says of a play; plays other than the latest are past.
    void started(int sound, quint64 play);
    void finished(int sound, quint64 play);
    void failed(int sound, quint64 play, const QString &cause);

    std::map<int, std::unique_ptr<Player>> m_players;
    Quor::Ferlo::Engine::SoundOutput *m_output = nullptr;
    bool m_clickOnButtons = false;
};
