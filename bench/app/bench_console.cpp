// A day at the console, shortened.
//
// Idle: the program (pavik, as ./run.sh starts it) on a broker project (a
// private mosquitto holding the demo archive without its users and its
// equipment's states retained, as a site's gateway keeps them) opens in the
// room of the demo's ceiling light and is left alone next to a bare QML
// window started the same way; once both have settled (the program's CPU
// over 5 s at most a tick: a busy machine drags out its start), the CPU ticks of each
// process over the same window of S seconds (30: the period of the broker's
// keep-alive and the demo's Exchange poll, so the window holds one of each),
// three windows in a row, the one of the median ratio counting.
// A figure below one tick counts as one tick. Target: at most twice the
// bare window's. The program's threads as top -H shows them over the window
// follow.
//
// Blink: the same without any state on the broker, so that every device of
// the room blinks its invalid look, against a bare window that turns one
// item without pause. Target: at most three times its CPU.
//
// Home: the embedded demo as its operator starts it (the program's own
// start-up in a process of its own, logged in as the operator, the alarm
// the demo raises at the login accepted), left in the operator's home,
// Office 101, whose temperature widget shows a sensor that sends a value
// every second; against a bare window that moves one item by a pixel once
// a second, over the same windows as above (no quiet span to wait for: the
// values never stop). Target: at most twice its CPU. Then, as a note, the
// floor of that row on this renderer: the same moving item in front of an
// opaque picture that fills the window, against the bare window.
//
// Cycles: in this process, the window built by the program's own start-up
// (FerloApp) over the demo archive from a file, driven through the cycle of
// an operator (a floor, a room, the lighting side tab, a tap on the lamp,
// Back, Back) N times; the heap in use (malloc's count) after each hundred,
// and its growth per hundred cycles after the first hundred (warm-up).
//
//   bench_console [--idle-seconds S] [--rows idle,blink,home] [--cycles N] [--program PATH] [--log]
//
// --log also runs the file log (and so the log container) as the program
// does. Without a display it runs itself again under xvfb-run.
#include "../common/barewindow.h"
#include "../common/demoarchive.h"
#include "demoplan.h"
#include "engine/demoids.h"
#include "support/windowprobes.h"

#include "app/filelog.h"
#include "app/logcontainer.h"
#include "app/processsetup.h"
#include "engine/charts/chartview.h"
#include "engine/mnemo/mnemo.h"
#include "engine/mnemo/mnemocontrol.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "engine/subginerystate.h"
#include "logic/entities/loopback/historylbkresource.h"
#include "logic/entities/loopback/loopbackresource.h"
#include "logic/entities/project.h"
#include "main/ferloapp.h"
#include "main/ferloshell.h"
#include "support/gatewaystates.h"
#include "support/privatebroker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <algorithm>
#include <vector>
#include <malloc.h>
#include <memory>
#include <unistd.h>

using namespace Quor::Ferlo;

namespace {

constexpr char activeLine[] = "project active:";
constexpr char homeReadyLine[] = "home shown, alarm accepted";
constexpr int ceilingLight = 202;
// After its ready line a process settles this long before the window opens.
constexpr int settleMs = 8000;
// At rest, the program has settled once a span of quietSpanMs costs it at
// most a tick; a busy machine stretches the end of its start well past
// settleMs. Given up after settleLimitMs (the row then says so).
constexpr int quietSpanMs = 5000;
constexpr int settleLimitMs = 120000;
// Windows of S seconds measured one after the other; the median counts.
constexpr int idleWindows = 3;

// The CPU time of a process (every thread, living or gone) in clock ticks:
// utime + stime of /proc/<pid>/stat; -1 when it cannot be read.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The name in parentheses may hold spaces; the fields after it start at
    // the state (field 3), so utime (14) and stime (15) are 11 and 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

// A started process and its output so far.
struct Watched
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;
    const char *readyLine = nullptr;
    bool ready() const { return output.contains(readyLine); }
    // Starts program, its output merged, ready once it has printed ready.
    void start(const QString &program, const QStringList &arguments, const char *ready,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        readyLine = ready;
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, arguments);
    }
    // One of this benchmark's bare windows (its option names the motion).
    void startBare(const char *option)
    {
        start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(option)}, BenchSupport::firstFrameLine);
    }
    void drain()
    {
        output += process->readAll();
        // Only the ready line matters: keep the tail that may hold half of it.
        if (ready())
            output = readyLine;
        else if (output.size() > 4096)
            output = output.right(64);
    }
};

// Reads the processes' output for ms (their pipes must not fill up).
void drainFor(std::vector<Watched *> watched, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        for (Watched *w : watched) {
            // No event loop here: the wait is what reads the pipe.
            w->process->waitForReadyRead(25);
            w->drain();
        }
    }
}

void stop(QProcess &process)
{
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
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

// The states of a site at rest: the demo's gateway raises its power
// monitor's overload at start (the demo's first alarm), a site at rest has
// none, so every alarm function reads "Normal".
QVector<TestSupport::GatewayState> atRest(QVector<TestSupport::GatewayState> states)
{
    for (TestSupport::GatewayState &state : states) {
        if (!state.topic.contains(QLatin1String("/Alarms/")))
            continue;
        QJsonObject packet = QJsonDocument::fromJson(state.payload).object();
        packet.insert(QStringLiteral("value"), QJsonObject{{QStringLiteral("status"), QStringLiteral("Normal")}});
        state.payload = QJsonDocument(packet).toJson(QJsonDocument::Compact);
    }
    return states;
}

// What one row compares: the program's CPU in a view against a bare
// window's, both at rest over the same windows.
struct RestRow
{
    const char *what;
    QString ours;
    QString bare;
    int target;
    // Waits for a span that costs the program at most a tick before the
    // windows (a view that never draws settles only for settleMs).
    bool settles;
};

// Waits for both to be ready and settled, then measures the CPU ticks of
// each over the same windows of S seconds and prints the row: "<what> cpu:
// <ours> <share> %, <bare> QML window <share> % of a core (...)", "<what>
// ratio: ..." and the program's threads as top shows them. Stops both.
int compareAtRest(const RestRow &row, Watched &room, Watched &bare, int seconds)
{
    QTextStream out(stdout);
    const char *what = row.what;
    QElapsedTimer clock;
    clock.start();
    while (!(room.ready() && bare.ready()) && clock.elapsed() < 120000
           && room.process->state() != QProcess::NotRunning && bare.process->state() != QProcess::NotRunning)
        drainFor({&room, &bare}, 100);
    if (!room.ready() || !bare.ready()) {
        out << what << ": " << (room.ready() ? "the bare window" : "the program") << " did not get ready\n";
        stop(*room.process);
        stop(*bare.process);
        return 2;
    }
    drainFor({&room, &bare}, settleMs);
    const qint64 roomPid = room.process->processId();
    const qint64 barePid = bare.process->processId();
    QElapsedTimer settling;
    settling.start();
    for (bool quiet = !row.settles; !quiet;) {
        const qint64 before = cpuTicks(roomPid);
        drainFor({&room, &bare}, quietSpanMs);
        quiet = cpuTicks(roomPid) - before <= 1;
        if (!quiet && settling.elapsed() > settleLimitMs) {
            out << what << ": the program did not settle within " << settleLimitMs / 1000 << " s\n";
            break;
        }
    }
    // top's second frame covers the windows: the threads' share in them.
    QProcess top;
    top.start(QStringLiteral("top"), {"-H", "-b", "-n", "2", "-d", QString::number(seconds * idleWindows), "-p",
                                      QString::number(roomPid)});
    top.waitForStarted(5000);
    // Window after window, both measured over the same one; the window of
    // the median ratio stands for the row (a busy moment of the machine
    // lands in one window, not in all).
    struct Window
    {
        qint64 room = -1;
        qint64 bare = -1;
        double elapsed = 0;
    };
    const double tick = 1.0 / double(sysconf(_SC_CLK_TCK));
    const auto ratioOf = [](const Window &w) { return double(qMax<qint64>(1, w.room)) / double(qMax<qint64>(1, w.bare)); };
    std::vector<Window> windows;
    for (int i = 0; i < idleWindows; ++i) {
        const qint64 roomBefore = cpuTicks(roomPid);
        const qint64 bareBefore = cpuTicks(barePid);
        QElapsedTimer clock;
        clock.start();
        drainFor({&room, &bare}, seconds * 1000);
        if (roomBefore < 0 || bareBefore < 0)
            break;
        windows.push_back({cpuTicks(roomPid) - roomBefore, cpuTicks(barePid) - bareBefore,
                           double(clock.nsecsElapsed()) / 1e9});
    }
    top.waitForFinished(20000);
    const QString topText = QString::fromLocal8Bit(top.readAllStandardOutput());
    stop(*room.process);
    stop(*bare.process);
    if (int(windows.size()) < idleWindows) {
        out << what << ": cannot read /proc\n";
        return 2;
    }
    QStringList each;
    for (const Window &w : windows)
        each << QStringLiteral("%1/%2").arg(w.room).arg(w.bare);
    std::vector<Window> sorted = windows;
    std::sort(sorted.begin(), sorted.end(), [&](const Window &a, const Window &b) { return ratioOf(a) < ratioOf(b); });
    const Window median = sorted[sorted.size() / 2];
    const qint64 roomTicks = median.room;
    const qint64 bareTicks = median.bare;
    const double elapsed = median.elapsed;
    // The measurement's resolution is one tick over the window: a figure
    // below it (the bare window's is usually none at all) counts as one.
    const auto share = [&](qint64 ticks) { return double(qMax<qint64>(1, ticks)) * tick / elapsed; };
    out << QStringLiteral("%1 cpu: %2 %3 %, %4 QML window %5 % of a core "
                          "(%6 s; %7 and %8 ticks of %9 ms; under one tick counts as one, %10 %; "
                          "the median of %11 windows, ticks of each: %12)\n")
               .arg(QString::fromLatin1(what), row.ours)
               .arg(share(roomTicks) * 100, 0, 'f', 4)
               .arg(row.bare)
               .arg(share(bareTicks) * 100, 0, 'f', 4)
               .arg(elapsed, 0, 'f', 1)
               .arg(roomTicks)
               .arg(bareTicks)
               .arg(tick * 1000, 0, 'f', 0)
               .arg(tick / elapsed * 100, 0, 'f', 4)
               .arg(idleWindows)
               .arg(each.join(QStringLiteral(", ")));
    out << QStringLiteral("%1 ratio: %2 x the %3 window (%4)\n")
               .arg(what)
               .arg(share(roomTicks) / share(bareTicks), 0, 'f', 2)
               .arg(row.bare)
               .arg(row.target > 0 ? QStringLiteral("target <= %1").arg(row.target) : QStringLiteral("no target"));
    // The last frame of top: the window's.
    const int frame = topText.lastIndexOf(QStringLiteral("top - "));
    for (const QString &line : topText.mid(qMax(0, frame)).split('\n'))
        if (!line.trimmed().isEmpty())
            out << "top: " << what << ": " << line << "\n";
    return 0;
}

// The CPU of the program in a broker project's room view against a bare
// window's over the same settled S seconds; the room's equipment with its
// values (retained on the broker as a site's gateway keeps them) against a
// still window, or without any value (every device blinking) against a window
// that animates one item without pause.
int runIdle(const QString &program, int seconds, bool blinking)
{
    QTextStream out(stdout);
    const char *what = blinking ? "blink" : "idle";
    QTemporaryDir home;
    const QString archive = home.filePath("demo.kpz");
    QString error;
    if (!BenchSupport::writeDemoWithoutUsers(archive, &error)) {
        out << what << ": cannot prepare the demo archive: " << error << "\n";
        return 2;
    }
    TestSupport::PrivateBroker broker;
    if (!broker.start() || !broker.publish({"-t", "Project/1/Kpz", "-f", archive, "-r"})) {
        out << what << ": the private broker does not start\n";
        return 2;
    }
    if (!blinking) {
        QFile file(archive);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const QVector<TestSupport::GatewayState> states = atRest(TestSupport::gatewayStates(bytes, &error));
        if (states.isEmpty() || !TestSupport::publishRetained(broker, states, &error)) {
            out << what << ": the equipment's states are not on the broker: " << error << "\n";
            return 2;
        }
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
    // Both at once, settled, then measured over the same window: a busy
    // moment of the machine touches both alike.
    Watched room;
    room.start(program, QStringList(), activeLine, homeEnvironment(home.path()));
    Watched bare;
    bare.startBare(blinking ? "--bare-animated" : "--bare");
    // A blinking room never goes quiet; one at rest does.
    return compareAtRest({what, blinking ? "room view of a broker project without values" : "room view of a broker project",
                          blinking ? "animated" : "bare", blinking ? 3 : 2, !blinking},
                         room, bare, seconds);
}

bool waitFor(const std::function<bool()> &condition, int ms = 30000)
{
    return QTest::qWaitFor(condition, ms);
}

// The demo's Office 101 at rest as its operator sees it: the embedded demo
// (its sensors send a value every second, the room's temperature widget
// shows them), the operator logged in, whose home the room is, and the
// power monitor's overload that the demo raises at the login accepted (its
// row pulses while it waits); against a bare window that moves one item by
// a pixel once a second, over the same S seconds.
int runHome(int seconds)
{
    QTemporaryDir home;
    Watched demo;
    demo.start(QCoreApplication::applicationFilePath(), {"--home-run"}, homeReadyLine, homeEnvironment(home.path()));
    Watched bare;
    bare.startBare("--bare-ticking");
    // Values keep arriving: the room never goes quiet.
    const int result = compareAtRest({"home", "the demo's Office 101 as its operator sees it", "ticking", 2, false},
                                     demo, bare, seconds);
    std::fflush(stdout);
    // What a frame a second costs any window whose picture fills it: the same
    // moving item in front of an opaque full-window picture, against the
    // bare one. The renderer puts the whole window on screen for each frame.
    Watched picture;
    picture.startBare("--bare-ticking-picture");
    Watched plain;
    plain.startBare("--bare-ticking");
    compareAtRest({"home floor", "a QML window moving one item a second over a full-window picture", "ticking", 0,
                   false},
                  picture, plain, seconds);
    return result;
}

// The process of runHome: the program's own start-up over the embedded
// demo, answered as its operator would, then left alone.
int runHomeWindow(int argc, char **argv)
{
    setUpProcess();
    QCoreApplication::setApplicationName(QStringLiteral("PAVIK"));
    QCoreApplication::setApplicationVersion(FerloApp::versionString());
    startFileLog();
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    auto app = std::make_unique<FerloApp>(argc, argv, LogContainer::instance(), logMutex());
    Engine::QuorView *view = app->view();
    QQuickWindow *window = app->shell() ? app->shell()->window() : nullptr;
    Engine::RootUIControl *root = view ? view->rootUI() : nullptr;
    auto *bars = view ? view->rootContext()->contextProperty("dynBarsContainer").value<QQuickItem *>() : nullptr;
    if (!window || !root || !bars) {
        std::printf("home: no window\n");
        return 2;
    }
    QTimer login;
    QObject::connect(&login, &QTimer::timeout, [bars] {
        TestSupport::answerDemoLoad(bars, TestSupport::LoadMessages::Confirmed, 1, QStringLiteral("demo2016"));
    });
    login.start(50);
    auto *scene = view->rootContext()->contextProperty("mnemo").value<Engine::Mnemo *>();
    if (!scene || !waitFor([&] {
            return root->project() && root->currentLocId() == Demo::office101
                   && scene->currentLocationId() == Demo::office101 && !scene->animated();
        }, 120000)) {
        std::printf("home: the operator's home does not open\n");
        return 2;
    }
    login.stop();
    const auto chartShows = [&] {
        QQuickItem *widget = TestSupport::findItem(window->contentItem(), QStringLiteral("chartWidget"));
        auto *chart = widget ? widget->property("chart").value<Engine::Charts::ChartView *>() : nullptr;
        return widget && widget->isVisible() && widget->opacity() == 1.0 && chart && !chart->graphs().empty()
               && chart->dataSpan().second.isValid();
    };
    if (!waitFor(chartShows, 60000)) {
        std::printf("home: the temperature widget shows no values\n");
        return 2;
    }
    // The overload the demo raises at the login, accepted as the operator would.
    QQuickItem *accept = nullptr;
    const auto acceptShown = [&] {
        accept = TestSupport::findItem(window->contentItem(), QStringLiteral("acceptButton"));
        return accept && accept->isVisible();
    };
    if (waitFor(acceptShown, 30000)) {
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          accept->mapToScene(QPointF(accept->width() / 2, accept->height() / 2)).toPoint());
        if (!waitFor([&] { return !acceptShown(); }, 30000))
            std::printf("home: the alarm stays unaccepted\n");
    } else {
        std::printf("home: no alarm to accept\n");
    }
    std::printf("%s\n", homeReadyLine);
    std::fflush(stdout);
    return app->exec();
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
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
    // What the cycle fills by design, each up to its bound: the demo journal
    // records every tap, the demo's sensors add a chart value a second.
    std::fprintf(out,
                 "heap growth bounded by: the demo journal (%d records, about 1 KiB a tap), "
                 "the demo's live chart values (%d hours per channel)\n",
                 Logic::Entities::HistoryLbkResource::maxRecords, Logic::Entities::ChartResource::liveHistoryHours);
    std::fprintf(out, "steps that did not arrive: %d\n", failed);
    std::fflush(out);
    // The report is what counts: no orderly teardown of the window.
    std::_Exit(0);
}

} // namespace

int main(int argc, char **argv)
{
    int cycles = 500;
    int idleSeconds = 30;
    bool withLog = false;
    bool cyclesOnly = false;
    bool homeOnly = false;
    QStringList rows{"idle", "blink", "home"};
    QString program;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--bare")
            return BenchSupport::runBareWindow(argc, argv);
        if (argument == "--bare-animated")
            return BenchSupport::runBareWindow(argc, argv, BenchSupport::BareMotion::Turning);
        if (argument == "--bare-ticking")
            return BenchSupport::runBareWindow(argc, argv, BenchSupport::BareMotion::Ticking);
        if (argument == "--bare-ticking-picture")
            return BenchSupport::runBareWindow(argc, argv, BenchSupport::BareMotion::TickingOverPicture);
        if (argument == "--home-run")
            homeOnly = true;
        if (i + 1 < argc && argument == "--rows")
            rows = QString::fromLatin1(argv[i + 1]).split(',');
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
    if (homeOnly)
        return runHomeWindow(argc, argv);

    int result = 0;
    {
        QCoreApplication app(argc, argv);
        if (program.isEmpty())
            program = QCoreApplication::applicationDirPath() + "/../../sources/main/pavik";
        program = QDir::cleanPath(program);
        const bool broker = rows.contains("idle") || rows.contains("blink");
        if (idleSeconds > 0 && broker && QFile::exists(program)) {
            if (rows.contains("idle"))
                result = runIdle(program, idleSeconds, false);
            std::fflush(stdout);
            if (rows.contains("blink"))
                result = qMax(result, runIdle(program, idleSeconds, true));
        } else if (idleSeconds > 0 && broker)
            std::printf("idle: no program at %s\n", qPrintable(program));
        std::fflush(stdout);
        // The demo's window is built in a process of this tool: no program needed.
        if (idleSeconds > 0 && rows.contains("home"))
            result = qMax(result, runHome(idleSeconds));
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
