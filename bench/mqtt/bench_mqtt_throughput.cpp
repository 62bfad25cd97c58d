// MQTT receive: the CPU a subscriber process spends per message, for
// QMqttSocket and, on the same stream, for a libmosquitto subscriber (a plain
// callback loop) and mosquitto_sub.
//
// A private mosquitto carries COUNT QoS 0 messages of SIZE bytes from a
// libmosquitto publisher (a child process in a tight loop) to the three
// subscribers at once, each a process of its own. The two subscribers of this
// program measure their own CPU time (user + system) from the moment their
// subscription is granted until the last message or until the stream has been
// quiet for 5 s; mosquitto_sub is measured as a whole process. Each reports how
// many messages it received and how many were lost.
//
//   bench_mqtt_throughput [COUNT [SIZE]]
//
// Besides the table, one machine-readable line per subscriber:
//   result <subscriber> <received> <lost> <cpu us per message>
#include "app/processsetup.h"
#include "mqtt/qmqttsocket.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <mosquitto.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char topic[] = "bench/data";
constexpr int quietMs = 5000;

double seconds(const struct rusage &usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double selfCpu()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage);
}

// A mosquitto of the benchmark's own on a free loopback port.
class Broker
{
public:
    ~Broker()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    bool start()
    {
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return false;
            m_port = probe.serverPort();
        }
        const QString config = m_dir.filePath("mosquitto.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QTextStream out(&file);
        if (::geteuid() == 0)
            out << "user root\n"; // mosquitto would drop to a user that cannot read our folder
        // Slow subscribers must not lose QoS 0 messages to a queue limit.
        out << "persistence false\nallow_anonymous true\nmax_queued_messages 0\nmax_queued_bytes 0\n"
            << "listener " << m_port << " 127.0.0.1\n";
        file.close();
        const QString program = QFile::exists("/usr/sbin/mosquitto") ? QStringLiteral("/usr/sbin/mosquitto")
                                                                     : QStringLiteral("mosquitto");
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {"-c", config});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// The publisher: connects and publishes in a tight loop, flushing as it goes.
int publish(const char *host, int port, long count, int size)
{
    mosquitto_lib_init();
    struct mosquitto *mosq = mosquitto_new(nullptr, true, nullptr);
    if (!mosq || mosquitto_connect(mosq, host, port, 60) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "publisher: cannot connect\n");
        return 1;
    }
    QByteArray payload(size, 'p');
    for (long i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(qlonglong(i));
        payload.replace(0, qMin(number.size(), size), number.left(size));
        int rc;
        while ((rc = mosquitto_publish(mosq, nullptr, topic, size, payload.constData(), 0, false)) == MOSQ_ERR_NOMEM)
            mosquitto_loop(mosq, 10, 1);
        if (rc != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "publisher: publish failed (%d)\n", rc);
            return 1;
        }
        if (i % 64 == 0)
            mosquitto_loop(mosq, 0, 1);
    }
    while (mosquitto_want_write(mosq))
        mosquitto_loop(mosq, 10, 1);
    mosquitto_disconnect(mosq);
    mosquitto_loop(mosq, 100, 1);
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
    return 0;
}

// What a measured subscriber writes to its standard output: "ready" once its
// subscription is granted, then "<received> <cpu seconds>".
void reportReady()
{
    std::printf("ready\n");
    std::fflush(stdout);
}

void reportDone(long received, double cpu)
{
    std::printf("%ld %.6f\n", received, cpu);
    std::fflush(stdout);
}

// The subscriber under test.
int subscribeQt(int argc, char **argv, const QString &host, int port, long count, int size)
{
    Quor::Ferlo::setUpProcess(); // as the program starts
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QMqttSocket socket;
    long received = 0;
    long badSize = 0;
    double cpuStart = 0;
    bool ready = false;
    QElapsedTimer quiet;
    // A marker of our own comes back once the subscription (one SUBSCRIBE with
    // the data topic) is in force.
    const QString marker = QStringLiteral("bench/ready/%1").arg(QCoreApplication::applicationPid());
    QObject::connect(&socket, &QMqttSocket::connected, [&]() {
        socket.subscribe({QString::fromLatin1(topic), marker});
        socket.publish(marker, "ready");
    });
    QObject::connect(&socket, &QMqttSocket::recvMessage, [&](const QString &messageTopic, const QByteArray &payload) {
        if (messageTopic == marker) {
            if (!ready) {
                ready = true;
                cpuStart = selfCpu();
                quiet.start();
                reportReady();
            }
            return;
        }
        if (!ready)
            return;
        ++received;
        badSize += payload.size() != size;
        quiet.start();
        if (received >= count)
            app.quit();
    });
    QTimer retry; // the marker may have gone out before the SUBSCRIBE was taken
    QObject::connect(&retry, &QTimer::timeout, [&]() {
        if (!ready && socket.isConnected())
            socket.publish(marker, "ready");
        if (ready && quiet.elapsed() > quietMs)
            app.quit();
    });
    retry.start(200);
    QUrl url;
    url.setScheme("mqtt");
    url.setHost(host);
    url.setPort(port);
    socket.open(url);
    app.exec();
    reportDone(received, selfCpu() - cpuStart);
    socket.close(true);
    return badSize ? 3 : 0;
}

// The reference: libmosquitto's own network loop with a message callback.
struct MosquittoSubscriber
{
    long count = 0;
    int size = 0;
    long received = 0;
    long badSize = 0;
    bool subscribed = false;
};

int subscribeMosquitto(const char *host, int port, long count, int size)
{
    mosquitto_lib_init();
    MosquittoSubscriber state;
    state.count = count;
    state.size = size;
    struct mosquitto *mosq = mosquitto_new(nullptr, true, &state);
    mosquitto_connect_callback_set(mosq, [](struct mosquitto *m, void *, int rc) {
        if (rc == 0)
            mosquitto_subscribe(m, nullptr, topic, 2);
    });
    mosquitto_subscribe_callback_set(mosq, [](struct mosquitto *, void *user, int, int, const int *) {
        static_cast<MosquittoSubscriber *>(user)->subscribed = true;
    });
    mosquitto_message_callback_set(mosq, [](struct mosquitto *m, void *user, const struct mosquitto_message *message) {
        auto *s = static_cast<MosquittoSubscriber *>(user);
        ++s->received;
        s->badSize += message->payloadlen != s->size;
        if (s->received >= s->count)
            mosquitto_disconnect(m);
    });
    if (mosquitto_connect(mosq, host, port, 60) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "libmosquitto subscriber: cannot connect\n");
        return 1;
    }
    while (!state.subscribed && mosquitto_loop(mosq, 100, 1) == MOSQ_ERR_SUCCESS) {
    }
    const double cpuStart = selfCpu();
    reportReady();
    QElapsedTimer quiet;
    quiet.start();
    long seen = 0;
    while (state.received < count && quiet.elapsed() < quietMs) {
        if (mosquitto_loop(mosq, 100, 1) != MOSQ_ERR_SUCCESS)
            break;
        if (state.received != seen) {
            seen = state.received;
            quiet.start();
        }
    }
    reportDone(state.received, selfCpu() - cpuStart);
    mosquitto_destroy(mosq);
    mosquitto_lib_cleanup();
    return state.badSize ? 3 : 0;
}

pid_t spawn(const QStringList &arguments, const QString &output)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (!output.isEmpty()) {
            const int fd = ::open(output.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, STDOUT_FILENO);
        }
        std::vector<QByteArray> bytes;
        for (const QString &a : arguments)
            bytes.push_back(a.toLocal8Bit());
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a child at most timeoutMs (then kills it) and returns its CPU seconds.
double reap(pid_t pid, int timeoutMs, bool *killed)
{
    QElapsedTimer clock;
    clock.start();
    struct rusage usage {};
    int status = 0;
    *killed = false;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (clock.elapsed() > timeoutMs) {
            ::kill(pid, SIGTERM);
            *killed = true;
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(20000);
    }
    return seconds(usage);
}

struct Measured
{
    QString name;
    QProcess process;
    long received = 0;
    double cpu = 0;
    bool finished = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 6 && QByteArray(argv[1]) == "--publish")
        return publish(argv[2], atoi(argv[3]), atol(argv[4]), atoi(argv[5]));
    if (argc >= 6 && QByteArray(argv[1]) == "--subscribe-qt")
        return subscribeQt(argc, argv, QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atol(argv[4]), atoi(argv[5]));
    if (argc >= 6 && QByteArray(argv[1]) == "--subscribe-mosquitto")
        return subscribeMosquitto(argv[2], atoi(argv[3]), atol(argv[4]), atoi(argv[5]));

    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? atol(argv[1]) : 200000;
    const int size = argc > 2 ? atoi(argv[2]) : 64;

    Broker broker;
    if (!broker.start()) {
        std::fprintf(stderr, "cannot start mosquitto\n");
        return 1;
    }
    const QStringList target{broker.host(), QString::number(broker.port()), QString::number(count), QString::number(size)};

    QTemporaryDir dir;
    const QString subOutput = dir.filePath("sub.out");
    const pid_t sub = spawn({"mosquitto_sub", "-h", broker.host(), "-p", QString::number(broker.port()), "-t", topic,
                             "-C", QString::number(count)},
                            subOutput);

    Measured measured[2];
    measured[0].name = QStringLiteral("QMqttSocket");
    measured[1].name = QStringLiteral("libmosquitto");
    const QString self = QCoreApplication::applicationFilePath();
    for (Measured &m : measured)
        m.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    measured[0].process.start(self, QStringList{"--subscribe-qt"} + target);
    measured[1].process.start(self, QStringList{"--subscribe-mosquitto"} + target);
    for (Measured &m : measured) {
        m.process.setReadChannel(QProcess::StandardOutput);
        if (!m.process.waitForReadyRead(15000) || !m.process.readLine().startsWith("ready")) {
            std::fprintf(stderr, "%s did not subscribe\n", qPrintable(m.name));
            return 1;
        }
    }
    QThread::msleep(1000); // mosquitto_sub gives no sign of its subscription

    QElapsedTimer wall;
    wall.start();
    const pid_t publisher = spawn(QStringList{self, "--publish"} + target, QString());
    bool killed = false;
    const double publisherCpu = reap(publisher, 120000, &killed);
    const double publishSeconds = wall.elapsed() / 1000.0;

    for (Measured &m : measured) {
        if (!m.process.waitForFinished(120000))
            m.process.kill();
        const QList<QByteArray> fields = m.process.readAllStandardOutput().trimmed().split(' ');
        m.received = fields.value(0).toLong();
        m.cpu = fields.value(1).toDouble();
        m.finished = m.process.exitStatus() == QProcess::NormalExit && m.process.exitCode() == 0;
    }
    bool subKilled = false;
    const double subCpu = reap(sub, 15000, &subKilled);
    const long subReceived = long(QFileInfo(subOutput).size() / (size + 1));

    int major = 0, minor = 0, revision = 0;
    mosquitto_lib_version(&major, &minor, &revision);
    std::printf("libmosquitto %d.%d.%d publisher, %ld QoS 0 messages of %d bytes, published in %.2f s (publisher cpu %.3f s)\n",
                major, minor, revision, count, size, publishSeconds, publisherCpu);
    std::printf("%-14s %10s %8s %12s %14s\n", "subscriber", "received", "lost", "cpu [s]", "cpu/msg [us]");
    const auto row = [&](const QString &name, long received, double cpu, const char *note) {
        const double perMessage = received ? cpu * 1e6 / double(received) : 0.0;
        std::printf("%-14s %10ld %8ld %12.3f %14.3f%s\n", qPrintable(name), received, count - received, cpu, perMessage, note);
        return perMessage;
    };
    bool ok = true;
    for (const Measured &m : measured) {
        row(m.name, m.received, m.cpu, m.finished ? "" : " (failed)");
        ok = ok && m.finished && m.received == count;
    }
    row(QStringLiteral("mosquitto_sub"), subReceived, subCpu, subKilled ? " (timed out; whole process)" : " (whole process)");
    ok = ok && subReceived == count;
    for (const Measured &m : measured)
        std::printf("result %s %ld %ld %.3f\n", qPrintable(m.name), m.received, count - m.received,
                    m.received ? m.cpu * 1e6 / double(m.received) : 0.0);
    std::printf("result mosquitto_sub %ld %ld %.3f\n", subReceived, count - subReceived,
                subReceived ? subCpu * 1e6 / double(subReceived) : 0.0);
    return ok ? 0 : 2;
}
