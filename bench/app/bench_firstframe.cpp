// Start-up of the program on the demo project, as ./run.sh starts it under
// Xvfb: from process start to the first frame its window swaps, against a
// bare QML window started the same way in the same run; and the time until
// the project is active. Target: the program's first frame within twice the
// bare window's (loading the project in nested event loops must not hold the
// window back).
//
//   bench_firstframe [--runs N] [--program PATH]
//
// Without a display it runs itself again under xvfb-run, as ./run.sh does.
// Each program run gets a home folder of its own; the log viewer takes a
// free loopback port. Two project settings are measured:
//   - "embedded demo": the default start (the demo asks for a project user,
//     so the first frame only);
//   - "demo file": the demo's archive without its users, from a file, to the
//     frame and on to the active project.
#include "../common/barewindow.h"
#include "../common/demoarchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

constexpr int timeoutMs = 60000;
using BenchSupport::firstFrameLine;
constexpr char activeLine[] = "project active:";

struct Times
{
    std::optional<qint64> frame;
    std::optional<qint64> active;
};

// Starts program with the environment, reads its output until the lines
// appear (or the time runs out) and stops it.
Times measure(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
              bool untilActive)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    Times times;
    QByteArray pending;
    while (clock.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(50);
        pending += process.readAll();
        int end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (!times.frame && line.contains(firstFrameLine))
                times.frame = clock.elapsed();
            if (!times.active && line.contains(activeLine))
                times.active = clock.elapsed();
        }
        if (times.frame && (!untilActive || times.active))
            break;
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return times;
}

qint64 median(QVector<qint64> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

QString summary(const QVector<qint64> &values)
{
    if (values.isEmpty())
        return QStringLiteral("no result");
    return QStringLiteral("median %1 ms (min %2, max %3, %4 runs)")
        .arg(median(values))
        .arg(*std::min_element(values.begin(), values.end()))
        .arg(*std::max_element(values.begin(), values.end()))
        .arg(values.size());
}

// A home of its own for one configuration of the program.
struct Home
{
    QTemporaryDir dir;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_CACHE_HOME", dir.path() + "/cache");
        env.insert("PAVIK_LOG_PORT", "0");
        return env;
    }
    QString settingsFile() const { return dir.path() + "/config/pavik.conf"; }
};

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--bare") == 0)
            return BenchSupport::runBareWindow(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        // No desktop: as ./run.sh does, on a virtual one.
        QStringList arguments{"-a", "-s", "-screen 0 1280x1024x24", QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return QProcess::execute(QStringLiteral("xvfb-run"), arguments);
    }

    QCoreApplication app(argc, argv);
    int runs = 5;
    QString program = QCoreApplication::applicationDirPath() + "/../../sources/main/pavik";
    const QStringList arguments = app.arguments();
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == "--runs")
            runs = qMax(1, arguments.at(i + 1).toInt());
        else if (arguments.at(i) == "--program")
            program = arguments.at(i + 1);
    }
    program = QDir::cleanPath(program);
    QTextStream out(stdout);
    if (!QFile::exists(program)) {
        out << "no program at " << program << "\n";
        return 2;
    }

    Home embedded;
    Home fromFile;
    const QString archive = fromFile.dir.filePath("demo.kpz");
    QString error;
    if (!BenchSupport::writeDemoWithoutUsers(archive, &error)) {
        out << "cannot prepare the demo file: " << error << "\n";
        return 2;
    }
    {
        QSettings settings(fromFile.settingsFile(), QSettings::IniFormat);
        settings.setValue("ProjectType", "file");
        settings.setValue("ProjectFile", archive);
    }

    QVector<qint64> bare, embeddedFrame, fileFrame, fileActive;
    const QString self = QCoreApplication::applicationFilePath();
    for (int run = 0; run < runs; ++run) {
        // Interleaved, so that a busy moment of the machine touches all alike.
        if (const auto t = measure(self, {"--bare"}, QProcessEnvironment::systemEnvironment(), false).frame)
            bare << *t;
        if (const auto t = measure(program, {}, embedded.environment(), false).frame)
            embeddedFrame << *t;
        const Times times = measure(program, {}, fromFile.environment(), true);
        if (times.frame)
            fileFrame << *times.frame;
        if (times.active)
            fileActive << *times.active;
    }

    out << "first swapped frame, from process start:\n";
    out << "  bare QML window:  " << summary(bare) << "\n";
    out << "  embedded demo:    " << summary(embeddedFrame) << "\n";
    out << "  demo file:        " << summary(fileFrame) << "\n";
    out << "project active, from process start:\n";
    out << "  demo file:        " << summary(fileActive) << "\n";
    bool met = !bare.isEmpty() && !embeddedFrame.isEmpty() && !fileFrame.isEmpty() && !fileActive.isEmpty();
    for (const QVector<qint64> *frames : {&embeddedFrame, &fileFrame}) {
        if (bare.isEmpty() || frames->isEmpty())
            continue;
        const double ratio = double(median(*frames)) / double(qMax<qint64>(1, median(bare)));
        out << QStringLiteral("  ratio %1: %2 x the bare window (target <= 2)\n")
                   .arg(frames == &embeddedFrame ? "embedded demo" : "demo file")
                   .arg(ratio, 0, 'f', 2);
        met = met && ratio <= 2.0;
    }
    out << (met ? "target met\n" : "target NOT met\n");
    return 0;
}
