#include "support/privatepulse.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <cmath>
#include <csignal>

namespace TestSupport {

namespace {

constexpr int monitorRate = 22050;
// A sample above this is sound, not the silence of an idle sink.
constexpr int soundLevel = 1000;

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

} // namespace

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
                              "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket,
                              "--load=module-null-sink sink_name=test_null",
                              "--load=module-always-sink"});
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
    const QByteArray bytes = m_process.readAllStandardOutput();
    m_recording = m_recording || !bytes.isEmpty();
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
    const int count = bytes.size() / 2;
    const qint64 now = m_clock.elapsed();
    int peak = 0;
    int first = -1;
    for (int i = 0; i < count; ++i) {
        const int level = qAbs(int(samples[i]));
        peak = qMax(peak, level);
        if (first < 0 && level > soundLevel)
            first = i;
    }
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

bool SinkMonitor::silentFor(int ms)
{
    mark();
    QTest::qWait(ms);
    read();
    return m_lastSound < m_mark;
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

int streamCount()
{
    QProcess list;
    list.setStandardErrorFile(QProcess::nullDevice());
    list.start(QStringLiteral("pactl"), {"list", "short", "sink-inputs"});
    if (!list.waitForFinished(10000) || list.exitCode() != 0)
        return -1;
    return int(list.readAllStandardOutput().count('\n'));
}

qint64 largestStreamBufferMs()
{
    QProcess list;
    list.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C"); // the field names untranslated
    list.setProcessEnvironment(environment);
    list.start(QStringLiteral("pactl"), {"list", "sink-inputs"});
    if (!list.waitForFinished(10000))
        return -1;
    qint64 largest = -1;
    const QList<QByteArray> lines = list.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray field = line.trimmed();
        if (field.startsWith("Buffer Latency:"))
            largest = qMax(largest, field.mid(15).trimmed().split(' ').value(0).toLongLong() / 1000);
    }
    return largest;
}

} // namespace TestSupport
