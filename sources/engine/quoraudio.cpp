#include "engine/quoraudio.h"

#include "engine/shellresources.h"
#include "engine/soundoutput.h"
#include "system/coreoptions.h"

#include <QtCore/private/qobject_p.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>

#include <set>
#include <utility>

using Quor::Ferlo::Engine::SoundOutput;

namespace {

struct SoundFile
{
    const char *name; // as the log names the sound
    const char *path;
    bool repeats;
};

const SoundFile soundFiles[] = {
    {"alarm", ":/Sound/ed_alarm_light_hard.wav", true},
    {"door-phone ring", ":/Sound/ed_domofon.wav", true},
    {"touch", ":/Sound/touch3.wav", false},
    {"confirmation", ":/Sound/confirm.wav", false},
};

} // namespace

void QuorCue::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

struct QuorAudio::Player
{
    Player(Sound sound, QuorCue *cue)
        : sound(sound)
        , name(QLatin1String(soundFiles[sound].name))
        , repeats(soundFiles[sound].repeats)
        , cue(cue)
    {
    }

    const Sound sound;
    const QString name;
    const bool repeats;
    QuorCue *const cue;
    std::set<std::pair<const void *, QString>> holders;
    // Wanted to be heard: a one-shot sound until it has played, a repeating
    // one until released, whether muted or not.
    bool sounding = false;
    // The output's play that stands for it now; 0 when none.
    quint64 play = 0;
    std::set<QString> reported;
};

QuorAudio::QuorAudio(QObject *parent)
    : QObject(parent)
{
    Quor::Ferlo::Engine::initShellResources();
    qRegisterMetaType<QuorCue::State>();
    std::vector<SoundOutput::Wave> waves;
    for (int sound = Alarm; sound <= Confirm; ++sound) {
        QFile source(QString::fromLatin1(soundFiles[sound].path));
        const QByteArray bytes = source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
        waves.push_back(SoundOutput::fromWav(QString::fromLatin1(soundFiles[sound].name), bytes));
        // An alarm or a ring wants the operator: heard whatever the desktop
        // does with its system sounds. A click or chime follows them.
        waves.back().alert = soundFiles[sound].repeats;
        m_players[sound] = std::make_unique<Player>(Sound(sound), new QuorCue(this));
    }
    m_output = new SoundOutput(std::move(waves), this);
    connect(m_output, &SoundOutput::started, this, &QuorAudio::started);
    connect(m_output, &SoundOutput::finished, this, &QuorAudio::finished);
    connect(m_output, &SoundOutput::failed, this, &QuorAudio::failed);
    updatePlayersMute();
    if (auto *options = Quor::Ferlo::System::CoreOptions::instance()) {
        using Quor::Ferlo::System::CoreOptions;
        connect(options, &CoreOptions::muteChanged, this, &QuorAudio::updatePlayersMute);
        connect(options, &CoreOptions::alarmsHideBarChanged, this, &QuorAudio::updatePlayersMute);
        connect(options, &CoreOptions::eventsHideBarChanged, this, &QuorAudio::updatePlayersMute);
    }
}

QuorAudio::~QuorAudio()
{
    // The output's thread ends before the players its answers name.
    delete m_output;
}

QuorAudio::Player &QuorAudio::player(Sound sound) const
{
    return *m_players.at(sound);
}

QuorCue *QuorAudio::cue(int sound) const
{
    if (sound < Alarm || sound > Confirm)
        return nullptr;
    return player(Sound(sound)).cue;
}

void QuorAudio::start(Player &player, const void *owner, const QString &tag)
{
    // A one-shot or unheld sound starts over; a held repeating one goes on.
    if (!player.repeats || player.holders.empty() || !player.sounding)
        request(player);
    if (owner && !tag.isNull())
        player.holders.emplace(owner, tag);
}

void QuorAudio::release(Player &player, const void *owner, const QString &tag)
{
    player.holders.erase({owner, tag});
    if (player.repeats && !player.holders.empty())
        return;
    halt(player);
}

void QuorAudio::halt(Player &player)
{
    player.sounding = false;
    // A play still waiting for the server is called off with it.
    if (std::exchange(player.play, 0))
        m_output->stop(player.sound);
    player.cue->setState(QuorCue::Stopped);
}

void QuorAudio::request(Player &player)
{
    player.sounding = true;
    if (player.cue->isMuted()) {
        // Nothing to hear: a one-shot sound is over at once.
        player.sounding = player.repeats;
        return;
    }
    player.play = m_output->play(player.sound, player.repeats);
}

void QuorAudio::started(int sound, quint64 play)
{
    Player &started = player(Sound(sound));
    if (started.play == play)
        started.cue->setState(QuorCue::Playing);
}

void QuorAudio::finished(int sound, quint64 play)
{
    Player &done = player(Sound(sound));
    if (done.play != play)
        return;
    done.play = 0;
    done.sounding = false;
    done.cue->setState(QuorCue::Stopped);
}

void QuorAudio::failed(int sound, quint64 play, const QString &cause)
{
    Player &silent = player(Sound(sound));
    if (silent.play != play)
        return;
    // A repeating sound's play goes on trying by itself (a sound that cannot
    // play at all is not tried again, and not said again either).
    if (!silent.repeats) {
        silent.play = 0;
        silent.sounding = false;
    }
    silent.cue->setState(QuorCue::Stopped);
    if (silent.reported.insert(cause).second)
        qWarning().noquote() << QStringLiteral("The %1 sound cannot play: %2").arg(silent.name, cause);
}

void QuorAudio::playAlarm(void *owner, const QString &tag)
{
    start(player(Alarm), owner, tag);
}

void QuorAudio::stopAlarm(void *owner, const QString &tag)
{
    release(player(Alarm), owner, tag);
}

void QuorAudio::stopAlarmAll()
{
    Player &alarm = player(Alarm);
    alarm.holders.clear();
    halt(alarm);
}

void QuorAudio::playDoorphone(void *owner)
{
    // No tag: the ring is never held, so every call restarts it and every
    // stop ends it, whichever door phone asks.
    start(player(DoorPhone), owner, QString());
}

void QuorAudio::stopDoorphone(void *owner)
{
    release(player(DoorPhone), owner, QString());
}

void QuorAudio::playTouch()
{
    start(player(Touch), nullptr, QString());
}

void QuorAudio::playConfirm()
{
    start(player(Confirm), nullptr, QString());
}

void QuorAudio::playAAlarm()
{
}

void QuorAudio::applyMute(Sound sound, Player &player)
{
    const auto *options = Quor::Ferlo::System::CoreOptions::instance();
    const bool mute = options && options->mute();
    const bool barsHidden = options && options->alarmsHideBar() && options->eventsHideBar();
    const bool muted = mute || (sound == Alarm && barsHidden);
    if (player.cue->m_muted == muted)
        return;
    player.cue->m_muted = muted;
    if (muted) {
        // Silenced, not stopped: a repeating sound stays wanted.
        const bool wanted = player.sounding && player.repeats;
        halt(player);
        player.sounding = wanted;
    } else if (player.sounding) {
        request(player);
    }
}

void QuorAudio::updatePlayersMute()
{
    for (const auto &[sound, player] : m_players)
        applyMute(Sound(sound), *player);
}

void QuorAudio::clickOnButtons()
{
    if (m_clickOnButtons || !QCoreApplication::instance())
        return;
    m_clickOnButtons = true;
    QCoreApplication::instance()->installEventFilter(this);
}

bool QuorAudio::eventFilter(QObject *watched, QEvent *event)
{
    // A press reaches a mouse area before its click: one that handles
    // clicks is a button, and from now on it clicks (once, however often
    // it is pressed). Areas that only take presses, drags or nothing (the
    // scene's backdrops, sliders) stay silent.
    if (event->type() == QEvent::MouseButtonPress && watched->inherits("QQuickMouseArea")) {
        QObjectPrivate *area = QObjectPrivate::get(watched);
        static const int clicked = area->signalIndex("clicked(QQuickMouseEvent*)");
        if (clicked >= 0 && area->isSignalConnected(uint(clicked)))
            connect(watched, SIGNAL(clicked(QQuickMouseEvent*)), this, SLOT(playTouch()), Qt::UniqueConnection);
    }
    return QObject::eventFilter(watched, event);
}
