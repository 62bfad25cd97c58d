#include "support/privatepulse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <functional>
#include <optional>

#include <cmath>
#include <csignal>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSupport {

namespace {

constexpr int monitorRate = 22050;
// A sample above this is sound, not the silence of an idle sink.
constexpr int soundLevel = 1000;

// How long a helper waits for a state of the server: far longer than any
// takes on a quiet machine.
constexpr int stateWaitMs = 30000;

void end(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    process.waitForFinished(5000);
}

bool started(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    return process.waitForStarted(10000);
}

// Polls pactl (a process each time) until check holds; false on time-out.
bool pollServer(const std::function<bool()> &check, int timeoutMs = stateWaitMs)
{
    return QTest::qWaitFor(
        [&check] {
            if (check())
                return true;
            QTest::qWait(100);
            return false;
        },
        timeoutMs);
}

// A stream of silence with that role and name, until the process ends.
bool startProbe(QProcess &player, const QByteArray &role, const QString &name)
{
    player.setStandardErrorFile(QProcess::nullDevice());
    return started(player, QStringLiteral("pacat"),
                   {"--playback", "--raw", "--format=s16le", "--rate=22050", "--channels=1", "--stream-name=" + name,
                    "--property=media.role=" + QString::fromLatin1(role), "/dev/zero"});
}

} // namespace

void keepOffSoundServers()
{
    // Nothing can make a file in /proc.
    qputenv("PULSE_SERVER", "unix:/proc/" + QByteArray::number(qint64(::getpid())) + "/no-sound-server");
}

BoundProcess::BoundProcess()
    : m_parent(::getpid())
{
}

void BoundProcess::setupChildProcess()
{
    // In the child, before its program runs: it is killed when the test's
    // thread that started it ends, which for the test's main thread is the
    // process. A parent gone already ends it now.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(m_parent))
        ::_exit(1);
}

PrivatePulse::~PrivatePulse()
{
    hold(false);
    end(m_process);
}

bool PrivatePulse::installed()
{
    return !QStandardPaths::findExecutable("pulseaudio").isEmpty();
}

QString PrivatePulse::start()
{
    const QString program = QStandardPaths::findExecutable("pulseaudio");
    if (program.isEmpty())
        return "pulseaudio is not installed";
    const QString socket = m_dir.path() + "/native";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_RUNTIME_PATH", m_dir.path());
    environment.insert("PULSE_STATE_PATH", m_dir.path());
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                              "--use-pid-file=no", "--log-target=stderr", "--log-level=error",
                              "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket
                                  + (m_requests == Requests::OnSocket ? " srbchannel=no" : ""),
                              "--load=module-null-sink sink_name=test_null",
                              "--load=module-always-sink", "--load=module-stream-restore"});
    if (!m_process.waitForStarted(10000))
        return "pulseaudio did not start: " + m_process.errorString();
    // Waits without the event loop: a window test starts its server while
    // the previous window's deferred deletions are still queued.
    for (int i = 0; i < 200 && !QFileInfo::exists(socket); ++i) {
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(50))
            return "pulseaudio ended at once";
    }
    if (!QFileInfo::exists(socket))
        return "pulseaudio made no socket";
    const QByteArray server = ("unix:" + socket).toLocal8Bit();
    // Set once: the value of a variable other threads may read stays put.
    if (qgetenv("PULSE_SERVER") != server)
        qputenv("PULSE_SERVER", server);
    return QString();
}

void PrivatePulse::stop()
{
    hold(false);
    end(m_process);
}

void PrivatePulse::hold(bool held)
{
    if (m_process.state() != QProcess::Running)
        return;
    const pid_t pid = pid_t(m_process.processId());
    ::kill(pid, held ? SIGSTOP : SIGCONT);
    if (!held)
        return;
    // The signal stops each thread only when it next enters the kernel: one
    // busy with the monitor's audio could still answer a request meanwhile.
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    const auto allStopped = [&tasks] {
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile stat(tasks.filePath(task + "/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // ended meanwhile
            // "pid (name) S ...": the state follows the name's closing bracket.
            const QByteArray line = stat.readAll();
            const int bracket = line.lastIndexOf(')');
            if (bracket < 0 || line.size() < bracket + 3 || (line.at(bracket + 2) != 'T' && line.at(bracket + 2) != 't'))
                return false;
        }
        return true;
    };
    QDeadlineTimer deadline(10000);
    while (!allStopped() && !deadline.hasExpired())
        QThread::msleep(1);
}

qint64 PrivatePulse::unreadBytes() const
{
    if (m_process.state() != QProcess::Running)
        return -1;
    // The server's sockets, by inode ("socket:[N]" in its descriptors).
    QSet<quint32> sockets;
    const QDir descriptors(QString("/proc/%1/fd").arg(m_process.processId()));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::Files | QDir::System)) {
        const QString target = descriptor.symLinkTarget().section('/', -1);
        if (target.startsWith("socket:["))
            sockets.insert(target.mid(8, target.size() - 9).toUInt());
    }
    // What the kernel holds unread on each connected local socket, as ss
    // asks for it.
    const int diag = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (diag < 0)
        return -1;
    struct
    {
        nlmsghdr header;
        unix_diag_req request;
    } ask = {};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    ask.request.sdiag_family = AF_UNIX;
    ask.request.udiag_states = 1 << 1; // established
    ask.request.udiag_show = UDIAG_SHOW_RQLEN;
    qint64 unread = -1;
    if (::send(diag, &ask, sizeof ask, 0) == ssize_t(sizeof ask)) {
        alignas(nlmsghdr) char buffer[32768];
        for (bool done = false; !done;) {
            const ssize_t got = ::recv(diag, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            int left = int(got);
            for (auto *message = reinterpret_cast<nlmsghdr *>(buffer); NLMSG_OK(message, left);
                 message = NLMSG_NEXT(message, left)) {
                if (message->nlmsg_type == NLMSG_DONE || message->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                const auto *socket = static_cast<const unix_diag_msg *>(NLMSG_DATA(message));
                if (!sockets.contains(socket->udiag_ino))
                    continue;
                unread = qMax<qint64>(unread, 0);
                int attributesLeft = int(message->nlmsg_len - NLMSG_LENGTH(sizeof *socket));
                for (auto *attribute = reinterpret_cast<rtattr *>(const_cast<unix_diag_msg *>(socket) + 1);
                     RTA_OK(attribute, attributesLeft); attribute = RTA_NEXT(attribute, attributesLeft)) {
                    if (attribute->rta_type == UNIX_DIAG_RQLEN)
                        unread += static_cast<const unix_diag_rqlen *>(RTA_DATA(attribute))->udiag_rqueue;
                }
            }
        }
    }
    ::close(diag);
    return unread;
}

QString PrivatePulse::muteRole(const QByteArray &role)
{
    if (m_process.state() != QProcess::Running)
        return "the server does not run";
    const QString name = "muted-" + QString::fromLatin1(role);
    {
        BoundProcess player;
        if (!startProbe(player, role, name))
            return "pacat did not start";
        std::optional<PlayingStream> stream;
        if (!pollServer([&] { return bool(stream = playingStream(name)); }))
            return "the stream of role " + role + " did not come";
        QProcess mute;
        mute.start(QStringLiteral("pactl"), {"set-sink-input-mute", QString::number(stream->index), "1"});
        if (!mute.waitForFinished(stateWaitMs) || mute.exitCode() != 0)
            return "pactl did not mute it";
        if (!pollServer([&] { return (stream = playingStream(name)) && stream->muted; }))
            return "the stream of role " + role + " was not muted";
        end(player);
        if (!pollServer([&] { return !playingStream(name); }))
            return "the muted stream stays";
    }
    // The proof: the next stream of the role starts muted.
    BoundProcess player;
    const QString next = name + "-again";
    if (!startProbe(player, role, next))
        return "pacat did not start";
    std::optional<PlayingStream> stream;
    const bool came = pollServer([&] { return bool(stream = playingStream(next)); });
    end(player);
    if (!came)
        return "the second stream of role " + role + " did not come";
    return stream->muted ? QString() : "the server does not keep the mute of role " + role;
}

SinkMonitor::SinkMonitor()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { read(); });
}

SinkMonitor::~SinkMonitor()
{
    end(m_process);
}

bool SinkMonitor::start()
{
    // Started again after its server came back, it records anew (the
    // recorder of the server that went may not have noticed yet).
    end(m_process);
    m_recording = false;
    m_received = m_spanFrom = m_spanUntil = 0;
    m_spanLoud = false;
    m_partial.clear();
    m_clock.start();
    if (!started(m_process, QStringLiteral("parec"),
                 {"--device=test_null.monitor", "--raw", "--format=s16le", "--channels=1",
                  "--rate=" + QString::number(monitorRate),
                  "--latency-msec=20"}))
        return false;
    // It records once the first samples (of silence, at least) come.
    return QTest::qWaitFor([this] { return m_recording; }, 10000);
}

void SinkMonitor::read()
{
    QByteArray bytes = m_partial + m_process.readAllStandardOutput();
    m_recording = m_recording || !bytes.isEmpty();
    // A read may end inside a sample: its first byte waits for the next.
    const int count = bytes.size() / 2;
    m_partial = bytes.mid(count * 2);
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const qint64 now = m_clock.elapsed();
    int peak = 0;
    int first = -1;
    for (int i = 0; i < count; ++i) {
        const int level = qAbs(int(samples[i]));
        peak = qMax(peak, level);
        if (level > soundLevel) {
            if (first < 0)
                first = i;
            const qint64 at = m_received + i;
            m_spanLoud = m_spanLoud || (at >= m_spanFrom && at < m_spanUntil);
        }
    }
    m_received += count;
    if (first < 0)
        return;
    // When it reached the monitor: a null sink renders ahead of the clock,
    // so the samples' own times say nothing of when they were played.
    m_lastSound = now;
    if (m_firstSound < 0)
        m_firstSound = now;
    m_peak = qMax(m_peak, qMin(peak, 32767));
}

void SinkMonitor::mark()
{
    read();
    m_mark = m_clock.elapsed();
    m_lastSound = -1;
    m_firstSound = -1;
    m_peak = 0;
}

int SinkMonitor::peakSinceMark()
{
    read();
    return m_peak;
}

QString startWithMonitor(PrivatePulse &pulse, SinkMonitor &monitor)
{
    const QString problem = pulse.start();
    if (!problem.isEmpty())
        return problem;
    return monitor.start() ? QString() : QStringLiteral("parec records nothing from the null sink");
}

bool startForTest(PrivatePulse &pulse, SinkMonitor &monitor, const char *file, int line)
{
    if (!PrivatePulse::installed()) {
        QTest::qSkip("pulseaudio is not installed", file, line);
        return false;
    }
    const QString problem = startWithMonitor(pulse, monitor);
    if (!problem.isEmpty()) {
        QTest::qFail(qPrintable(problem), file, line);
        return false;
    }
    return true;
}

double decibels(int peak, int reference)
{
    if (peak <= 0 || reference <= 0)
        return peak == reference ? 0 : -100;
    return 20 * std::log10(double(peak) / reference);
}

qint64 SinkMonitor::soundAfterMark(int timeoutMs)
{
    if (!QTest::qWaitFor([this] { return m_firstSound >= 0; }, timeoutMs))
        return -1;
    return m_firstSound - m_mark;
}

SinkMonitor::Heard SinkMonitor::listen(int ms)
{
    mark();
    m_spanFrom = m_received;
    m_spanUntil = m_spanFrom + qint64(ms) * monitorRate / 1000;
    m_spanLoud = false;
    const bool recorded = recordFor(ms);
    const bool loud = m_spanLoud;
    m_spanFrom = m_spanUntil = 0;
    if (loud)
        return Heard::Sound;
    return recorded ? Heard::Silence : Heard::Nothing;
}

bool SinkMonitor::recordFor(int ms)
{
    read();
    const qint64 until = m_received + qint64(ms) * monitorRate / 1000;
    return QTest::qWaitFor([this, until] { return m_received >= until; }, ms + stateWaitMs);
}

QString silenceOnceNoStream(SinkMonitor &monitor, int ms)
{
    const int streams = streamsLeftAfter(stateWaitMs);
    if (streams != 0)
        return QString("%1 streams stay on the server").arg(streams);
    if (!monitor.start())
        return "the monitor records nothing";
    switch (monitor.listen(ms)) {
    case SinkMonitor::Heard::Silence:
        return QString();
    case SinkMonitor::Heard::Sound:
        return QString("sound within %1 ms once no stream was left").arg(ms);
    case SinkMonitor::Heard::Nothing:
        break;
    }
    return QString("the monitor recorded less than %1 ms of audio").arg(ms);
}

PulseEvents::PulseEvents()
{
    // Its farewell on the way out is no message of the test.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
        while (m_process.canReadLine()) {
            const QByteArray line = m_process.readLine();
            if (line.startsWith("Event 'new' on sink-input"))
                ++m_sinkInputs;
            else if (line.startsWith("Event 'new' on client"))
                ++m_clients;
        }
    });
}

PulseEvents::~PulseEvents()
{
    end(m_process);
}

bool PulseEvents::start()
{
    if (!started(m_process, QStringLiteral("pactl"), {"subscribe"}))
        return false;
    // The subscription runs once it tells of another client's connection.
    for (int i = 0; i < 20 && m_clients == 0; ++i) {
        QProcess stat;
        stat.setStandardOutputFile(QProcess::nullDevice());
        stat.start(QStringLiteral("pactl"), {"stat"});
        stat.waitForFinished(5000);
        (void)QTest::qWaitFor([this] { return m_clients > 0; }, 500);
    }
    const bool running = m_clients > 0;
    clear();
    return running;
}

bool PulseEvents::settle()
{
    const int before = m_clients;
    QProcess stat;
    stat.setStandardOutputFile(QProcess::nullDevice());
    stat.start(QStringLiteral("pactl"), {"stat"});
    if (!stat.waitForFinished(stateWaitMs))
        return false;
    if (!QTest::qWaitFor([this, before] { return m_clients > before; }, stateWaitMs))
        return false;
    --m_clients;
    return true;
}

int streamCount()
{
    QProcess list;
    list.setStandardErrorFile(QProcess::nullDevice());
    list.start(QStringLiteral("pactl"), {"list", "short", "sink-inputs"});
    if (!list.waitForFinished(10000) || list.exitCode() != 0)
        return -1;
    return int(list.readAllStandardOutput().count('\n'));
}

int streamsLeftAfter(int ms)
{
    int streams = -1;
    (void)pollServer([&streams] { return (streams = streamCount()) == 0; }, ms);
    return streams;
}

QList<PlayingStream> playingStreams()
{
    QProcess list;
    list.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C"); // the field names untranslated
    list.setProcessEnvironment(environment);
    list.start(QStringLiteral("pactl"), {"list", "sink-inputs"});
    QList<PlayingStream> streams;
    if (!list.waitForFinished(stateWaitMs))
        return streams;
    const auto quoted = [](const QByteArray &field) {
        const int open = field.indexOf('"');
        return QString::fromUtf8(field.mid(open + 1, field.lastIndexOf('"') - open - 1));
    };
    const QList<QByteArray> lines = list.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray field = line.trimmed();
        if (field.startsWith("Sink Input #")) {
            streams.append(PlayingStream());
            streams.last().index = field.mid(12).toInt();
        } else if (streams.isEmpty()) {
            continue;
        } else if (field.startsWith("Mute:")) {
            streams.last().muted = field.mid(5).trimmed() == "yes";
        } else if (field.startsWith("Buffer Latency:")) {
            // "Buffer Latency: N usec"
            streams.last().bufferMs = field.mid(15).trimmed().split(' ').value(0).toLongLong() / 1000;
        } else if (field.startsWith("media.name = ")) {
            streams.last().name = quoted(field);
        } else if (field.startsWith("media.role = ")) {
            streams.last().role = quoted(field);
        }
    }
    return streams;
}

std::optional<PlayingStream> playingStream(const QString &name)
{
    for (const PlayingStream &stream : playingStreams()) {
        if (stream.name == name)
            return stream;
    }
    return std::nullopt;
}

qint64 largestStreamBufferMs()
{
    qint64 largest = -1;
    for (const PlayingStream &stream : playingStreams())
        largest = qMax(largest, stream.bufferMs);
    return largest;
}

} // namespace TestSupport
