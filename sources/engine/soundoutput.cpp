#include "engine/soundoutput.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtEndian>

#include <pulse/channelmap.h>
#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Quor::Ferlo::Engine {

namespace {

// What a stream holds ahead of the sink. A looping one is refilled by the
// sound thread each time a quarter second of it has played, so the thread
// wakes a few times a second, and may be late by half a second on a busy
// machine before the sound breaks. What it holds never delays a stop, which
// takes the stream away with it. A one-shot stream is written whole at once.
// The sink's own latency is left as it is: asking to change it delays the
// first sound of a run while the sink is set anew. The server asks the sink
// for the buffer less two refills, so the buffer stays well above that (a
// buffer of just two refills would ask for the sink's lowest latency, and
// keep the server busy).
constexpr pa_usec_t loopLatencyUs = 800000;
constexpr pa_usec_t loopRefillUs = 250000;
constexpr pa_usec_t oneShotLatencyUs = 50000;

// The media roles of the streams. A desktop's "system sounds" switch mutes
// "event" (module-stream-restore keeps that per role); an alert plays under
// a role of its own, which no switch covers. Not "phone": that pauses the
// user's music and goes to a headset.
constexpr char interfaceRole[] = "event";
constexpr char alertRole[] = "alarm";

pa_sample_spec sampleSpec(const SoundOutput::Wave &wave)
{
    pa_sample_spec format;
    format.format = PA_SAMPLE_S16LE;
    format.rate = uint32_t(qBound<qint64>(0, wave.rate, qint64(PA_RATE_MAX) + 1));
    format.channels = uint8_t(qBound(0, wave.channels, int(PA_CHANNELS_MAX) + 1));
    return format;
}

// The speakers of a WAV file's channels, in their order there. The library's
// own default order is another's, and has none beyond six channels.
constexpr pa_channel_position_t wavSpeakers[] = {
    PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT, PA_CHANNEL_POSITION_FRONT_CENTER,
    PA_CHANNEL_POSITION_LFE, PA_CHANNEL_POSITION_REAR_LEFT, PA_CHANNEL_POSITION_REAR_RIGHT,
    PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER, PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER,
    PA_CHANNEL_POSITION_REAR_CENTER, PA_CHANNEL_POSITION_SIDE_LEFT, PA_CHANNEL_POSITION_SIDE_RIGHT,
    PA_CHANNEL_POSITION_TOP_CENTER, PA_CHANNEL_POSITION_TOP_FRONT_LEFT, PA_CHANNEL_POSITION_TOP_FRONT_CENTER,
    PA_CHANNEL_POSITION_TOP_FRONT_RIGHT, PA_CHANNEL_POSITION_TOP_REAR_LEFT, PA_CHANNEL_POSITION_TOP_REAR_CENTER,
    PA_CHANNEL_POSITION_TOP_REAR_RIGHT,
};

// Where each channel of a wave sounds; false when a WAV file names no
// speakers for as many channels.
bool channelMap(const SoundOutput::Wave &wave, pa_channel_map *map)
{
    if (wave.channels < 1 || wave.channels > int(std::size(wavSpeakers)))
        return false;
    pa_channel_map_init(map);
    map->channels = uint8_t(wave.channels);
    if (wave.channels == 1) {
        map->map[0] = PA_CHANNEL_POSITION_MONO;
        return true;
    }
    std::copy_n(wavSpeakers, wave.channels, map->map);
    return true;
}

// The waves with their samples cut to whole frames: a stream takes nothing
// else.
std::vector<SoundOutput::Wave> wholeFrames(std::vector<SoundOutput::Wave> waves)
{
    for (SoundOutput::Wave &wave : waves) {
        if (wave.channels > 0)
            wave.samples.chop(wave.samples.size() % (2 * wave.channels));
    }
    return waves;
}

// Why a wave can never sound; empty when it can.
QString unplayable(const SoundOutput::Wave &wave)
{
    if (wave.samples.isEmpty())
        return QStringLiteral("its sound file holds no 16-bit PCM samples");
    const pa_sample_spec format = sampleSpec(wave);
    // The library lets a rate pass up to a hundredth above the highest,
    // room left for a server's own adjustments; a wave gets no such room.
    if (!pa_sample_spec_valid(&format) || format.rate > PA_RATE_MAX)
        return QStringLiteral("its sound has no format a sound server plays (%1 Hz, %2 channels)")
            .arg(wave.rate)
            .arg(wave.channels);
    if (pa_channel_map map; !channelMap(wave, &map))
        return QStringLiteral("its sound has more channels (%1) than a WAV file names speakers for")
            .arg(wave.channels);
    return QString();
}

std::vector<QString> causes(const std::vector<SoundOutput::Wave> &waves)
{
    std::vector<QString> found;
    for (const SoundOutput::Wave &wave : waves)
        found.push_back(unplayable(wave));
    return found;
}

QString noAnswer()
{
    return QStringLiteral("the sound output gives no answer in %1 s").arg(SoundOutput::answerWaitMs / 1000);
}

timeval inMs(int ms)
{
    timeval when;
    pa_timeval_add(pa_gettimeofday(&when), pa_usec_t(ms) * PA_USEC_PER_MSEC);
    return when;
}

} // namespace

// The members up to the thread are shared by the caller's thread and the
// sound thread (the queue and the receiver under the lock); the rest belongs
// to the sound thread alone.
class SoundOutputPrivate
{
public:
    SoundOutputPrivate(std::vector<SoundOutput::Wave> waves, SoundOutput *receiver)
        : receiver(receiver)
        , wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
        , waves(wholeFrames(std::move(waves)))
        , unplayables(causes(this->waves))
        , applicationName(QCoreApplication::applicationName().toUtf8())
    {
    }
    ~SoundOutputPrivate()
    {
        if (wakeFd >= 0)
            ::close(wakeFd);
    }
    SoundOutputPrivate(const SoundOutputPrivate &) = delete;
    SoundOutputPrivate &operator=(const SoundOutputPrivate &) = delete;

    struct Command
    {
        enum Kind { Play, Stop, Quit };
        Kind kind;
        int wave = -1;
        bool loop = false;
        quint64 play = 0;
    };

    void send(const Command &command)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            commands.push_back(command);
        }
        const quint64 one = 1;
        // Never blocks: a counter that is already up wakes the thread anyway.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    std::mutex lock;
    std::deque<Command> commands;
    SoundOutput *receiver; // null once the output is gone
    bool done = false;
    std::condition_variable doneChanged;
    const int wakeFd;
    std::atomic<quint64> lastPlay{0};
    std::thread thread;

    void run();

private:
    struct Play
    {
        SoundOutputPrivate *owner = nullptr;
        int wave = -1;
        quint64 number = 0;
        bool loop = false;
        pa_stream *stream = nullptr;
        qsizetype offset = 0;
        bool started = false;
        bool draining = false;
        pa_time_event *deadline = nullptr;
    };

    template <typename Emit>
    void post(Emit emitter)
    {
        const std::lock_guard<std::mutex> guard(lock);
        if (receiver)
            QMetaObject::invokeMethod(receiver, [out = receiver, emitter] { emitter(out); }, Qt::QueuedConnection);
    }
    void postFailed(int wave, quint64 number, const QString &cause)
    {
        post([wave, number, cause](SoundOutput *out) { emit out->failed(wave, number, cause); });
    }
    void postFailed(const Play &play, const QString &cause) { postFailed(play.wave, play.number, cause); }

    void takeCommands();
    void startPlay(int wave, bool loop, quint64 number);
    void endPlay(int wave);
    // A failed play: a looping one is tried again, a one-shot one ends.
    void playFailed(Play &play, const QString &cause);
    void failAll(const QString &cause);
    // Opens the stream of every play that waits for the connection.
    void openWaiting();
    template <typename Action>
    void forEachPlay(Action action);
    void connectContext();
    void contextStateChanged(pa_context *changed);
    void openStream(Play &play);
    void streamStateChanged(pa_stream *stream);
    // Removes, once the server runs again, the streams it made for requests
    // the library stopped waiting for.
    void sweepLate();
    void lateStreamListed(const pa_sink_input_info *info, int eol);
    // Removes the streams of this connection in the listing that no play
    // holds; none of another client's, nor of the server's own.
    void removeLate();
    bool ownStream(uint32_t index) const;
    void dropContext();
    void streamWritable(pa_stream *stream, size_t bytes);
    // Writes a looping play's samples, from where the last write ended; a
    // stream that does not take them fails the play.
    void refill(Play &play, size_t bytes);
    void streamDrained(pa_stream *stream, bool success);
    void deadlinePassed(Play &play);
    void retry();
    void updateRetry();
    // Lets go of a play's stream: never written to again, and disconnected
    // as soon as the server has it.
    void dropStream(Play &play);
    Play *playOf(pa_stream *stream);
    QString contextError() const;

    const std::vector<SoundOutput::Wave> waves;
    // Why each wave can never sound; empty for one that can.
    const std::vector<QString> unplayables;
    const QByteArray applicationName;
    pa_mainloop *mainloop = nullptr;
    pa_mainloop_api *api = nullptr;
    pa_io_event *wake = nullptr;
    pa_context *context = nullptr;
    pa_time_event *retryTimer = nullptr;
    // The connection a listing of the server's streams was asked on, null
    // when none is.
    pa_context *sweeping = nullptr;
    // The streams listed so far: each one's number and its client's.
    std::vector<std::pair<uint32_t, uint32_t>> listed;
    std::map<int, Play> plays; // by wave, at most one each
};

void SoundOutputPrivate::run()
{
    // Told apart from the program's other threads in ps and top.
    ::pthread_setname_np(::pthread_self(), "pavik-sound");
    mainloop = pa_mainloop_new();
    api = pa_mainloop_get_api(mainloop);
    wake = api->io_new(
        api, wakeFd, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api *, pa_io_event *, int, pa_io_event_flags_t, void *self) {
            static_cast<SoundOutputPrivate *>(self)->takeCommands();
        },
        this);
    // Connected before the first sound is asked for.
    connectContext();
    int result = 0;
    pa_mainloop_run(mainloop, &result);

    while (!plays.empty())
        endPlay(plays.begin()->first);
    if (retryTimer)
        api->time_free(retryTimer);
    if (context)
        dropContext();
    api->io_free(wake);
    pa_mainloop_free(mainloop);
    const std::lock_guard<std::mutex> guard(lock);
    done = true;
    doneChanged.notify_all();
}

void SoundOutputPrivate::takeCommands()
{
    quint64 count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
    std::deque<Command> taken;
    {
        const std::lock_guard<std::mutex> guard(lock);
        taken.swap(commands);
    }
    for (const Command &command : taken) {
        switch (command.kind) {
        case Command::Play:
            startPlay(command.wave, command.loop, command.play);
            break;
        case Command::Stop:
            endPlay(command.wave);
            break;
        case Command::Quit:
            pa_mainloop_quit(mainloop, 0);
            return;
        }
    }
}

void SoundOutputPrivate::startPlay(int wave, bool loop, quint64 number)
{
    if (wave < 0 || wave >= int(waves.size()))
        return;
    endPlay(wave);
    // Nothing to try again: a stream of it would take no samples.
    if (const QString &cause = unplayables[std::size_t(wave)]; !cause.isEmpty()) {
        postFailed(wave, number, cause);
        return;
    }
    Play &play = plays[wave];
    play.owner = this;
    play.wave = wave;
    play.number = number;
    play.loop = loop;
    const timeval when = inMs(SoundOutput::answerWaitMs);
    play.deadline = api->time_new(
        api, &when,
        [](pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata) {
            auto *late = static_cast<Play *>(userdata);
            late->owner->deadlinePassed(*late);
        },
        &play);
    if (!context)
        connectContext();
    else if (pa_context_get_state(context) == PA_CONTEXT_READY)
        openStream(play);
    // Otherwise the stream opens once the connection is ready.
}

void SoundOutputPrivate::endPlay(int wave)
{
    const auto found = plays.find(wave);
    if (found == plays.end())
        return;
    Play &play = found->second;
    if (play.deadline)
        api->time_free(play.deadline);
    dropStream(play);
    plays.erase(found);
    updateRetry();
}

void SoundOutputPrivate::playFailed(Play &play, const QString &cause)
{
    // Answered, if with a failure: the wait for an answer is over.
    if (play.deadline) {
        api->time_free(play.deadline);
        play.deadline = nullptr;
    }
    dropStream(play);
    postFailed(play, cause);
    if (!play.loop)
        endPlay(play.wave);
    else
        updateRetry();
}

void SoundOutputPrivate::deadlinePassed(Play &play)
{
    api->time_free(play.deadline);
    play.deadline = nullptr;
    if (play.started)
        return;
    // A click heard seconds late is worse than none; a siren is still
    // wanted, and plays once the server answers.
    if (!play.loop) {
        playFailed(play, noAnswer());
        return;
    }
    postFailed(play, noAnswer());
}

void SoundOutputPrivate::connectContext()
{
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, applicationName.constData());
    context = pa_context_new_with_proplist(api, applicationName.constData(), properties);
    pa_proplist_free(properties);
    if (!context) {
        failAll(QStringLiteral("the sound library makes no connection"));
        return;
    }
    pa_context_set_state_callback(
        context, [](pa_context *changed, void *self) { static_cast<SoundOutputPrivate *>(self)->contextStateChanged(changed); },
        this);
    // A server named by the environment or the client's settings, else the
    // user's own; none is started for the program, which would hold the
    // sound device when the desktop's own server comes, and outlive it.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && context)
        contextStateChanged(context);
}

void SoundOutputPrivate::contextStateChanged(pa_context *changed)
{
    if (changed != context)
        return;
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) {
        openWaiting();
        return;
    }
    if (PA_CONTEXT_IS_GOOD(state))
        return;
    // Failed or ended (the server went away or refused us): every stream
    // went with it. The next play connects anew.
    const QString cause = contextError();
    dropContext();
    failAll(cause);
}

void SoundOutputPrivate::dropContext()
{
    sweeping = nullptr;
    pa_context *dropped = std::exchange(context, nullptr);
    pa_context_set_state_callback(dropped, nullptr, nullptr);
    pa_context_disconnect(dropped);
    pa_context_unref(dropped);
}

void SoundOutputPrivate::failAll(const QString &cause)
{
    forEachPlay([this, &cause](Play &play) { playFailed(play, cause); });
}

void SoundOutputPrivate::openWaiting()
{
    forEachPlay([this](Play &play) {
        if (!play.stream)
            openStream(play);
    });
}

template <typename Action>
void SoundOutputPrivate::forEachPlay(Action action)
{
    // An action may end plays: each is looked up afresh.
    std::vector<int> waiting;
    for (const auto &entry : plays)
        waiting.push_back(entry.first);
    for (const int wave : waiting) {
        const auto found = plays.find(wave);
        if (found != plays.end())
            action(found->second);
    }
}

void SoundOutputPrivate::openStream(Play &play)
{
    const SoundOutput::Wave &wave = waves[std::size_t(play.wave)];
    const pa_sample_spec format = sampleSpec(wave);
    // Never fails: a wave without a map is not played.
    pa_channel_map map;
    channelMap(wave, &map);
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, wave.alert ? alertRole : interfaceRole);
    pa_proplist_sets(properties, PA_PROP_MEDIA_NAME, wave.name.toUtf8().constData());
    play.stream = pa_stream_new_with_proplist(context, wave.name.toUtf8().constData(), &format, &map, properties);
    pa_proplist_free(properties);
    if (!play.stream) {
        playFailed(play, contextError());
        return;
    }
    play.offset = 0;
    play.started = false;
    play.draining = false;
    pa_stream_set_state_callback(
        play.stream, [](pa_stream *stream, void *self) { static_cast<SoundOutputPrivate *>(self)->streamStateChanged(stream); },
        this);
    pa_stream_set_write_callback(
        play.stream,
        [](pa_stream *stream, size_t bytes, void *self) {
            static_cast<SoundOutputPrivate *>(self)->streamWritable(stream, bytes);
        },
        this);
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(pa_usec_to_bytes(play.loop ? loopLatencyUs : oneShotLatencyUs, &format));
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = play.loop ? uint32_t(pa_usec_to_bytes(loopRefillUs, &format)) : uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    // At full volume, as every cue was made: a level a server kept from an
    // earlier run does not apply. An alert starts unmuted, whatever a mixer
    // kept for its kind of stream.
    pa_cvolume volume;
    pa_cvolume_set(&volume, format.channels, PA_VOLUME_NORM);
    const pa_stream_flags_t flags = wave.alert ? PA_STREAM_START_UNMUTED : PA_STREAM_NOFLAGS;
    if (pa_stream_connect_playback(play.stream, nullptr, &attributes, flags, &volume, nullptr) < 0)
        playFailed(play, contextError());
}

void SoundOutputPrivate::streamStateChanged(pa_stream *stream)
{
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED && context && pa_stream_get_context(stream) == context
        && pa_context_errno(context) == PA_ERR_TIMEOUT)
        sweepLate();
    const pa_stream_state_t state = pa_stream_get_state(stream);
    Play *play = playOf(stream);
    if (!play) {
        // A stream let go of before the server had it.
        if (state == PA_STREAM_READY)
            pa_stream_disconnect(stream);
        else if (!PA_STREAM_IS_GOOD(state)) {
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_unref(stream);
        }
        return;
    }
    if (state == PA_STREAM_READY) {
        play->started = true;
        post([wave = play->wave, number = play->number](SoundOutput *out) { emit out->started(wave, number); });
    } else if (!PA_STREAM_IS_GOOD(state)) {
        playFailed(*play, contextError());
    }
}

void SoundOutputPrivate::sweepLate()
{
    // A request the server did not answer in time (it was frozen, say) may
    // still be carried out once it runs again, for a connection that no
    // longer waits for it: a stream made then would stay on the server,
    // silent, keeping the sink from idling until the connection ends. The
    // server answers in order, so a listing asked for now comes after every
    // late stream is made, and when it comes every stream asked for before
    // it is known here or is late. The connection stays, and a siren held
    // on it plays on. A listing still awaited was asked for after any
    // request that is late now (each is waited for as long), and does.
    if (!context || sweeping == context || pa_context_get_state(context) != PA_CONTEXT_READY)
        return;
    pa_operation *listing = pa_context_get_sink_input_info_list(
        context,
        [](pa_context *, const pa_sink_input_info *info, int eol, void *self) {
            static_cast<SoundOutputPrivate *>(self)->lateStreamListed(info, eol);
        },
        this);
    if (!listing)
        return;
    sweeping = context;
    listed.clear();
    pa_operation_unref(listing);
}

void SoundOutputPrivate::lateStreamListed(const pa_sink_input_info *info, int eol)
{
    if (!context || sweeping != context)
        return;
    if (eol == 0) {
        listed.emplace_back(info->index, info->client);
        return;
    }
    sweeping = nullptr;
    if (eol > 0)
        removeLate();
    listed.clear();
    // Not answered in time either: asked again, until the server runs.
    if (eol < 0 && pa_context_errno(context) == PA_ERR_TIMEOUT)
        sweepLate();
}

void SoundOutputPrivate::removeLate()
{
    // An older server does not tell a connection its number: it is then
    // the client of a stream of ours in the listing, and without one
    // nothing is known to be ours. A stream of no client (the server's own:
    // a loopback's, a combined sink's) is never ours.
    uint32_t client = pa_context_get_index(context);
    for (auto at = listed.cbegin(); client == PA_INVALID_INDEX && at != listed.cend(); ++at) {
        if (ownStream(at->first))
            client = at->second;
    }
    if (client == PA_INVALID_INDEX)
        return;
    for (const auto &[index, owner] : listed) {
        if (owner != client || ownStream(index))
            continue;
        if (pa_operation *kill = pa_context_kill_sink_input(context, index, nullptr, nullptr))
            pa_operation_unref(kill);
    }
}

bool SoundOutputPrivate::ownStream(uint32_t index) const
{
    for (const auto &[wave, play] : plays) {
        if (play.stream && pa_stream_get_state(play.stream) == PA_STREAM_READY
            && pa_stream_get_index(play.stream) == index)
            return true;
    }
    return false;
}

void SoundOutputPrivate::streamWritable(pa_stream *stream, size_t bytes)
{
    Play *play = playOf(stream);
    if (!play || play->draining)
        return;
    if (play->loop) {
        refill(*play, bytes);
        return;
    }
    // The whole sound at once: nothing of it waits on this thread.
    const QByteArray &samples = waves[std::size_t(play->wave)].samples;
    if (pa_stream_write(stream, samples.constData(), size_t(samples.size()), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        playFailed(*play, contextError());
        return;
    }
    play->draining = true;
    pa_operation *drain = pa_stream_drain(
        stream,
        [](pa_stream *drained, int success, void *self) {
            static_cast<SoundOutputPrivate *>(self)->streamDrained(drained, success != 0);
        },
        this);
    if (!drain) {
        playFailed(*play, contextError());
        return;
    }
    pa_operation_unref(drain);
}

void SoundOutputPrivate::refill(Play &play, size_t bytes)
{
    // The samples over and over, in as few writes as the server's buffers
    // take, written where the server gives them room (no copy between).
    const QByteArray &samples = waves[std::size_t(play.wave)].samples;
    const pa_sample_spec format = sampleSpec(waves[std::size_t(play.wave)]);
    const size_t frame = pa_frame_size(&format);
    while (bytes >= frame) {
        void *room = nullptr;
        size_t size = bytes;
        if (pa_stream_begin_write(play.stream, &room, &size) < 0 || !room) {
            playFailed(play, contextError());
            return;
        }
        size = std::min(size, bytes);
        size -= size % frame;
        if (size == 0) {
            pa_stream_cancel_write(play.stream);
            return;
        }
        auto *into = static_cast<char *>(room);
        for (size_t filled = 0; filled < size;) {
            const size_t chunk = std::min(size - filled, size_t(samples.size() - play.offset));
            std::memcpy(into + filled, samples.constData() + play.offset, chunk);
            play.offset = (play.offset + qsizetype(chunk)) % samples.size();
            filled += chunk;
        }
        if (pa_stream_write(play.stream, room, size, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            playFailed(play, contextError());
            return;
        }
        bytes -= size;
    }
}

void SoundOutputPrivate::streamDrained(pa_stream *stream, bool success)
{
    Play *play = playOf(stream);
    if (!play)
        return;
    if (!success) {
        // Its end never confirmed (the server froze, say): the play is over
        // either way, and its stream must not stay on the server, where it
        // would keep the sink from idling. Its stream exists, so letting go
        // of it asks the server to remove it, which it does once it runs
        // again: the connection stays, and so do the other plays on it (a
        // held siren plays on where it was).
        playFailed(*play, contextError());
        return;
    }
    post([wave = play->wave, number = play->number](SoundOutput *out) { emit out->finished(wave, number); });
    endPlay(play->wave);
}

void SoundOutputPrivate::dropStream(Play &play)
{
    pa_stream *stream = std::exchange(play.stream, nullptr);
    if (!stream)
        return;
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        pa_stream_disconnect(stream);
        break;
    case PA_STREAM_CREATING:
        // Disconnected when the server answers (streamStateChanged).
        break;
    default:
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        break;
    }
}

SoundOutputPrivate::Play *SoundOutputPrivate::playOf(pa_stream *stream)
{
    for (auto &[wave, play] : plays) {
        if (play.stream == stream)
            return &play;
    }
    return nullptr;
}

void SoundOutputPrivate::retry()
{
    api->time_free(retryTimer);
    retryTimer = nullptr;
    if (!context)
        connectContext();
    else if (pa_context_get_state(context) == PA_CONTEXT_READY)
        openWaiting();
    updateRetry();
}

void SoundOutputPrivate::updateRetry()
{
    bool waiting = false;
    for (const auto &[wave, play] : plays)
        waiting = waiting || (play.loop && !play.stream);
    if (!waiting && retryTimer) {
        api->time_free(retryTimer);
        retryTimer = nullptr;
    } else if (waiting && !retryTimer) {
        const timeval when = inMs(SoundOutput::retryMs);
        retryTimer = api->time_new(
            api, &when,
            [](pa_mainloop_api *, pa_time_event *, const timeval *, void *self) {
                static_cast<SoundOutputPrivate *>(self)->retry();
            },
            this);
    }
}

QString SoundOutputPrivate::contextError() const
{
    const int error = context ? pa_context_errno(context) : PA_ERR_CONNECTIONTERMINATED;
    return QString::fromUtf8(pa_strerror(error == PA_OK ? PA_ERR_UNKNOWN : error));
}

SoundOutput::Wave SoundOutput::fromWav(const QString &name, const QByteArray &bytes)
{
    Wave wave;
    wave.name = name;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return wave;
    int format = 0;
    int bits = 0;
    // Positions in 64 bits: a chunk may claim up to 4 GiB.
    for (qint64 at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(int(at), 4);
        const qint64 length = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qint64 body = at + 8;
        if (id == "fmt " && length >= 16 && body + 16 <= bytes.size()) {
            format = qFromLittleEndian<quint16>(bytes.constData() + body);
            wave.channels = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            wave.rate = int(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
            bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
        }
        if (id == "data") {
            if (format != 1 || bits != 16 || wave.channels < 1 || wave.channels > 8 || wave.rate <= 0)
                return wave;
            const int frame = 2 * wave.channels;
            const qint64 usable = std::min<qint64>(length, bytes.size() - body);
            wave.samples = bytes.mid(int(body), int(usable - usable % frame));
            return wave;
        }
        at = body + length + (length & 1);
    }
    return wave;
}

SoundOutput::SoundOutput(std::vector<Wave> waves, QObject *parent)
    : QObject(parent)
    , d(std::make_shared<SoundOutputPrivate>(std::move(waves), this))
{
    d->thread = std::thread([d = d] { d->run(); });
}

SoundOutput::~SoundOutput()
{
    {
        const std::lock_guard<std::mutex> guard(d->lock);
        d->receiver = nullptr;
    }
    d->send({SoundOutputPrivate::Command::Quit});
    std::unique_lock<std::mutex> guard(d->lock);
    if (d->doneChanged.wait_for(guard, std::chrono::seconds(2), [this] { return d->done; })) {
        guard.unlock();
        d->thread.join();
    } else {
        // Held in the sound library (a server name that takes long to look
        // up): it ends by itself, keeping what it uses.
        d->thread.detach();
    }
}

quint64 SoundOutput::play(int wave, bool loop)
{
    const quint64 number = ++d->lastPlay;
    d->send({SoundOutputPrivate::Command::Play, wave, loop, number});
    return number;
}

void SoundOutput::stop(int wave)
{
    d->send({SoundOutputPrivate::Command::Stop, wave});
}

} // namespace Quor::Ferlo::Engine
