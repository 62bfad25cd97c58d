#include "engine/quoraudio.h"

#include "engine/shellresources.h"
#include "engine/soundoutput.h"
#include "system/coreoptions.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent>

#include <iterator>

namespace {

// Qt's GStreamer player looks for a window and a widget video sink for every
// player unless one is named, trying each installed sink; where none works
// (no Xv, no DRM device) each try blocks for seconds. The cue players never
// show video, so for them alone a sink that needs no trying is named: the
// variables are read while the player is made and emptied right after (Qt
// reads empty as unset), so that no later video or media item renders
// differently. A sink the user chose is left as it is.
const char *const cueVideoSinkNames[] = {"QT_GSTREAMER_WINDOW_VIDEOSINK", "QT_GSTREAMER_WIDGET_VIDEOSINK"};

// The variables are made present, empty, before main and so before any
// thread runs: a cue player then only swaps their values. Adding or removing
// a variable moves the process's environment under the threads that read it
// at any time (Mesa's, GStreamer's), and a read of the old one crashes them.
[[maybe_unused]] const bool cueVideoSinksPresent = [] {
    for (const char *name : cueVideoSinkNames) {
        if (!qEnvironmentVariableIsSet(name))
            qputenv(name, QByteArray());
    }
    return true;
}();

class CueVideoSinks
{
public:
    CueVideoSinks()
    {
        for (std::size_t i = 0; i < std::size(cueVideoSinkNames); ++i) {
            if (!qEnvironmentVariableIsEmpty(cueVideoSinkNames[i]))
                continue;
            m_named[i] = true;
            qputenv(cueVideoSinkNames[i], "fakesink");
        }
    }
    ~CueVideoSinks()
    {
        for (std::size_t i = 0; i < std::size(cueVideoSinkNames); ++i) {
            if (m_named[i])
                qputenv(cueVideoSinkNames[i], QByteArray());
        }
    }
    CueVideoSinks(const CueVideoSinks &) = delete;
    CueVideoSinks &operator=(const CueVideoSinks &) = delete;

private:
    bool m_named[std::size(cueVideoSinkNames)] = {};
};

std::unique_ptr<QMediaPlayer> makeCuePlayer()
{
    const CueVideoSinks sinks;
    return std::make_unique<QMediaPlayer>();
}

// The output checks, one at a time in the order asked. Never destroyed: a
// check waiting on a server that does not answer must not hold the exit.
QThreadPool *outputChecks()
{
    static QThreadPool *const pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(1);
        return made;
    }();
    return pool;
}

} // namespace

QuorAudio::Player::Player(const QString &name, const QString &url, bool repeats)
    : name(name)
    , player(makeCuePlayer())
    , playlist(std::make_unique<QMediaPlaylist>())
{
    playlist->addMedia(QUrl(url));
    playlist->setPlaybackMode(repeats ? QMediaPlaylist::Loop : QMediaPlaylist::CurrentItemOnce);
    player->setVolume(100);
    QMediaPlayer *media = player.get();
    // An item that fails makes the player move to the next, which in a loop
    // is the same sound again: stopped first, it is only loaded.
    QObject::connect(media, &QMediaPlayer::mediaStatusChanged, media, [media](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::InvalidMedia)
            media->stop();
    });
    QObject::connect(media, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), media,
                     [this, media](QMediaPlayer::Error error) {
                         const QString cause = media->errorString();
                         fail(cause.isEmpty() ? QStringLiteral("media player error %1").arg(int(error)) : cause);
                     });
}

QuorAudio::Player::~Player()
{
    // The player refers to its playlist: it goes first.
    player.reset();
}

bool QuorAudio::Player::repeats() const
{
    return playlist->playbackMode() == QMediaPlaylist::Loop;
}

void QuorAudio::Player::start(const void *owner, const QString &tag)
{
    if (!repeats() || holders.empty() || silent)
        play();
    if (!owner || tag.isNull())
        return;
    holders.emplace(owner, tag);
}

void QuorAudio::Player::play()
{
    wanted = true;
    if (check && check->isRunning())
        return;
    check = std::make_unique<QFutureWatcher<QString>>();
    QFutureWatcher<QString> *watcher = check.get();
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [this, watcher] { checked(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(outputChecks(), &Quor::Ferlo::Engine::soundOutputProblem));
}

void QuorAudio::Player::checked(const QString &problem)
{
    if (!wanted)
        return;
    wanted = false;
    if (!problem.isEmpty()) {
        fail(problem);
        return;
    }
    if (!loaded) {
        player->setPlaylist(playlist.get());
        loaded = true;
    } else if (silent) {
        // Loaded again, so that the pipeline looks for its sink afresh.
        playlist->setCurrentIndex(0);
    }
    silent = false;
    player->stop();
    player->play();
}

void QuorAudio::Player::fail(const QString &cause)
{
    silent = true;
    player->stop();
    if (reported.insert(cause).second)
        qWarning().noquote() << QStringLiteral("The %1 sound cannot play: %2").arg(name, cause);
}

void QuorAudio::Player::release(const void *owner, const QString &tag)
{
    holders.erase({owner, tag});
    if (repeats() && !holders.empty())
        return;
    wanted = false;
    player->stop();
}

void QuorAudio::Player::forgetAll()
{
    holders.clear();
    wanted = false;
    player->stop();
}

namespace {

struct SoundFile
{
    const char *name; // as the log names the sound
    const char *url;
    bool repeats;
};

const SoundFile soundFiles[] = {
    {"alarm", "qrc:/Sound/ed_alarm_light_hard.wav", true},
    {"door-phone ring", "qrc:/Sound/ed_domofon.wav", true},
    {"touch", "qrc:/Sound/touch3.wav", false},
    {"confirmation", "qrc:/Sound/confirm.wav", false},
};

} // namespace

QuorAudio::QuorAudio(QObject *parent)
    : QObject(parent)
{
    Quor::Ferlo::Engine::initShellResources();
    if (auto *options = Quor::Ferlo::System::CoreOptions::instance()) {
        using Quor::Ferlo::System::CoreOptions;
        connect(options, &CoreOptions::muteChanged, this, &QuorAudio::updatePlayersMute);
        connect(options, &CoreOptions::alarmsHideBarChanged, this, &QuorAudio::updatePlayersMute);
        connect(options, &CoreOptions::eventsHideBarChanged, this, &QuorAudio::updatePlayersMute);
    }
}

QuorAudio::~QuorAudio() = default;

QuorAudio::Player &QuorAudio::use(Sound sound)
{
    std::unique_ptr<Player> &player = m_players[sound];
    if (!player) {
        const SoundFile &file = soundFiles[sound];
        player = std::make_unique<Player>(QLatin1String(file.name), QLatin1String(file.url), file.repeats);
        applyMute(sound, *player);
    }
    return *player;
}

QuorAudio::Player *QuorAudio::existing(Sound sound) const
{
    const auto found = m_players.find(sound);
    return found == m_players.end() ? nullptr : found->second.get();
}

QMediaPlayer *QuorAudio::player(int sound)
{
    if (sound < Alarm || sound > Confirm)
        return nullptr;
    return use(Sound(sound)).player.get();
}

void QuorAudio::playAlarm(void *owner, const QString &tag)
{
    use(Alarm).start(owner, tag);
}

void QuorAudio::stopAlarm(void *owner, const QString &tag)
{
    // A sound never played has nothing to stop.
    if (Player *player = existing(Alarm))
        player->release(owner, tag);
}

void QuorAudio::stopAlarmAll()
{
    if (Player *player = existing(Alarm))
        player->forgetAll();
}

void QuorAudio::playDoorphone(void *owner)
{
    // No tag: the ring is never held, so every call restarts it and every
    // stop ends it, whichever door phone asks.
    use(DoorPhone).start(owner, QString());
}

void QuorAudio::stopDoorphone(void *owner)
{
    if (Player *player = existing(DoorPhone))
        player->release(owner, QString());
}

void QuorAudio::playTouch()
{
    use(Touch).start(nullptr, QString());
}

void QuorAudio::playConfirm()
{
    use(Confirm).start(nullptr, QString());
}

void QuorAudio::playAAlarm()
{
}

void QuorAudio::applyMute(Sound sound, Player &player) const
{
    const auto *options = Quor::Ferlo::System::CoreOptions::instance();
    const bool mute = options && options->mute();
    const bool barsHidden = options && options->alarmsHideBar() && options->eventsHideBar();
    player.player->setMuted(mute || (sound == Alarm && barsHidden));
}

void QuorAudio::updatePlayersMute()
{
    for (const auto &[sound, player] : m_players)
        applyMute(Sound(sound), *player);
}
