/*
 * Runs a Python RTSP server as a child process and steers it for a test. Starting picks a port,
 * launches the script, waits for READY on its standard output and then for a real answer to an
 * OPTIONS request. Afterwards requests go out as Unix signals, and the replies are read back as
 * lines of that same output, which collects in one buffer from each launch to the next. The
 * commands therefore need a running process and spin the event loop while they wait. Two small
 * helpers for comparing colours of a test picture close the code.
 */
#include "rtspserver.h"

#include "support/network.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <signal.h>

namespace {

// The script's exit codes: what it needs is missing; its port is taken.
constexpr int exitUnavailable = 2;
constexpr int exitPortTaken = 3;

} // namespace

quint16 freeServicePort()
{
    // Outgoing connections take their ports from this range.
    int ephemeralFirst = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        // A missing or unparsable file leaves the 32768 default. A file holding "32768 60999"
        // gives 32768, so candidates run from 10000 to 32767, as bounded() excludes its upper end.
        if (!bounds.isEmpty() && bounds.first().toInt() > 0)
            ephemeralFirst = bounds.first().toInt();
    }
    constexpr int first = 10000;
    // With under 100 ports between the two limits, random picking would soon collide; a range that
    // starts below 10000 would also give bounded() a negative limit.
    if (ephemeralFirst - first < 100)
        return TestSupport::freePort();
    for (int tries = 0; tries < 200; ++tries) {
        const quint16 port = quint16(first + QRandomGenerator::global()->bounded(ephemeralFirst - first));
        // The probe closes when it leaves scope, so the port is free but not reserved. Another
        // process can still take it before the script binds it, which start() handles by retrying.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    return TestSupport::freePort();
}

RtspServer::RtspServer(quint16 port)
    : m_port(port ? port : freeServicePort())
    , m_fixedPort(port != 0)
{
    // Standard output carries the words the waits look for, and standard error becomes the text of
    // error(), so the two must not be merged.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // One plugin registry for every server of this build: in a test's fresh
    // home GStreamer would otherwise scan all its plugins at each start.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_REGISTRY_1_0"), QStringLiteral(PAVIK_RTSP_SERVER_REGISTRY));
    m_process.setProcessEnvironment(environment);
}

RtspServer::~RtspServer()
{
    kill();
}

bool RtspServer::start()
{
    m_error.clear();
    m_unavailable = false;
    bool portTaken = false;
    for (int tries = 0; tries < 3; ++tries) {
        if (startOnce(&portTaken)) {
            // Its clients know the port now: a restart keeps it.
            m_fixedPort = true;
            return true;
        }
        // Only a taken port is worth another try, and only while nobody has been told the number.
        // A port given to the constructor fails at once.
        if (!portTaken || m_fixedPort)
            return false;
        m_port = freeServicePort();
    }
    return false;
}

// The waits spin the event loop, so that a test's stream keeps reporting
// while its camera starts.
bool RtspServer::startOnce(bool *portTaken)
{
    *portTaken = false;
    // A READY left from the previous run would end the wait below too early, and old TRY lines
    // would show up in tries(). A new process also starts with its streams present.
    m_output.clear();
    m_away = false;
    // One deadline covers both the wait for READY and the OPTIONS check, so the second gets what
    // the first left over.
    QDeadlineTimer deadline(hangLimitMs);
    // The system's own interpreter: the GStreamer bindings are installed for it.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(PAVIK_RTSP_SERVER_SCRIPT), QString::number(m_port)});
    if (!m_process.waitForStarted(hangLimitMs)) {
        m_error = QStringLiteral("cannot run /usr/bin/python3: ") + m_process.errorString();
        return false;
    }
    const bool said = QTest::qWaitFor(
        [this] { return output().contains("READY") || m_process.state() == QProcess::NotRunning; },
        int(deadline.remainingTime()));
    if (said && m_process.state() != QProcess::NotRunning) {
        if (answersOptions(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return true;
        m_error = QStringLiteral("said it listens on port %1 and answered no RTSP request there").arg(m_port);
        kill();
        return false;
    }
    if (m_process.state() == QProcess::NotRunning) {
        // A process ended by a signal has no meaningful exit code; -1 keeps it from matching
        // either of the script's codes.
        const int code = m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        m_unavailable = code == exitUnavailable;
        *portTaken = code == exitPortTaken;
        m_error = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        if (m_error.isEmpty())
            m_error = code < 0 ? QStringLiteral("the server crashed") : QStringLiteral("the server exited with %1").arg(code);
        return false;
    }
    m_error = QStringLiteral("no word from the server in %1 s").arg(hangLimitMs / 1000);
    kill();
    return false;
}

// Listening is not yet serving: the server's loop answers OPTIONS.
bool RtspServer::answersOptions(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        // Each attempt uses a new socket and an empty answer, so a refused or half-answered
        // attempt leaves nothing behind for the next.
        QTcpSocket socket;
        QByteArray answer;
        QObject::connect(&socket, &QTcpSocket::connected, &socket, [&socket, this] {
            socket.write(QStringLiteral("OPTIONS rtsp://127.0.0.1:%1/video RTSP/1.0\r\nCSeq: 1\r\n\r\n")
                             .arg(m_port)
                             .toLatin1());
        });
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&socket, &answer] { answer += socket.readAll(); });
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QTest::qWaitFor(
            [&] { return answer.contains("\r\n\r\n") || socket.state() == QAbstractSocket::UnconnectedState; },
            int(qMax<qint64>(deadline.remainingTime(), 1)));
        if (answer.startsWith("RTSP/1.0 200"))
            return true;
        if (socket.state() == QAbstractSocket::UnconnectedState)
            QTest::qWait(50); // refused: not listening yet
    }
    return false;
}

QByteArray RtspServer::output()
{
    // Reading drains the process's buffer, so the text is appended and kept; repeated searches and
    // counts then see the whole run.
    m_output += m_process.readAllStandardOutput();
    return m_output;
}

bool RtspServer::dropClients()
{
    if (m_process.state() != QProcess::Running)
        return false;
    // Counted before the signal, so that an earlier DROPPED line is not taken for the reply. The
    // wait also ends if the process dies, hence the state check after it.
    const int before = output().count("DROPPED");
    ::kill(pid_t(m_process.processId()), SIGUSR1);
    return QTest::qWaitFor(
        [this, before] { return output().count("DROPPED") > before || m_process.state() != QProcess::Running; },
        hangLimitMs)
        && m_process.state() == QProcess::Running;
}

bool RtspServer::setAway(bool away, qint64 *atMs)
{
    // The server toggles: it must be asked only for a change.
    if (m_process.state() != QProcess::Running || away == m_away)
        return false;
    const QByteArray word = away ? QByteArrayLiteral("AWAY ") : QByteArrayLiteral("BACK ");
    const int before = output().count(word);
    ::kill(pid_t(m_process.processId()), SIGUSR2);
    const bool done = QTest::qWaitFor(
        [&] { return output().count(word) > before || m_process.state() != QProcess::Running; }, hangLimitMs);
    // Exactly one new line proves a single toggle; m_away changes only after that, so it stays in
    // step with the server.
    if (!done || m_process.state() != QProcess::Running || output().count(word) != before + 1)
        return false;
    m_away = away;
    if (atMs) {
        const QByteArray &said = output();
        // For "AWAY 5321" at offset 0, at is 5 and the line break is at 9, so mid(5, 4) yields
        // 5321.
        const int at = said.lastIndexOf(word) + word.size();
        *atMs = said.mid(at, said.indexOf('\n', at) - at).trimmed().toLongLong();
    }
    return true;
}

QVector<RtspServer::Try> RtspServer::tries(const QString &path)
{
    QVector<Try> found;
    for (const QByteArray &line : output().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        // A line such as "TRY /video 5321" splits into three fields; other output is skipped. The
        // path must match exactly, and an empty one accepts all.
        if (fields.size() == 3 && fields[0] == "TRY" && (path.isEmpty() || fields[1] == path.toUtf8()))
            found.append({QString::fromUtf8(fields[1]), fields[2].toLongLong()});
    }
    return found;
}

void RtspServer::kill()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waiting for the end lets a following start() launch a new process. The collected output
        // stays, so tries() still works after a kill.
        m_process.waitForFinished(5000);
    }
}

QString RtspServer::url(const QString &path) const
{
    return QStringLiteral("rtsp://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QVector<QColor> smpteBars()
{
    return {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
}

bool nearColour(const QColor &actual, const QColor &expected, int tolerance)
{
    // Each channel is judged alone and alpha is ignored. With a tolerance of 60, a red of 200
    // passes for 255 (55 off) and 190 does not (65 off).
    return qAbs(actual.red() - expected.red()) <= tolerance && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}
