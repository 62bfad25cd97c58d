// How the cost of opening a site grows with its size: the generated project
// of the document benchmarks (ten dimming lights per location, one model with
// inline geometry per location) at 1,000, 10,000 and 100,000 engineries,
// written as an archive on disk. For each size, the median of the runs of:
//
// - archive: reading the archive file, unzipping it into the document
//   (KpzDataLoader, as a session loads a project) and building its index;
// - live model: the object model and the project's locations;
// - scene model: every scene model of the project, built in parallel;
// - first frame: the program started on the archive (a file project, no
//   users), from process start to the first frame its window renders after
//   the project is active and its scene models are installed, the first
//   frame that can show the building;
//
// each as milliseconds and as microseconds per enginery (the first frame
// also as the program's CPU time until then, which a loaded machine moves
// far less than the wall time); and the program's
// peak resident memory (VmHWM) once the opening has settled (no new peak
// for two seconds after that frame) against the archive's unpacked size. Sizes given as arguments run alone:
//
//   bench_scaling [--runs N] [--frame-runs N] [--program PATH] [--keep FOLDER] [size...]
//
// --keep writes the archives into FOLDER and leaves them there, for a
// profiler run of the program on one of them.
// Without a display it runs itself again under xvfb-run. Lights, their
// dimmers and the scene control are played by bench-local kinds where the
// program has none of its own; the program itself falls back as it does
// for any unknown class.
#include "../common/largedocument.h"
#include "../common/localcontrols.h"
#include "../common/localkinds.h"

#include "kpzarchive.h"

#include "app/processsetup.h"
#include "bam/projectindex.h"
#include "bam/root.h"
#include "engine/mnemo/mnemoprivate.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"
#include "synchronizer/kpzdataloader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

using namespace Quor::Ferlo;

namespace {

constexpr int scalingTimeoutMs = 600000;
// How long the peak must stay the same before the opening counts as done.
constexpr int scalingSettleMs = 2000;
constexpr char scalingActiveLine[] = "project active:";
// The scene's models of the active project are in place.
constexpr char scalingSceneLine[] = "Models build";
// Qt's render loops report each frame with QSG_RENDER_TIMING set.
constexpr char scalingFrameLine[] = "Frame rendered";

double scalingMedian(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// The archive members of a generated project and their unpacked size.
QVector<Kpz::Entry> archiveEntries(const LargeProject::Project &project, qint64 *unpacked)
{
    QVector<Kpz::Entry> entries{{QStringLiteral("header.json"), project.header}};
    const QMap<QString, unsigned int> &files = Synchronizer::KpzDataLoader::sectionFileMap();
    for (const auto &section : project.sections)
        entries.append({files.key(section.first), section.second});
    entries.append({QStringLiteral("vertices.Default"), project.vertices});
    entries.append({QStringLiteral("indices.Default"), project.indices});
    *unpacked = 0;
    for (const Kpz::Entry &entry : entries)
        *unpacked += entry.bytes.size();
    return entries;
}

// Where the archive load spends its time: the file read, the unzip into the
// document, the index (milliseconds, summed over the runs).
struct ArchiveParts
{
    double file = 0;
    double document = 0;
    double index = 0;
};

// Archive file to document and index, as a session loads it.
std::optional<LargeProject::Document> loadArchive(const QString &path, ArchiveParts &parts)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    parts.file += msSince(clock);
    clock.start();
    QEventLoop loop;
    Synchronizer::KpzDataLoader loader(&loop, &bytes, Synchronizer::FirmwarePartFlags(7), false);
    loader.setArchiveLimit(std::numeric_limits<qint64>::max());
    if (loader.runInThread(0) || loader.failed() || !loader.errorText().isEmpty()) {
        std::fprintf(stderr, "archive load failed: %s\n", qPrintable(loader.errorText()));
        return std::nullopt;
    }
    LargeProject::Document document;
    document.root = loader.root();
    parts.document += msSince(clock);
    clock.start();
    document.index.reset(new Bam::ProjectIndex(document.root, QString()));
    parts.index += msSince(clock);
    return document;
}

struct LiveModel
{
    QSharedPointer<Logic::Entities::FRLEntities> entities;
    std::unique_ptr<Logic::Entities::Project> project;
    ~LiveModel()
    {
        if (project)
            project->unsubscribePresets();
    }
};

void buildLiveModel(const LargeProject::Document &document, LargeProject::NullManager &manager,
                    const Logic::Entities::EntityCreators &creators, LiveModel &model)
{
    model.entities = QSharedPointer<Logic::Entities::FRLEntities>::create(&manager, nullptr, nullptr,
                                                                          document.root->projectId(), creators);
    model.project.reset(new Logic::Entities::Project(nullptr, *document.root));
    model.project->subscribePresets(model.entities);
    model.entities->build(*document.root, *document.index);
    model.project->setUserLocId(document.root->rootLocationId());
    model.project->setHomeLocId(document.root->rootLocationId());
    model.project->buildLocations(*document.root, *document.index);
}

struct ProgramRun
{
    std::optional<double> frameMs;
    // CPU time of the program (all its threads) until that frame: unlike
    // the wall time, hardly moved by what else runs on the machine.
    double cpuMs = -1;
    qint64 peakKb = -1;
};

double processCpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(fields.at(11).toLongLong() + fields.at(12).toLongLong());
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

qint64 peakResidentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The program on the archive: the first frame after the project is active
// and its scene is in place, and its peak resident memory. The opening goes
// on after that frame (labels, the scene's nodes), so the peak is read once
// it has stopped growing: a read at the frame alone came a third too low.
ProgramRun runProgram(const QString &program, const QString &archive)
{
    QTemporaryDir home;
    {
        QSettings settings(home.path() + "/config/pavik.conf", QSettings::IniFormat);
        settings.setValue("ProjectType", "file");
        settings.setValue("ProjectFile", archive);
        settings.setValue(Synchronizer::KpzDataLoader::archiveLimitKey, QString::number(qint64(1) << 40));
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
    environment.insert("XDG_DATA_HOME", home.path() + "/data");
    environment.insert("XDG_CACHE_HOME", home.path() + "/cache");
    environment.insert("PAVIK_LOG_PORT", "0");
    environment.insert("QSG_RENDER_TIMING", "1");
    environment.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop.debug=true");
    environment.insert("QT_QPA_PLATFORM", "xcb");

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, QStringList());
    ProgramRun run;
    bool active = false;
    bool scene = false;
    QByteArray pending;
    while (!run.frameMs && clock.elapsed() < scalingTimeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(20);
        pending += process.readAll();
        int end = 0;
        while (!run.frameMs && (end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (line.contains(scalingActiveLine))
                active = true;
            else if (active && line.contains(scalingSceneLine))
                scene = true;
            else if (scene && line.contains(scalingFrameLine))
                run.frameMs = msSince(clock);
        }
    }
    if (run.frameMs)
        run.cpuMs = processCpuMs(process.processId());
    run.peakKb = peakResidentKb(process.processId());
    if (run.frameMs) {
        QElapsedTimer steady;
        steady.start();
        while (steady.elapsed() < scalingSettleMs && clock.elapsed() < scalingTimeoutMs &&
               process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(250);
            process.readAll();
            const qint64 peak = peakResidentKb(process.processId());
            if (peak > run.peakKb) {
                run.peakKb = peak;
                steady.start();
            }
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    return run;
}

void printStage(int size, const char *stage, double ms)
{
    if (ms < 0)
        std::printf("scaling %d %s failed\n", size, stage);
    else
        std::printf("scaling %d %s %.1f ms %.3f us/enginery\n", size, stage, ms, ms * 1e3 / size);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        QStringList arguments{"-a", "-s", "-screen 0 1280x1024x24", QString::fromLocal8Bit(argv[0])};
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return QProcess::execute(QStringLiteral("xvfb-run"), arguments);
    }
    Quor::Ferlo::setUpProcess(); // as the program starts
    QGuiApplication app(argc, argv);
    int runs = 3;
    int frameRuns = 0;
    QString program = QCoreApplication::applicationDirPath() + "/../../sources/main/pavik";
    QString kept;
    std::vector<int> sizes;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString next = arguments.value(i + 1);
        if (argument == "--runs" && ++i)
            runs = qMax(1, next.toInt());
        else if (argument == "--frame-runs" && ++i)
            frameRuns = qMax(1, next.toInt());
        else if (argument == "--program" && ++i)
            program = next;
        else if (argument == "--keep" && ++i)
            kept = next;
        else if (argument.toInt() > 0)
            sizes.push_back(argument.toInt());
        else {
            std::fprintf(stderr, "usage: bench_scaling [--runs N] [--frame-runs N] [--program PATH] [--keep FOLDER] [size...]\n");
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    if (!frameRuns)
        frameRuns = runs;
    program = QDir::cleanPath(program);
    QTemporaryDir temporary;
    if (!kept.isEmpty() && !QDir().mkpath(kept)) {
        std::fprintf(stderr, "cannot make the folder %s\n", qPrintable(kept));
        return 2;
    }
    const QDir folder(kept.isEmpty() ? temporary.path() : kept);
    const Logic::Entities::EntityCreators creators = LargeProject::creators();
    const Engine::MnemoControlCreators controls = LargeProject::sceneControls();
    LargeProject::NullManager manager;
    std::printf("cores: %d; bench-local kinds: %s; scene control: %s\n", QThread::idealThreadCount(),
                LargeProject::standIns.isEmpty() ? "none" : qPrintable(LargeProject::standIns.join(", ")),
                LargeProject::localLightControl() ? "bench-local" : "built-in");

    for (const int size : sizes) {
        const QString archive = folder.filePath(QStringLiteral("scaling-%1.kpz").arg(size));
        qint64 unpacked = 0;
        {
            const LargeProject::Project generated = LargeProject::generate(size);
            QString error;
            if (!Kpz::writeArchive(archive, archiveEntries(generated, &unpacked), error)) {
                std::printf("scaling %d cannot write the archive: %s\n", size, qPrintable(error));
                continue;
            }
        }
        std::printf("scaling %d archive of %.1f MB, %.1f MB unpacked\n", size, QFileInfo(archive).size() / 1048576.0,
                    unpacked / 1048576.0);

        std::vector<double> loads, lives, scenes;
        ArchiveParts parts;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer clock;
            clock.start();
            const std::optional<LargeProject::Document> document = loadArchive(archive, parts);
            if (!document)
                break;
            loads.push_back(msSince(clock));
            LiveModel model;
            clock.start();
            buildLiveModel(*document, manager, creators, model);
            lives.push_back(msSince(clock));
            clock.start();
            const Engine::MnemoPrivate::Models models =
                Engine::MnemoPrivate::buildModels(*document->root, model.project.get(), controls);
            scenes.push_back(msSince(clock));
            if (models.empty())
                std::printf("scaling %d scene model: no models built\n", size);
        }
        printStage(size, "archive", scalingMedian(loads));
        if (!loads.empty())
            std::printf("scaling %d archive parts (mean): file %.1f ms, unzip + document %.1f ms, index %.1f ms\n", size,
                        parts.file / loads.size(), parts.document / loads.size(), parts.index / loads.size());
        printStage(size, "livemodel", scalingMedian(lives));
        printStage(size, "scene", scalingMedian(scenes));

        if (!QFile::exists(program)) {
            std::printf("scaling %d frame: no program at %s\n", size, qPrintable(program));
            continue;
        }
        std::vector<double> frames, frameCpu;
        qint64 peakKb = -1;
        for (int run = 0; run < frameRuns; ++run) {
            const ProgramRun result = runProgram(program, archive);
            if (result.frameMs)
                frames.push_back(*result.frameMs);
            if (result.cpuMs >= 0)
                frameCpu.push_back(result.cpuMs);
            peakKb = qMax(peakKb, result.peakKb);
        }
        printStage(size, "frame", scalingMedian(frames));
        printStage(size, "frame-cpu", scalingMedian(frameCpu));
        if (peakKb > 0)
            std::printf("scaling %d memory peak %.1f MB unpacked %.1f MB ratio %.2f\n", size, peakKb / 1024.0,
                        unpacked / 1048576.0, peakKb * 1024.0 / double(unpacked));
        std::fflush(stdout);
    }
    return 0;
}
