// A test that a fatal error ends while its private pulseaudio runs: starts
// the server, prints "pulse PID" and aborts.
#include "privatepulse.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestSupport::PrivatePulse pulse;
    const QString problem = pulse.start();
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    std::printf("pulse %lld\n", static_cast<long long>(pulse.processId()));
    std::fflush(stdout);
    std::abort();
}
