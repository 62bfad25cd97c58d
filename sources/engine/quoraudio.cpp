#include "engine/quoraudio.h"

#include "engine/shellresources.h"
#include "engine/soundoutput.h"
#include "system/coreoptions.h"

#include <QtCore/private/qobject_p.h>

#include <QDebug>
#include <QFile>
#include <QFutureWatcher>
#include <QIODevice>
#include <QMediaPlayer>
#include <QThreadPool>
#include <QTimerEvent>
#include <QtEndian>
#include <QUrl>
#include <QtConcurrent>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <utility>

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

// How long a start waits for the output check before the sound counts as
// silent: a server that takes the connection and never answers would hold it
// for its client's time-outs, about a minute and a half.
constexpr int checkWaitMs = 3000;
// How often a held repeating sound that cannot play is tried again.
constexpr int retryMs = 10000;

QString noAnswer()
{
    return QStringLiteral("the sound output gives no answer in %1 s").arg(checkWaitMs / 1000);
}

// A WAV file whose samples repeat for hours: the player streams it from one
// pipeline, so a looping sound keeps one stream on the sound server instead
// of building a new one (and connecting anew) at the end of every pass.
// Samples are computed from the position, nothing is held but the file.
class RepeatedWave : public QIODevice
{
public:
    // Null when the file is no plain RIFF WAV with samples.
    static std::unique_ptr<RepeatedWave> open(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        const QByteArray bytes = file.readAll();
        if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
            return nullptr;
        int blockAlign = 0;
        for (int at = 12; at + 8 <= bytes.size();) {
            const QByteArray id = bytes.mid(at, 4);
            const qint64 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
            const int body = at + 8;
            if (id == "fmt " && length >= 16 && body + 16 <= bytes.size())
                blockAlign = qFromLittleEndian<quint16>(bytes.constData() + body + 12);
            if (id == "data") {
                if (blockAlign <= 0)
                    return nullptr;
                const qint64 usable = std::min<qint64>(length, bytes.size() - body);
                QByteArray samples = bytes.mid(body, int(usable - usable % blockAlign));
                if (samples.isEmpty())
                    return nullptr;
                auto wave = std::unique_ptr<RepeatedWave>(new RepeatedWave(bytes.left(body), samples));
                wave->QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
                return wave;
            }
            at = body + int(length + (length & 1));
        }
        return nullptr;
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_header.size() + m_dataSize; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        qint64 at = pos();
        const qint64 end = size();
        qint64 done = 0;
        while (done < maxSize && at < end) {
            qint64 n;
            if (at < m_header.size()) {
                n = std::min(maxSize - done, m_header.size() - at);
                std::memcpy(data + done, m_header.constData() + at, size_t(n));
            } else {
                const qint64 offset = (at - m_header.size()) % m_samples.size();
                n = std::min({maxSize - done, m_samples.size() - offset, end - at});
                std::memcpy(data + done, m_samples.constData() + offset, size_t(n));
            }
            done += n;
            at += n;
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    RepeatedWave(const QByteArray &header, const QByteArray &samples)
        : m_header(header)
        , m_samples(samples)
    {
        // As many whole passes as the format's 32-bit sizes allow (half a
        // day at the cue sounds' rate); the player starts over after that.
        const qint64 room = qint64(0x7fff0000) - m_header.size();
        m_dataSize = room - room % m_samples.size();
        qToLittleEndian<quint32>(quint32(m_header.size() - 8 + m_dataSize), m_header.data() + 4);
        qToLittleEndian<quint32>(quint32(m_dataSize), m_header.data() + m_header.size() - 4);
    }

    QByteArray m_header; // up to the samples, with the sizes of the long file
    QByteArray m_samples;
    qint64 m_dataSize = 0;
};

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

struct QuorAudio::Player
{
    explicit Player(const SoundFile &file)
        : name(QLatin1String(file.name))
        , url(QLatin1String(file.url))
        , repeats(file.repeats)
        , loop(repeats ? RepeatedWave::open(QLatin1Char(':') + url.path()) : nullptr)
        , player(makeCuePlayer())
    {
        player->setVolume(100);
    }

    const QString name;
    const QUrl url;
    const bool repeats;
    std::set<std::pair<const void *, QString>> holders;
    // The stream a repeating sound plays (null where its file cannot be
    // repeated so: it then starts over at each end); outlives the player.
    const std::unique_ptr<QIODevice> loop;
    const std::unique_ptr<QMediaPlayer> player;
    // A repeating sound plays (or its output is being checked) until stopped.
    bool sounding = false;
    // The last try could not play.
    bool silent = false;
    // A start waits for the output check; a stop cancels it.
    bool wanted = false;
    std::set<QString> reported;
};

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

// A check still under way is left to end in its pool, unheard.
QuorAudio::~QuorAudio() = default;

QuorAudio::Player &QuorAudio::use(Sound sound)
{
    std::unique_ptr<Player> &made = m_players[sound];
    if (!made) {
        made = std::make_unique<Player>(soundFiles[sound]);
        Player *player = made.get();
        QMediaPlayer *media = player->player.get();
        connect(media, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
                [this, player, media](QMediaPlayer::Error error) {
                    // A stopped siren's paused pipeline that loses its server
                    // says nothing to the user; the output is checked again.
                    if (player->repeats && !player->sounding) {
                        m_outputOpens = false;
                        return;
                    }
                    const QString cause = media->errorString();
                    fail(*player, cause.isEmpty() ? QStringLiteral("media player error %1").arg(int(error)) : cause);
                });
        // The end of a repeating sound's stream: it starts over.
        connect(media, &QMediaPlayer::mediaStatusChanged, this, [this, player](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia && player->sounding && !player->wanted)
                play(*player);
        });
        applyMute(sound, *player);
    }
    return *made;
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

void QuorAudio::start(Player &player, const void *owner, const QString &tag)
{
    // A one-shot or unheld sound starts over, and so does one that could
    // not play; a held repeating sound goes on as it is.
    if (!player.repeats || player.holders.empty() || player.silent)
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
    // A start still waiting for its check is called off.
    player.wanted = false;
    player.sounding = false;
    // Paused, the pipeline is left as it is: the next start makes a fresh
    // one (unloading it now would only warn of the samples still on their way).
    player.player->stop();
    updateRetry();
}

void QuorAudio::request(Player &player)
{
    player.wanted = true;
    if (player.repeats)
        player.sounding = true;
    else if (m_outputOpens) {
        settle(player, QString());
        return;
    }
    if (m_check) {
        // The check under way answers for this start too, unless it is
        // already overdue.
        if (m_checkOverdue)
            settle(player, noAnswer());
        return;
    }
    checkOutput();
}

void QuorAudio::checkOutput()
{
    m_checkOverdue = false;
    m_check = std::make_unique<QFutureWatcher<QString>>();
    QFutureWatcher<QString> *watcher = m_check.get();
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { outputChecked(watcher->result()); });
    watcher->setFuture(QtConcurrent::run(outputChecks(), &Quor::Ferlo::Engine::soundOutputProblem));
    m_checkDeadline.start(checkWaitMs, this);
}

void QuorAudio::outputChecked(const QString &problem)
{
    // The watcher is still emitting: it goes once that is done.
    m_check.release()->deleteLater();
    m_checkDeadline.stop();
    m_checkOverdue = false;
    m_outputOpens = problem.isEmpty();
    for (const auto &[sound, player] : m_players) {
        // A held sound that gave up waiting comes back as soon as the
        // output answers that it opens.
        const bool heldSilent = player->repeats && player->silent && !player->holders.empty();
        if (player->wanted || (m_outputOpens && heldSilent))
            settle(*player, problem);
    }
}

void QuorAudio::checkOverdue()
{
    m_checkDeadline.stop();
    m_checkOverdue = true;
    m_outputOpens = false;
    const QString cause = noAnswer();
    for (const auto &[sound, player] : m_players) {
        if (player->wanted)
            settle(*player, cause);
    }
}

void QuorAudio::settle(Player &player, const QString &problem)
{
    player.wanted = false;
    if (problem.isEmpty())
        play(player);
    else
        fail(player, problem);
}

void QuorAudio::play(Player &player)
{
    // A fresh pipeline at every start: one paused for long may resume with
    // as much silence queued as it was stopped, and a short sound's pipeline
    // may never see its end (a restart of it stays silent). Loading anew
    // also makes the pipeline look for its sink afresh after a failure.
    QMediaPlayer *media = player.player.get();
    player.silent = false;
    if (player.repeats)
        player.sounding = true;
    if (player.loop) {
        player.loop->seek(0);
        media->setMedia(QMediaContent(player.url), player.loop.get());
    } else {
        media->setMedia(QMediaContent(player.url));
    }
    media->play();
    updateRetry();
}

void QuorAudio::fail(Player &player, const QString &cause)
{
    player.silent = true;
    player.wanted = false;
    player.sounding = false;
    player.player->stop();
    m_outputOpens = false;
    if (player.reported.insert(cause).second)
        qWarning().noquote() << QStringLiteral("The %1 sound cannot play: %2").arg(player.name, cause);
    updateRetry();
}

void QuorAudio::updateRetry()
{
    const bool waiting = std::any_of(m_players.cbegin(), m_players.cend(), [](const auto &entry) {
        const Player &player = *entry.second;
        return player.repeats && player.silent && !player.holders.empty();
    });
    if (!waiting)
        m_retry.stop();
    else if (!m_retry.isActive())
        m_retry.start(retryMs, this);
}

void QuorAudio::retry()
{
    for (const auto &[sound, player] : m_players) {
        if (player->repeats && player->silent && !player->holders.empty() && !player->wanted)
            request(*player);
    }
}

void QuorAudio::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_checkDeadline.timerId())
        checkOverdue();
    else if (event->timerId() == m_retry.timerId())
        retry();
    else
        QObject::timerEvent(event);
}

void QuorAudio::playAlarm(void *owner, const QString &tag)
{
    start(use(Alarm), owner, tag);
}

void QuorAudio::stopAlarm(void *owner, const QString &tag)
{
    // A sound never played has nothing to stop.
    if (Player *player = existing(Alarm))
        release(*player, owner, tag);
}

void QuorAudio::stopAlarmAll()
{
    if (Player *player = existing(Alarm)) {
        player->holders.clear();
        halt(*player);
    }
}

void QuorAudio::playDoorphone(void *owner)
{
    // No tag: the ring is never held, so every call restarts it and every
    // stop ends it, whichever door phone asks.
    start(use(DoorPhone), owner, QString());
}

void QuorAudio::stopDoorphone(void *owner)
{
    if (Player *player = existing(DoorPhone))
        release(*player, owner, QString());
}

void QuorAudio::playTouch()
{
    start(use(Touch), nullptr, QString());
}

void QuorAudio::playConfirm()
{
    start(use(Confirm), nullptr, QString());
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
