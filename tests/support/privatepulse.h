#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace TestSupport {

class OlderProtocolFront;

// Points the process's sound clients, and the programs it starts, at no
// server (a socket that cannot exist) until a PrivatePulse starts: a test
// never connects to, nor plays on, the sound server of whoever runs it, and
// none is started on demand. The shared test start-up calls it first.
void keepOffSoundServers();

// A helper process that ends with the test's process, however that ends
// (an abort, a crash, a time-out's kill): a server of a test left running
// would outlive every later run.
class BoundProcess : public QProcess
{
public:
    BoundProcess();

protected:
    void setupChildProcess() override;

private:
    const qint64 m_parent; // the test's process, where the child starts
};

// A pulseaudio of the test's own with one null sink ("test_null"), on a
// socket in a temporary folder; the process's players reach it through
// PULSE_SERVER, and so do the pactl and parec the helpers below start. As a
// desktop's server does, it keeps what a mixer sets for a kind of stream
// (module-stream-restore), in the temporary folder.
class PrivatePulse
{
public:
    // How its clients' requests reach it: as on a desktop, through memory
    // shared with each client once connected, or on the socket throughout,
    // where unreadBytes() sees what waits.
    enum class Requests { Shared, OnSocket };
    // The protocol it speaks to this process's clients (the program under
    // test): its own, or an older server's (version 12, the last before a
    // client could learn its own number on the server), through a front
    // of the test's own on the socket they are given. The helpers below
    // reach the server itself, whatever this process's clients are given.
    enum class Protocol { Own, Older };

    explicit PrivatePulse(Requests requests = Requests::Shared, Protocol protocol = Protocol::Own);
    ~PrivatePulse();
    // Whether the pulseaudio program is there at all: the only reason a
    // test of the sounds may skip.
    static bool installed();
    // Empty when it runs; otherwise why not. Starts it again, on the same
    // socket, after stop().
    QString start();
    // Ends the server as an outage would; its clients lose their connection.
    void stop();
    // A held server (stopped by a signal) takes connections and answers
    // none until let go. Holding returns once every thread of it has
    // stopped: a request sent right after is never answered.
    void hold(bool held);
    // Mutes every stream of a media role from now on, as a mixer's "system
    // sounds" switch does for "event": the server keeps the mute of a
    // stream of that role that was muted while it played. Empty once a
    // stream of that role comes up muted; otherwise why not.
    QString muteRole(const QByteArray &role);
    // Bytes sent to the server on its connections that it has not read
    // yet: a request waiting on a held server (of Requests::OnSocket). -1
    // when the kernel does not say.
    qint64 unreadBytes() const;
    // The server's process; 0 when it does not run.
    qint64 processId() const { return m_process.processId(); }

private:
    const Requests m_requests;
    const Protocol m_protocol;
    QTemporaryDir m_dir;
    BoundProcess m_process;
    std::unique_ptr<OlderProtocolFront> m_front;
};

// What reaches the null sink, as its monitor records it (parec): when sound
// (a sample well above silence) was last heard, and how loud it was. Every
// wait on it counts from a mark the caller sets first: sound heard before
// the mark, in an earlier step, never answers it.
class SinkMonitor
{
public:
    SinkMonitor();
    ~SinkMonitor();
    // Waits until it records; false when it does not.
    bool start();
    // From now on only sound recorded later counts.
    void mark();
    // Milliseconds from the mark until sound was recorded, waiting up to
    // timeoutMs; -1 when none came.
    qint64 soundAfterMark(int timeoutMs);
    enum class Heard { Silence, Sound, Nothing };
    // What the next ms milliseconds of audio the monitor records hold;
    // Nothing when that much does not come within 30 s more. Counted in
    // audio, not in time: a busy machine delivers it later, never less of
    // it. Sets a new mark.
    Heard listen(int ms);
    // Whether listen(ms) hears silence.
    bool silentFor(int ms) { return listen(ms) == Heard::Silence; }
    // Waits until ms more milliseconds of audio have been recorded than now;
    // false when they do not come within 30 s more.
    bool recordFor(int ms);
    // The loudest sample recorded since the mark (0 to 32767).
    int peakSinceMark();

private:
    void read();

    BoundProcess m_process;
    QElapsedTimer m_clock;
    // Samples recorded so far, and a span of them (from, until) that is
    // listened to: whether any of it was sound.
    qint64 m_received = 0;
    QByteArray m_partial; // a sample's first byte, its second still to come
    qint64 m_spanFrom = 0;
    qint64 m_spanUntil = 0;
    bool m_spanLoud = false;
    qint64 m_mark = 0;
    qint64 m_lastSound = -1;
    // When the first sound after the mark was recorded.
    qint64 m_firstSound = -1;
    int m_peak = 0;
    bool m_recording = false;
};

// Starts the server and then the monitor of its sink: empty when both run,
// otherwise why not.
QString startWithMonitor(PrivatePulse &pulse, SinkMonitor &monitor);
// The same for a test function: skips it where pulseaudio is not installed
// and fails it where the server or its monitor does not start. False when
// the function cannot go on.
bool startForTest(PrivatePulse &pulse, SinkMonitor &monitor, const char *file, int line);

// Whether nothing sounds once no stream is left: waits (up to 30 s) until
// the server holds no stream, then records anew, so that nothing the sink
// played before is heard late on a busy machine, and listens to ms
// milliseconds of audio. Empty when silent; otherwise what was found.
QString silenceOnceNoStream(SinkMonitor &monitor, int ms);

// The level of a sound against another's, in decibels.
double decibels(int peak, int reference);

// The objects the server makes while it lives ("pactl subscribe"): sink
// inputs (streams) and clients (connections).
class PulseEvents
{
public:
    PulseEvents();
    ~PulseEvents();
    // False when the subscription does not start.
    bool start();
    // Waits until every event of what the server did before now is
    // counted (a connection of its own, seen last and not counted); false
    // when it is not seen.
    bool settle();
    int newSinkInputs() const { return m_sinkInputs; }
    int newClients() const { return m_clients; }
    void clear() { m_sinkInputs = m_clients = 0; }

private:
    BoundProcess m_process;
    int m_sinkInputs = 0;
    int m_clients = 0;
};

// The most audio any stream on the server holds ahead of what the sink
// plays ("Buffer Latency" of pactl's sink inputs), in milliseconds: what a
// sound just started waits behind, however busy the machine. -1 when no
// stream is there. Runs pactl once: a caller that polls spaces its calls.
qint64 largestStreamBufferMs();

// How many streams play into the server's sinks now ("pactl list short
// sink-inputs"); -1 when pactl gives no answer. Runs pactl once.
int streamCount();
// Waits up to ms for the server to hold no stream: how many are left then
// (0 once none is; -1 when pactl gives no answer).
int streamsLeftAfter(int ms);

// A stream on the server as pactl lists it.
struct PlayingStream
{
    int index = -1; // the sink input's number
    QString name; // media.name
    QString role; // media.role
    bool muted = false;
    // What it holds ahead of what the sink plays ("Buffer Latency").
    qint64 bufferMs = -1;
};

// Streams on the server that are not the program's, from start() until the
// object ends: another client's (pacat, playing silence) and one of the
// server's own, which no client holds (a silent loopback's).
class ForeignStreams
{
public:
    ForeignStreams() = default;
    // Ends them, waiting until the server holds neither.
    ~ForeignStreams();
    ForeignStreams(const ForeignStreams &) = delete;
    ForeignStreams &operator=(const ForeignStreams &) = delete;
    // Empty once both play; otherwise why not.
    QString start();
    // Whether a listed stream is one of them (by its number).
    bool contains(const PlayingStream &stream) const;
    // Those of them that are not among streams, by name; empty when none.
    QStringList missingFrom(const QList<PlayingStream> &streams) const;

private:
    BoundProcess m_player;
    QList<int> m_modules; // loaded for the server's own stream
    QList<PlayingStream> m_streams;
};

// The streams on the server now ("pactl list sink-inputs"). Runs pactl once.
QList<PlayingStream> playingStreams();
// The stream of that media.name on the server now, if any. Runs pactl once.
std::optional<PlayingStream> playingStream(const QString &name);

} // namespace TestSupport
