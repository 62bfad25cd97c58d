// Throughput of QMqttSocket as a subscriber, side by side with mosquitto_sub.
//
// A private mosquitto carries COUNT QoS 0 messages of SIZE bytes from a
// libmosquitto publisher (a child process in a tight loop) to two
// subscribers at once: this process through QMqttSocket, and mosquitto_sub.
// For each subscriber it reports the messages received and the CPU time
// (user + system) of its process per message.
//
//   bench_mqtt_throughput [COUNT [SIZE]]
#include "mqtt/qmqttsocket.h"

#include "support/privatebroker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <mosquitto.h>

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char topic[] = "bench/data";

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
        payload.replace(0, number.size(), number);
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

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 6 && QByteArray(argv[1]) == "--publish")
        return publish(argv[2], atoi(argv[3]), atol(argv[4]), atoi(argv[5]));

    QCoreApplication app(argc, argv);
    const long count = argc > 1 ? atol(argv[1]) : 200000;
    const int size = argc > 2 ? atoi(argv[2]) : 64;

    TestSupport::PrivateBroker::Options options;
    // Slow subscribers must not lose QoS 0 messages to a queue limit.
    options.extraConfig = "max_queued_messages 0\nmax_queued_bytes 0\n";
    TestSupport::PrivateBroker broker(options);
    if (!broker.start()) {
        std::fprintf(stderr, "cannot start mosquitto\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString subOutput = dir.filePath("sub.out");
    const pid_t sub = spawn({"mosquitto_sub", "-h", broker.host(), "-p", QString::number(broker.port()), "-t", topic,
                             "-C", QString::number(count)},
                            subOutput);

    QMqttSocket socket;
    long received = 0;
    long badSize = 0;
    QElapsedTimer lastMessage;
    QObject::connect(&socket, &QMqttSocket::connected, [&]() { socket.subscribe({topic}); });
    QObject::connect(&socket, &QMqttSocket::recvMessage, [&](const QString &, const QByteArray &payload) {
        ++received;
        badSize += payload.size() != size;
        lastMessage.start();
    });
    QUrl url;
    url.setScheme("mqtt");
    url.setHost(broker.host());
    url.setPort(broker.port());
    socket.open(url);

    // Let both subscriptions settle.
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    if (!socket.isConnected()) {
        std::fprintf(stderr, "QMqttSocket did not connect\n");
        return 1;
    }

    const double cpuBefore = selfCpu();
    QElapsedTimer wall;
    wall.start();
    const pid_t publisher = spawn({QCoreApplication::applicationFilePath(), "--publish", broker.host(),
                                   QString::number(broker.port()), QString::number(count), QString::number(size)},
                                  QString());
    lastMessage.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (received >= count || lastMessage.elapsed() > 5000)
            app.quit();
    });
    poll.start(50);
    app.exec();
    const double ownCpu = selfCpu() - cpuBefore;
    const double ownSeconds = wall.elapsed() / 1000.0;

    bool killed = false;
    const double publisherCpu = reap(publisher, 30000, &killed);
    const double subCpu = reap(sub, 10000, &killed);
    const long subReceived = long(QFileInfo(subOutput).size() / (size + 1));
    socket.close(true);

    int major = 0, minor = 0, revision = 0;
    mosquitto_lib_version(&major, &minor, &revision);
    std::printf("libmosquitto %d.%d.%d publisher, %ld QoS 0 messages of %d bytes\n", major, minor, revision, count, size);
    std::printf("%-14s %10s %8s %12s %14s\n", "subscriber", "received", "lost", "cpu [s]", "cpu/msg [us]");
    std::printf("%-14s %10ld %8ld %12.3f %14.3f\n", "QMqttSocket", received, count - received, ownCpu,
                received ? ownCpu * 1e6 / double(received) : 0.0);
    std::printf("%-14s %10ld %8ld %12.3f %14.3f%s\n", "mosquitto_sub", subReceived, count - subReceived, subCpu,
                subReceived ? subCpu * 1e6 / double(subReceived) : 0.0, killed ? " (timed out)" : "");
    std::printf("publisher cpu %.3f s; QMqttSocket saw the stream in %.2f s (%.0f msg/s)\n", publisherCpu,
                ownSeconds, ownSeconds > 0 ? double(received) / ownSeconds : 0.0);
    if (badSize)
        std::printf("%ld payloads of the wrong size\n", badSize);
    return (received == count && subReceived == count) ? 0 : 2;
}
