#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <set>
#include <utility>

class QMediaPlayer;
class QMediaPlaylist;
template <typename T>
class QFutureWatcher;

// The four sounds of the interface: the alarm siren (0), the door-phone
// ring (1), the touch click (2) and the confirmation chime (3), loaded from
// "qrc:/Sound/". The view owns the one instance and publishes it as "Audio".
//
// The two repeating sounds loop; the alarm keeps sounding while any
// (owner, tag) pair that started it is held, so several alerts share one
// siren. Owners are identities only, never dereferenced. The mute settings
// silence players without stopping them. A sound's player is made when it
// is first needed, so that start-up does not load the media framework.
//
// Each start first checks that the sound output opens (a machine without a
// sound server has none): a sound that cannot play stays silent, says why
// once per cause, and is tried again only when it is next started, never on
// every pass of its loop. Its holders are kept as if it sounded. The check
// runs on a thread of its own: opening a device may wait on a sound server
// that does not answer, which must never hold the interface.
class QuorAudio : public QObject
{
    Q_OBJECT

public:
    enum Sound { Alarm = 0, DoorPhone = 1, Touch = 2, Confirm = 3 };

    explicit QuorAudio(QObject *parent = nullptr);
    ~QuorAudio() override;

    // The media player of a sound (made now if it was not yet), for
    // diagnostics and tests; null for a number that names no sound.
    QMediaPlayer *player(int sound);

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

private:
    struct Player
    {
        Player(const QString &name, const QString &url, bool repeats);
        ~Player();

        bool repeats() const;
        // Restarts a one-shot or unheld sound, or one that could not play;
        // holds it for owner and tag when both are given.
        void start(const void *owner, const QString &tag);
        // Lets go of owner and tag; stops unless a repeating sound is still held.
        void release(const void *owner, const QString &tag);
        void forgetAll();

        // Checks the output, then plays from the start if it opens.
        void play();
        // The check's answer: an empty problem plays, if still wanted.
        void checked(const QString &problem);
        // Stops a sound that cannot play and says why, once per cause.
        void fail(const QString &cause);

        QString name;
        std::set<std::pair<const void *, QString>> holders;
        std::unique_ptr<QMediaPlayer> player;
        std::unique_ptr<QMediaPlaylist> playlist;
        // The playlist is given to the player on the first play: loading it
        // builds the audio pipeline, which looks for a sink (and warns when
        // none opens).
        bool loaded = false;
        // The last try could not play: the next start tries again.
        bool silent = false;
        std::set<QString> reported;
        // The output check under way, if any; one answers for every start
        // made while it runs.
        std::unique_ptr<QFutureWatcher<QString>> check;
        // A start waits for the check; a stop cancels it.
        bool wanted = false;
    };

    // The player of a sound, made on first use with the current mute state.
    Player &use(Sound sound);
    // The player of a sound if it exists.
    Player *existing(Sound sound) const;
    void applyMute(Sound sound, Player &player) const;

    std::map<int, std::unique_ptr<Player>> m_players;
};
