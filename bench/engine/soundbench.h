#pragma once

// What the sound benchmarks share: a fresh home, an offscreen application
// unless a platform is asked for, a private pulseaudio whose null sink's
// monitor hears what plays, and the program's options once it runs.
#include "system/coreoptions.h"
#include "system/credentialstore.h"

#include "support/privatepulse.h"
#include "support/tempenvironment.h"

#include <QGuiApplication>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <memory>

struct SoundBench
{
    SoundBench(int &argc, char **argv)
        : platform(offscreenUnlessAsked())
        , app(argc, argv)
    {
        problem = TestSupport::startWithMonitor(pulse, monitor);
        if (problem.isEmpty())
            options = std::make_unique<Quor::Ferlo::System::CoreOptions>(
                QSharedPointer<Quor::Ferlo::System::MemoryCredentialStore>::create());
    }

    // Whether the server runs; if not, says why on stderr under the
    // benchmark's name.
    bool ready(const char *name) const
    {
        if (!problem.isEmpty())
            std::fprintf(stderr, "%s: %s\n", name, qPrintable(problem));
        return problem.isEmpty();
    }

    static bool offscreenUnlessAsked()
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    static qint64 median(QVector<qint64> values)
    {
        std::sort(values.begin(), values.end());
        return (values.at((values.size() - 1) / 2) + values.at(values.size() / 2)) / 2;
    }

    bool platform; // set before the application is made
    TestSupport::TempEnvironment environment;
    QGuiApplication app;
    TestSupport::PrivatePulse pulse;
    TestSupport::SinkMonitor monitor;
    // Why the sound server could not start with its monitor; empty when it runs.
    QString problem;
    std::unique_ptr<Quor::Ferlo::System::CoreOptions> options;
};
