#include "support/privatepulse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <list>
#include <optional>
#include <thread>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// The server's own address for each front this process's clients may be
// given (by the front's address).
QHash<QByteArray, QByteArray> &serversBehindFronts()
{
    static QHash<QByteArray, QByteArray> servers;
    return servers;
}

// Starts a helper on the server that this process's clients are given, or
// on the server itself where that is a front.
void startHelper(QProcess &helper, const QString &program, const QStringList &arguments)
{
    const auto server = serversBehindFronts().constFind(qgetenv("PULSE_SERVER"));
    if (server != serversBehindFronts().cend()) {
        QProcessEnvironment environment = helper.processEnvironment();
        if (environment.isEmpty())
            environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", QString::fromLocal8Bit(*server));
        helper.setProcessEnvironment(environment);
    }
    helper.start(program, arguments);
}

bool started(QProcess &process, const QString &program, const QStringList &arguments)
{
    startHelper(process, program, arguments);
    return process.waitForStarted(10000);
}

// What pactl prints, or nothing when it fails.
std::optional<QByteArray> pactl(const QStringList &arguments)
{
    QProcess run;
    run.setStandardErrorFile(QProcess::nullDevice());
    startHelper(run, QStringLiteral("pactl"), arguments);
    if (!run.waitForFinished(stateWaitMs) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return std::nullopt;
    return run.readAllStandardOutput();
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

// Between this process's sound clients and a server: tells each end of a
// connection that the other speaks protocol 12, and passes everything else
// as it comes. On a thread of its own, so that it passes however the test
// waits, and while the server is held.
class OlderProtocolFront
{
public:
    ~OlderProtocolFront();
    // Empty once it listens at path for connections to serverPath;
    // otherwise why not.
    QString start(const QString &path, const QString &serverPath);

private:
    // One way of a connection: what came from one end and waits to go to
    // the other, its first packet (where the version is) held until whole.
    struct Way
    {
        int from = -1;
        int to = -1;
        quint32 command = 0; // of the first packet, which says the version
        QByteArray waiting;
        bool versionSaid = false;
        bool ended = false;
    };
    struct Link
    {
        Way toServer;
        Way toClient;
    };

    void run();
    void accept();
    static void read(Way &way);
    static void write(Way &way);

    int m_listener = -1;
    int m_quit = -1;
    QByteArray m_server; // the socket's path
    std::list<Link> m_links; // the thread's alone
    std::thread m_thread;
};

namespace {

// A connection's first packet from each end says its version: a descriptor
// of five 32-bit words, then the command (the client's AUTH, the server's
// REPLY to it), the tag and the version, each a 'L' and 4 bytes, all
// big-endian. Only its low 16 bits are the version: the others offer shared
// memory, which version 12 knows nothing of.
constexpr int versionAt = 20 + 2 * 5 + 1;
constexpr quint32 authCommand = 8;
constexpr quint32 replyCommand = 2;
constexpr quint32 olderVersion = 12;
// What a way holds before it stops reading its end.
constexpr int wayLimit = 1 << 20;

} // namespace

OlderProtocolFront::~OlderProtocolFront()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_quit, &one, sizeof one);
        m_thread.join();
    }
    for (const Link &link : m_links) {
        ::close(link.toServer.from);
        ::close(link.toServer.to);
    }
    if (m_listener >= 0)
        ::close(m_listener);
    if (m_quit >= 0)
        ::close(m_quit);
}

QString OlderProtocolFront::start(const QString &path, const QString &serverPath)
{
    m_server = QFile::encodeName(serverPath);
    const QByteArray at = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (at.size() >= int(sizeof address.sun_path) || m_server.size() >= int(sizeof address.sun_path))
        return "the front's socket path is too long";
    std::memcpy(address.sun_path, at.constData(), size_t(at.size()));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    m_quit = ::eventfd(0, EFD_CLOEXEC);
    if (m_listener < 0 || m_quit < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0
        || ::listen(m_listener, 16) < 0)
        return QString("the front does not listen: ") + std::strerror(errno);
    m_thread = std::thread([this] { run(); });
    return QString();
}

void OlderProtocolFront::run()
{
    for (;;) {
        std::vector<pollfd> watched = {{m_quit, POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const Link &link : m_links) {
            for (const Way *way : {&link.toServer, &link.toClient}) {
                watched.push_back({way->from, short(way->waiting.size() < wayLimit ? POLLIN : 0), 0});
                watched.push_back({way->to, short(way->waiting.isEmpty() ? 0 : POLLOUT), 0});
            }
        }
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0 && errno != EINTR)
            return;
        if (watched[0].revents != 0)
            return;
        std::size_t at = 2;
        for (Link &link : m_links) {
            for (Way *way : {&link.toServer, &link.toClient}) {
                if (watched[at++].revents != 0)
                    read(*way);
                if (watched[at++].revents != 0)
                    write(*way);
            }
        }
        // A connection either end has let go of goes whole.
        m_links.remove_if([](const Link &link) {
            if (!link.toServer.ended && !link.toClient.ended)
                return false;
            ::close(link.toServer.from);
            ::close(link.toServer.to);
            return true;
        });
        if (watched[1].revents != 0)
            accept();
    }
}

void OlderProtocolFront::accept()
{
    const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0)
        return;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_server.constData(), size_t(m_server.size()));
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A local socket connects at once, or not at all (no server there).
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
        if (server >= 0)
            ::close(server);
        ::close(client);
        return;
    }
    Link &link = m_links.emplace_back();
    link.toServer.from = link.toClient.to = client;
    link.toServer.to = link.toClient.from = server;
    link.toServer.command = authCommand;
    link.toClient.command = replyCommand;
}

void OlderProtocolFront::read(Way &way)
{
    char buffer[65536];
    const ssize_t got = ::recv(way.from, buffer, sizeof buffer, 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        way.ended = true;
        return;
    }
    way.waiting.append(buffer, int(got));
    if (way.versionSaid || way.waiting.size() < versionAt + 4)
        return;
    way.versionSaid = true;
    const auto *bytes = reinterpret_cast<const uchar *>(way.waiting.constData());
    // Another first packet (an error, say) passes as it is.
    if (bytes[20] == 'L' && qFromBigEndian<quint32>(bytes + 21) == way.command && bytes[versionAt - 1] == 'L')
        qToBigEndian(olderVersion, way.waiting.data() + versionAt);
}

void OlderProtocolFront::write(Way &way)
{
    // Its first packet only once its version is said.
    if (way.waiting.isEmpty() || !way.versionSaid)
        return;
    const ssize_t sent = ::send(way.to, way.waiting.constData(), size_t(way.waiting.size()), MSG_NOSIGNAL);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (sent < 0) {
        way.ended = true;
        return;
    }
    way.waiting.remove(0, int(sent));
}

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

PrivatePulse::PrivatePulse(Requests requests, Protocol protocol)
    : m_requests(requests)
    , m_protocol(protocol)
{
}

PrivatePulse::~PrivatePulse()
{
    hold(false);
    end(m_process);
    if (m_front)
        serversBehindFronts().remove(("unix:" + m_dir.filePath("older")).toLocal8Bit());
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
    QByteArray server = ("unix:" + socket).toLocal8Bit();
    if (m_protocol == Protocol::Older) {
        // One front for every start: the server comes back behind it.
        const QString front = m_dir.filePath("older");
        if (!m_front) {
            m_front = std::make_unique<OlderProtocolFront>();
            const QString problem = m_front->start(front, socket);
            if (!problem.isEmpty()) {
                m_front.reset();
                return problem;
            }
        }
        serversBehindFronts().insert(("unix:" + front).toLocal8Bit(), server);
        server = ("unix:" + front).toLocal8Bit();
    }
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
        startHelper(mute, QStringLiteral("pactl"), {"set-sink-input-mute", QString::number(stream->index), "1"});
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
        startHelper(stat, QStringLiteral("pactl"), {"stat"});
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
    startHelper(stat, QStringLiteral("pactl"), {"stat"});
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
    startHelper(list, QStringLiteral("pactl"), {"list", "short", "sink-inputs"});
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
    startHelper(list, QStringLiteral("pactl"), {"list", "sink-inputs"});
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

ForeignStreams::~ForeignStreams()
{
    end(m_player);
    // The loopback before the sink it records.
    for (auto module = m_modules.crbegin(); module != m_modules.crend(); ++module)
        (void)pactl({"unload-module", QString::number(*module)});
    (void)pollServer([this] { return missingFrom(playingStreams()).size() == m_streams.size(); });
}

QString ForeignStreams::start()
{
    const QString client = QStringLiteral("another client");
    const QString own = QStringLiteral("the server itself");
    if (!startProbe(m_player, "music", client))
        return "pacat did not start";
    // Into the null sink, from the monitor of a sink of its own that
    // nothing plays into: silent. A source of its own would become the
    // default one, where the sink's monitor is recorded.
    for (const QStringList &module :
         {QStringList{"module-null-sink", "sink_name=test_aside"},
          QStringList{"module-loopback", "source=test_aside.monitor", "sink=test_null",
                      "sink_input_properties=\"media.name='" + own + "'\""}}) {
        const std::optional<QByteArray> loaded = pactl(QStringList{"load-module"} + module);
        bool number = false;
        const int index = loaded ? loaded->trimmed().toInt(&number) : -1;
        if (!number)
            return "pactl did not load " + module.first();
        m_modules << index;
    }
    QList<PlayingStream> found;
    const bool came = pollServer([&] {
        found.clear();
        for (const PlayingStream &stream : playingStreams()) {
            if (stream.name == client || stream.name == own)
                found << stream;
        }
        return found.size() == 2;
    });
    if (!came)
        return QString("%1 of the two foreign streams came").arg(found.size());
    m_streams = found;
    return QString();
}

bool ForeignStreams::contains(const PlayingStream &stream) const
{
    return std::any_of(m_streams.cbegin(), m_streams.cend(),
                       [&stream](const PlayingStream &mine) { return mine.index == stream.index; });
}

QStringList ForeignStreams::missingFrom(const QList<PlayingStream> &streams) const
{
    QStringList missing;
    for (const PlayingStream &mine : m_streams) {
        if (std::none_of(streams.cbegin(), streams.cend(),
                         [&mine](const PlayingStream &stream) { return stream.index == mine.index; }))
            missing << mine.name;
    }
    return missing;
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
