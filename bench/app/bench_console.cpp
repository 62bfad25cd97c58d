// A day at the console, shortened.
//
// Idle: the program (pavik, as ./run.sh starts it) on a broker project (a
// private mosquitto holding the demo archive without its users) opens in the
// room of the demo's ceiling light and is left alone; its CPU over the idle
// seconds against a bare QML window started the same way. Target: at most
// twice the bare window's. The program's threads as top shows them follow.
//
// Cycles: in this process, the window built by the program's own start-up
// (FerloApp) over the demo archive from a file, driven through the cycle of
// an operator (a floor, a room, the lighting side tab, a tap on the lamp,
// Back, Back) N times; the heap in use (malloc's count) after each hundred,
// and its growth per hundred cycles after the first hundred (warm-up).
//
//   bench_console [--idle-seconds S] [--cycles N] [--program PATH] [--log]
//
// --log also runs the file log (and so the log container) as the program
// does. Without a display it runs itself again under xvfb-run.
#include "../common/demoarchive.h"
#include "demoplan.h"

#include "app/filelog.h"
#include "app/logcontainer.h"
#include "app/processsetup.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/project.h"
#include "main/ferloapp.h"
#include "main/ferloshell.h"
#include "support/privatebroker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

using namespace Quor::Ferlo;

namespace {

constexpr char firstFrameLine[] = "first frame swapped";
constexpr char activeLine[] = "project active:";
constexpr int ceilingLight = 202;

// The bare window: a QML window of the main window's size and colour.
int runBare(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData("import QtQuick 2.15\nimport QtQuick.Window 2.15\n"
                    "Window { visible: true; width: 1280; height: 800; color: \"#1d2126\" }");
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            static bool seen = false;
            if (!seen) {
                seen = true;
                std::printf("%s\n", firstFrameLine);
                std::fflush(stdout);
            }
        },
        Qt::DirectConnection);
    return app.exec();
}

// The CPU time of every thread of a process so far, in nanoseconds.
qint64 cpuNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

struct Idle
{
    double cores = -1;
    QString top;
};

// Starts program, waits for line in its output, lets it settle, then
// measures its CPU over seconds; stops it.
Idle idleOf(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
            const char *line, int seconds, bool withTop)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    while (!output.contains(line) && clock.elapsed() < 120000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += process.readAll();
    }
    Idle result;
    if (output.contains(line)) {
        const auto pause = [&process](int ms) {
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < ms) {
                process.waitForReadyRead(100);
                process.readAll();
            }
        };
        pause(8000);
        const qint64 before = cpuNs(process.processId());
        QElapsedTimer measured;
        measured.start();
        pause(seconds * 1000);
        result.cores = double(cpuNs(process.processId()) - before) / (double(measured.nsecsElapsed()));
        if (withTop) {
            QProcess top;
            top.start(QStringLiteral("top"), {"-H", "-b", "-n1", "-p", QString::number(process.processId())});
            top.waitForFinished(10000);
            result.top = QString::fromLocal8Bit(top.readAllStandardOutput());
        }
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return result;
}

QProcessEnvironment homeEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("PAVIK_LOG_PORT", "0");
    return env;
}

int runIdle(const QString &program, int seconds)
{
    QTextStream out(stdout);
    QTemporaryDir home;
    const QString archive = home.filePath("demo.kpz");
    QString error;
    if (!BenchSupport::writeDemoWithoutUsers(archive, &error)) {
        out << "idle: cannot prepare the demo archive: " << error << "\n";
        return 2;
    }
    TestSupport::PrivateBroker broker;
    if (!broker.start() || !broker.publish({"-t", "Project/1/Kpz", "-f", archive, "-r"})) {
        out << "idle: the private broker does not start\n";
        return 2;
    }
    const DemoProject::Device *lamp = nullptr;
    for (const DemoProject::Device &device : DemoProject::devices())
        if (device.id == ceilingLight)
            lamp = &device;
    {
        QSettings settings(home.path() + "/config/pavik.conf", QSettings::IniFormat);
        settings.setValue("ProjectType", "broker");
        settings.setValue("CurrentIotProject", 0);
        settings.beginWriteArray("IotRecent");
        settings.setArrayIndex(0);
        settings.setValue("host", broker.host());
        settings.setValue("port", broker.port());
        settings.setValue("webport", 8080);
        settings.endArray();
        // The room is the home of the archive's only user (none: -1).
        settings.beginWriteArray("Access");
        settings.setArrayIndex(0);
        settings.setValue("project", DemoProject::projectId);
        settings.setValue("user", -1);
        settings.setValue("location", lamp ? lamp->room : DemoProject::buildingId);
        settings.endArray();
    }
    // Interleaved halves, so that a busy moment of the machine touches both.
    const Idle room = idleOf(program, {}, homeEnvironment(home.path()), activeLine, seconds, true);
    const Idle bare = idleOf(QCoreApplication::applicationFilePath(), {"--bare"},
                             QProcessEnvironment::systemEnvironment(), firstFrameLine, seconds, false);
    out << QStringLiteral("idle cpu: room view of a broker project %1 %, bare QML window %2 % of a core\n")
               .arg(room.cores * 100, 0, 'f', 6)
               .arg(bare.cores * 100, 0, 'f', 6);
    if (room.cores >= 0 && bare.cores > 0)
        out << QStringLiteral("idle ratio: %1 x the bare window (target <= 2)\n").arg(room.cores / bare.cores, 0, 'f', 2);
    for (const QString &line : room.top.split('\n'))
        if (!line.trimmed().isEmpty())
            out << "top: " << line << "\n";
    return 0;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

int runCycles(int argc, char **argv, int cycles, bool withLog)
{
    QTemporaryDir home;
    for (const QString &name : QStringList{"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString path = name == "HOME" ? home.path() : home.path() + "/" + name.mid(4).section('_', 0, 0).toLower();
        qputenv(name.toLatin1(), path.toLocal8Bit());
    }
    qputenv("PAVIK_LOG_PORT", "0");
    const QString archive = home.filePath("demo.kpz");
    QString error;
    if (!BenchSupport::writeDemoWithoutUsers(archive, &error)) {
        std::fprintf(stderr, "cycles: %s\n", qPrintable(error));
        return 2;
    }
    {
        QSettings settings(home.path() + "/config/pavik.conf", QSettings::IniFormat);
        settings.setValue("ProjectType", "file");
        settings.setValue("ProjectFile", archive);
        // The moves themselves are not what is measured.
        settings.setValue("MnemoAnimated", false);
    }
    // The report goes out on its own descriptor: the log's lines go to
    // standard output, which is silenced.
    const int report = dup(STDOUT_FILENO);
    std::FILE *null = std::fopen("/dev/null", "w");
    dup2(fileno(null), STDOUT_FILENO);
    std::fclose(null);
    std::FILE *out = fdopen(report, "w");

    setUpProcess();
    QCoreApplication::setApplicationName(QStringLiteral("PAVIK"));
    if (withLog)
        startFileLog();
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    auto app = std::make_unique<FerloApp>(argc, argv, LogContainer::instance(), logMutex());
    Engine::QuorView *view = app->view();
    Engine::RootUIControl *root = view ? view->rootUI() : nullptr;
    if (!root || !waitFor([root] { return root->project(); }, 120000)) {
        std::fprintf(out, "cycles: the project does not open\n");
        return 2;
    }
    auto *scene = view->rootContext()->contextProperty("mnemo").value<Engine::Mnemo *>();
    const DemoProject::Room *room = nullptr;
    for (const DemoProject::Device &device : DemoProject::devices())
        if (device.id == ceilingLight)
            room = DemoProject::roomOf(device.room);
    if (!scene || !room) {
        std::fprintf(out, "cycles: no scene or no room\n");
        return 2;
    }
    const auto shown = [&](int id) {
        return waitFor([&] { return scene->currentLocationId() == id && !scene->animated(); });
    };
    Engine::SubgineryState *lighting = root->subgStates()[Bam::SubgineryType::Lighting];
    const int start = root->currentLocId();
    int failed = 0;
    QVector<qint64> heap;
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        root->setCurrentLocId(room->floor);
        failed += shown(room->floor) ? 0 : 1;
        root->setCurrentLocId(room->location);
        failed += shown(room->location) ? 0 : 1;
        if (lighting)
            lighting->changeState(lighting->state() == Engine::SubgineryState::MONOPOLY
                                      ? Engine::SubgineryState::EXPANDED
                                      : Engine::SubgineryState::MONOPOLY);
        QTest::qWait(20);
        if (Engine::MnemoControl *control = scene->findControl(ceilingLight))
            control->tap(0);
        QTest::qWait(50);
        root->navigationBack();
        failed += shown(room->floor) ? 0 : 1;
        root->navigationBack();
        failed += shown(start) ? 0 : 1;
        if (cycle % 100 == 0) {
            QTest::qWait(500);
            heap << heapInUse();
            std::fprintf(out, "cycles %d: heap in use %.1f KiB\n", cycle, double(heap.last()) / 1024);
            std::fflush(out);
        }
    }
    if (heap.size() >= 2)
        std::fprintf(out, "heap growth per 100 cycles after warm-up: %.1f KiB (cycles 100 to %d%s)\n",
                     double(heap.last() - heap.first()) / 1024 / (heap.size() - 1), cycles,
                     withLog ? ", with the file log" : "");
    std::fprintf(out, "steps that did not arrive: %d\n", failed);
    std::fflush(out);
    // The report is what counts: no orderly teardown of the window.
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    int cycles = 500;
    int idleSeconds = 10;
    bool withLog = false;
    bool cyclesOnly = false;
    QString program;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--bare")
            return runBare(argc, argv);
        if (argument == "--log")
            withLog = true;
        if (argument == "--cycles-run")
            cyclesOnly = true;
        if (i + 1 < argc && argument == "--cycles")
            cycles = qMax(0, atoi(argv[i + 1]));
        if (i + 1 < argc && argument == "--idle-seconds")
            idleSeconds = qMax(0, atoi(argv[i + 1]));
        if (i + 1 < argc && argument == "--program")
            program = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        QStringList arguments{"-a", "-s", "-screen 0 1280x1024x24", QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return QProcess::execute(QStringLiteral("xvfb-run"), arguments);
    }
    if (cyclesOnly)
        return runCycles(argc, argv, cycles, withLog);

    int result = 0;
    {
        QCoreApplication app(argc, argv);
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + "/../../sources/main/pavik";
        program = QDir::cleanPath(program);
        if (idleSeconds > 0 && QFile::exists(program))
            result = runIdle(program, idleSeconds);
        else if (idleSeconds > 0)
            std::printf("idle: no program at %s\n", qPrintable(program));
        std::fflush(stdout);
        if (cycles > 0) {
            QStringList arguments{"--cycles-run", "--cycles", QString::number(cycles)};
            if (withLog)
                arguments << "--log";
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), arguments);
            child.waitForFinished(-1);
        }
    }
    return result;
}
