// The log viewer flooded from this machine. Its server runs in a process of
// its own (logserver_helper), so the test can limit its descriptors and read
// its memory and CPU time from /proc, while the test's own sockets attack.
#include "support/tempenvironment.h"

#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class Helper
{
public:
    bool start(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(qEnvironmentVariable("PAVIK_BINARY_DIR") + "/tests/app/logserver_helper", arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < 20000)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("port "))
            return false;
        port = quint16(line.mid(5).toUInt());
        return port != 0;
    }
    ~Helper()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    // Waits for a line the helper prints (its log's copy on standard output,
    // "(DD) ..." lines, aside); false when another comes first or the helper
    // ends.
    bool waitForLine(const QByteArray &wanted, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs && isRunning()) {
            if (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith('('))
                    continue;
                if (line != wanted)
                    qWarning("helper: %s", line.constData());
                return line == wanted;
            }
            m_process.waitForReadyRead(100);
        }
        return false;
    }
    qint64 pid() const { return m_process.processId(); }

    int openDescriptors() const
    {
        return QDir(QStringLiteral("/proc/%1/fd").arg(pid())).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
    }

    // User and system time in clock ticks.
    qint64 cpuTicks() const
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid()));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.value(11).toLongLong() + fields.value(12).toLongLong(); // utime, stime
    }

    qint64 residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }

    quint16 port = 0;

private:
    QProcess m_process;
};

sockaddr_in loopback(quint16 port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Connections to a port begun all at once without waiting for them (a
// flood); closed by close() or with the object.
class Flood
{
public:
    Flood() = default;
    Flood(const Flood &) = delete;
    Flood &operator=(const Flood &) = delete;
    ~Flood() { close(); }

    // False, with errorText() set, when a connection could not be begun.
    bool open(quint16 port, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                m_error = std::strerror(errno);
                return false;
            }
            m_fds.push_back(fd);
            const sockaddr_in address = loopback(port);
            if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
                && errno != EINPROGRESS) {
                m_error = std::strerror(errno);
                return false;
            }
        }
        return true;
    }
    void close()
    {
        for (int fd : m_fds)
            ::close(fd);
        m_fds.clear();
    }
    const char *errorText() const { return m_error.constData(); }

private:
    std::vector<int> m_fds;
    QByteArray m_error;
};

// A blocking socket connected to the port, or -1.
int connectTo(quint16 port, int receiveBuffer = 0, int timeoutSeconds = 20)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const timeval timeout{timeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof(receiveBuffer));
    const sockaddr_in address = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

// Connections waiting to be accepted on a loopback IPv4 port; -1 when it
// does not listen.
int acceptQueue(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local = ":" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        // sl local_address rem_address st tx_queue:rx_queue ...; a listener's
        // rx_queue is its accept queue.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields.at(1).endsWith(local) && fields.at(3) == "0A")
            return int(fields.at(4).split(':').value(1).toUInt(nullptr, 16));
    }
    return -1;
}

// Sends one request and reads the answer until the server closes.
QByteArray exchange(quint16 port, const QByteArray &request)
{
    const int fd = connectTo(port);
    if (fd < 0)
        return QByteArray();
    QByteArray answer;
    if (sendAll(fd, request)) {
        char buffer[4096];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
            answer.append(buffer, int(n));
    }
    ::close(fd);
    return answer;
}

// Every log file of the data folder with its text.
QMap<QString, QByteArray> logFiles(const QString &dataHome)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dataHome, {"message_*.log"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), file.readAll());
    }
    return files;
}

} // namespace

class TestLogServerFlood : public QObject
{
    Q_OBJECT

private slots:
    // 2,000 connections to a server that may hold 256 descriptors, most of
    // them taken: it pauses accepting instead of spinning, and answers again
    // once the attack ends.
    void descriptorsRunOut()
    {
        constexpr int attempts = 2000;
        rlimit limit = {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        if (limit.rlim_max < rlim_t(attempts + 200))
            QSKIP("the descriptor limit of this machine is below what the attack needs");
        const rlimit raised{limit.rlim_max, limit.rlim_max};
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &raised), 0);
        auto restore = qScopeGuard([limit] { ::setrlimit(RLIMIT_NOFILE, &limit); });

        TestSupport::TempEnvironment environment;
        Helper helper;
        // Spare descriptors beyond the reserve the server keeps.
        QVERIFY(helper.start({"--nofile", "256", "--spare", "48", "--timeout", "2000"}));
        QElapsedTimer running;
        running.start();
        const QMap<QString, QByteArray> before = logFiles(environment.dataHome());
        QCOMPARE(before.size(), 1);

        Flood attackers;
        QVERIFY2(attackers.open(helper.port, attempts), attackers.errorText());
        QTest::qWait(1000);

        // Held by the attack: the server waits rather than retrying at once.
        const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
        const qint64 ticksBefore = helper.cpuTicks();
        QTest::qWait(3000);
        const qint64 used = helper.cpuTicks() - ticksBefore;
        QVERIFY(helper.isRunning());
        QVERIFY2(used * 4 < 3 * ticksPerSecond, qPrintable(QStringLiteral("%1 ticks in 3 s").arg(used)));

        attackers.close();

        const QByteArray request = "GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(helper.port) + "\r\n\r\n";
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        while (!answer.startsWith("HTTP/1.1 200 Ok") && timer.elapsed() < 60000) {
            answer = exchange(helper.port, request);
            if (!answer.startsWith("HTTP/1.1 200 Ok"))
                QTest::qWait(200);
        }
        QVERIFY2(answer.startsWith("HTTP/1.1 200 Ok"), answer.left(100).constData());
        QVERIFY(answer.contains("<title>Client main log</title>"));

        // The pause was taken and said so at debug level, once a second at
        // most, not at every retry (twice a second).
        const QMap<QString, QByteArray> after = logFiles(environment.dataHome());
        QCOMPARE(after.keys(), before.keys());
        QVERIFY(after.first().startsWith(before.first()));
        const QList<QByteArray> added = after.first().mid(before.first().size()).trimmed().split('\n');
        QVERIFY2(added.size() <= running.elapsed() / 1000 + 1,
                 qPrintable(QStringLiteral("%1 lines in %2 ms").arg(added.size()).arg(running.elapsed())));
        for (const QByteArray &line : added)
            QCOMPARE(line.trimmed(), QByteArray("(DD) log viewer: no descriptor left for a connection; accepting pauses"));
    }

    // Connections the moment the port opens, more than the process has
    // descriptors: accepting pauses while the reserve is all that is left,
    // so a thread started afterwards still gets its event loop (GLib aborts
    // the process without one), and the viewer answers once they go.
    void floodAtStartKeepsAReserve()
    {
        TestSupport::TempEnvironment environment;
        Helper helper;
        QVERIFY(helper.start({"--nofile", "64", "--thread-after", "1500", "--timeout", "2000"}));
        Flood attackers;
        QVERIFY2(attackers.open(helper.port, 150), attackers.errorText());
        QVERIFY(helper.waitForLine("pipe ok", 10000));
        QVERIFY(helper.waitForLine("thread", 10000));
        QTest::qWait(500);
        QVERIFY(helper.isRunning());

        attackers.close();
        const QByteArray request = "GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(helper.port) + "\r\n\r\n";
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        while (!answer.startsWith("HTTP/1.1 200 Ok") && timer.elapsed() < 30000 && helper.isRunning()) {
            answer = exchange(helper.port, request);
            if (!answer.startsWith("HTTP/1.1 200 Ok"))
                QTest::qWait(200);
        }
        QVERIFY2(answer.startsWith("HTTP/1.1 200 Ok"), answer.left(100).constData());
    }

    // A descriptor limit of 48 with 32 to spare at rest: the viewer answers
    // at rest and again after each flood, and each flood's pause is logged
    // once however many retries it lasts.
    void lowLimitServesAfterEachFlood()
    {
        TestSupport::TempEnvironment environment;
        Helper helper;
        QVERIFY(helper.start({"--nofile", "48", "--spare", "32"}));
        const int atRest = helper.openDescriptors();
        const QMap<QString, QByteArray> before = logFiles(environment.dataHome());
        QCOMPARE(before.size(), 1);
        const QByteArray pauseLine = "(DD) log viewer: no descriptor left for a connection; accepting pauses";
        const auto added = [&] {
            const QByteArray text = logFiles(environment.dataHome()).first();
            return text.startsWith(before.first()) ? text.mid(before.first().size()).trimmed() : text;
        };
        const QByteArray request = "GET /fmtLog HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(helper.port) + "\r\n\r\n";
        const auto served = [&] {
            QElapsedTimer timer;
            timer.start();
            do {
                // Short timeouts: a request left waiting is asked again.
                const int fd = connectTo(helper.port, 0, 2);
                if (fd < 0)
                    continue;
                char status[16] = {};
                const bool ok = sendAll(fd, request) && ::recv(fd, status, 15, MSG_WAITALL) == 15
                    && QByteArray(status) == "HTTP/1.1 200 Ok";
                ::close(fd);
                if (ok)
                    return true;
            } while (timer.elapsed() < 30000);
            return false;
        };
        QVERIFY(served());

        for (int flood = 1; flood <= 2; ++flood) {
            Flood attackers;
            QVERIFY2(attackers.open(helper.port, 150), attackers.errorText());
            QTRY_COMPARE_WITH_TIMEOUT(added().count(pauseLine), flood, 10000);
            // Several retries of the same pause (one every 500 ms) add nothing.
            QTest::qWait(2500);
            QCOMPARE(added().count(pauseLine), flood);
            attackers.close();
            // Once the flood's dead connections are taken and closed, the
            // viewer's turn catches up with the queue, which ends the pause:
            // the next flood is a pause of its own.
            QTRY_VERIFY_WITH_TIMEOUT(acceptQueue(helper.port) == 0 && helper.openDescriptors() == atRest, 30000);
            QVERIFY2(served(), qPrintable(QStringLiteral("after flood %1").arg(flood)));
        }
        QVERIFY(helper.isRunning());
        QCOMPARE(added(), pauseLine + '\n' + pauseLine);
    }

    // Stalled viewers, more viewers than allowed and 10,000 requests with
    // unknown methods while long lines stream: the memory stays bounded and
    // the log files stay as they were but for one debug line a second.
    void floodLeavesTheLogAndMemoryAlone()
    {
        TestSupport::TempEnvironment environment;
        Helper helper;
        QVERIFY(helper.start({"--chatter", "65536"}));
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(helper.port) + "\r\n";
        const QMap<QString, QByteArray> before = logFiles(environment.dataHome());
        QCOMPARE(before.size(), 1);

        qint64 peakKiB = helper.residentKiB();
        QElapsedTimer clock;
        clock.start();

        // Viewers that never read; all but eight are turned away. (Connections
        // the server does not take may time out: they hold nothing of it.)
        std::vector<int> stalled;
        for (int i = 0; i < 200; ++i) {
            const int fd = connectTo(helper.port, 4096, 1);
            if (fd < 0)
                continue;
            sendAll(fd, "GET /rawLog HTTP/1.1\r\n" + host + "\r\n");
            stalled.push_back(fd);
            if (i % 20 == 0)
                peakKiB = qMax(peakKiB, helper.residentKiB());
        }
        auto closeStalled = qScopeGuard([&stalled] {
            for (int fd : stalled)
                ::close(fd);
        });

        constexpr int workers = 8;
        constexpr int perWorker = 1250;
        std::atomic<int> refused{0};
        std::atomic<int> done{0};
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([w, port = helper.port, &refused, &done, &stop] {
                for (int i = 0; i < perWorker && !stop.load(); ++i) {
                    // Now and then a method as long as a head may be.
                    const QByteArray method = i % 100 == 0 ? QByteArray(8000, 'M') : "BREW" + QByteArray::number(w);
                    if (exchange(port, method + " /rawLog HTTP/1.1\r\n\r\n").startsWith("HTTP/1.1 501 Not Implemented"))
                        ++refused;
                    ++done;
                }
            });
        while (done.load() < workers * perWorker && clock.elapsed() < 240000 && peakKiB < 300 * 1024
               && helper.isRunning()) {
            QTest::qWait(50);
            peakKiB = qMax(peakKiB, helper.residentKiB());
        }
        stop = true;
        for (std::thread &thread : threads)
            thread.join();
        peakKiB = qMax(peakKiB, helper.residentKiB());
        const qint64 seconds = clock.elapsed() / 1000;

        QVERIFY(helper.isRunning());
        QCOMPARE(refused.load(), workers * perWorker);
        QVERIFY2(peakKiB < 300 * 1024, qPrintable(QStringLiteral("%1 KiB resident").arg(peakKiB)));

        // The same files, each grown by no more than the debug lines allowed.
        const QMap<QString, QByteArray> after = logFiles(environment.dataHome());
        QCOMPARE(after.keys(), before.keys());
        const QByteArray added = after.first().mid(before.first().size());
        QVERIFY(after.first().startsWith(before.first()));
        const QList<QByteArray> lines = added.split('\n');
        int reports = 0;
        for (const QByteArray &line : lines) {
            if (line.isEmpty())
                continue;
            QVERIFY2(line.startsWith("(DD) log viewer: unknown request method "), line.left(200).constData());
            QVERIFY2(line.trimmed().size() <= 40 + 64, line.constData());
            ++reports;
        }
        QVERIFY2(reports >= 1 && reports <= seconds + 2, qPrintable(QStringLiteral("%1 lines in %2 s").arg(reports).arg(seconds)));
    }
};

#include "support/testmain.h"
PAVIK_TEST_GUILESS_MAIN(TestLogServerFlood)
#include "tst_logserverflood.moc"
