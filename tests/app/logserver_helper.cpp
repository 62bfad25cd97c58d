// The log viewer's server in a process of its own, with the file log, for
// tests that limit its descriptors or read its memory and CPU from /proc.
//
//   logserver_helper [--nofile N] [--spare N] [--timeout MS] [--chatter CHARS]
//                    [--thread-after MS]
//
// --nofile  the process's descriptor limit
// --spare   takes descriptors until only this many are left
// --timeout the time a connection has for its request, in milliseconds
// --chatter every 5 ms hands the viewers a line of this many characters
//           (straight to the server, not through the log)
// --thread-after opens a pipe and starts a thread with an event loop this
//           much later (as the client does while it loads): prints "pipe ok"
//           or "pipe failed", then "thread" once the thread runs
//
// Prints "port N" once listening and runs until it is terminated.
#include "app/ferlohttpserver.h"
#include "app/filelog.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

using namespace Quor::Ferlo;

int main(int argc, char **argv)
{
    long nofile = 0;
    long spare = -1;
    long timeout = 0;
    long chatter = 0;
    long threadAfter = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const long value = std::strtol(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--nofile") == 0)
            nofile = value;
        else if (std::strcmp(argv[i], "--spare") == 0)
            spare = value;
        else if (std::strcmp(argv[i], "--timeout") == 0)
            timeout = value;
        else if (std::strcmp(argv[i], "--chatter") == 0)
            chatter = value;
        else if (std::strcmp(argv[i], "--thread-after") == 0)
            threadAfter = value;
    }
    if (nofile > 0) {
        const rlimit limit{rlim_t(nofile), rlim_t(nofile)};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            std::perror("setrlimit");
            return 2;
        }
    }

    QCoreApplication app(argc, argv);
    startFileLog();
    FerloHttpServer server(nullptr, logMutex(), false, 0);
    setLogWebServer(&server);
    if (timeout > 0)
        server.setRequestTimeout(int(timeout));

    // The rest of a real client holds most of its descriptors.
    std::vector<int> taken;
    if (spare >= 0) {
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC))
            taken.push_back(fd);
        for (long i = 0; i < spare && !taken.empty(); ++i) {
            ::close(taken.back());
            taken.pop_back();
        }
    }

    QTimer chatterTimer;
    const QString line = QStringLiteral("(DD) ") + QString(int(chatter), QLatin1Char('c'));
    QObject::connect(&chatterTimer, &QTimer::timeout, &server, [&server, &line] { server.pushLogLine(line); });
    if (chatter > 0)
        chatterTimer.start(5);

    // Its event loop needs descriptors of its own (GLib aborts without them).
    QThread worker;
    // Emitted in the thread once its event dispatcher exists.
    QObject::connect(&worker, &QThread::started, [] {
        std::printf("thread\n");
        std::fflush(stdout);
    });
    if (threadAfter >= 0) {
        QTimer::singleShot(int(threadAfter), &worker, [&worker] {
            // What a new event loop needs: a pipe (or an eventfd).
            int pipe[2];
            const bool spare = ::pipe2(pipe, O_CLOEXEC) == 0;
            if (spare) {
                ::close(pipe[0]);
                ::close(pipe[1]);
            }
            std::printf(spare ? "pipe ok\n" : "pipe failed\n");
            std::fflush(stdout);
            worker.start();
        });
    }
    auto stopWorker = qScopeGuard([&worker] {
        worker.quit();
        worker.wait();
    });

    std::printf("port %d\n", int(server.serverPort()));
    std::fflush(stdout);
    return app.exec();
}
