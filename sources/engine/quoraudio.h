#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QString>

#include <map>
#include <memory>

class QMediaPlayer;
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
// A machine may have no sound output (no sound server answers): before a
// sound plays, a check on a thread of its own sees that the output opens.
// One check that succeeded stands for every sound until a player reports an
// error, so a click starts at once; a repeating sound is checked at every
// start, since a siren played into nothing would never say so. A check
// that gets no answer in a few seconds counts as failed. A sound that cannot
// play stays silent and says why once per cause; a repeating sound that is
// held is tried again on a slow timer, so that it comes back with its server.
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
    void timerEvent(QTimerEvent *event) override;

private:
    struct Player;

    // The player of a sound, made on first use with the current mute state.
    Player &use(Sound sound);
    // The player of a sound if it exists.
    Player *existing(Sound sound) const;
    void applyMute(Sound sound, Player &player) const;

    // The operations of the slots: a start held by (owner, tag) when both
    // are given, a release of such a pair, and a stop.
    void start(Player &player, const void *owner, const QString &tag);
    void release(Player &player, const void *owner, const QString &tag);
    void halt(Player &player);
    // Plays a sound once the output is known to open.
    void request(Player &player);
    void checkOutput();
    void outputChecked(const QString &problem);
    void checkOverdue();
    // Plays from the start, or says why it cannot.
    void settle(Player &player, const QString &problem);
    void play(Player &player);
    void fail(Player &player, const QString &cause);
    // The retry timer runs while a held repeating sound is silent.
    void updateRetry();
    void retry();

    std::map<int, std::unique_ptr<Player>> m_players;
    // The last check said the output opens, and no player has failed since.
    bool m_outputOpens = false;
    // The check under way, if any; it answers for every start made meanwhile.
    std::unique_ptr<QFutureWatcher<QString>> m_check;
    QBasicTimer m_checkDeadline;
    // The check under way has had no answer in time; starts fail at once
    // until it ends.
    bool m_checkOverdue = false;
    QBasicTimer m_retry;
    bool m_clickOnButtons = false;
};
