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
// each as milliseconds and as microseconds per enginery (the first three as
// the process's CPU time, which a loaded machine moves far less than the
// wall time; the first frame as wall time and also as the program's CPU
// time until then); and the program's peak resident memory (VmHWM) once
// the opening has settled (no new peak for two seconds after that frame)
// against the archive's unpacked size.
//
// The sizes run in rounds, so that each size meets the same load as its
// neighbour: the in-process stages up and back down the sizes (each smaller
// size's runs, three on each side and averaged, bracket the larger one's),
// the program smallest first and largest first in turn. A round's cost per
// enginery of one size against that of the size before it is one pair, and
// the ratio of a stage is the median of its pairs. Rounds repeat until every
// stage's median ratio has moved less than 3 % with each of the last two
// rounds, or the cap of rounds is reached (the first round of the
// in-process stages only warms up and is not counted); each in-process run
// starts on a heap handed back to the system. Sizes given as arguments run
// alone:
//
//   bench_scaling [--runs N] [--max-runs N] [--frame-runs N] [--max-frame-runs N]
//                 [--program PATH] [--keep FOLDER] [size...]
//
// --runs and --frame-runs are the least rounds, --max-runs and
// --max-frame-runs the caps. --keep writes the archives into FOLDER and
// leaves them there, for a profiler run of the program on one of them.
// Without a display it runs itself again under xvfb-run. Lights, their
// dimmers and the scene control are played by bench-local kinds where the
// program has none of its own; the program itself falls back as it does
// for any unknown class.
#include "../common/largedocument.h"
#include "../common/localcontrols.h"
#include "../common/localkinds.h"
#include "../common/pairedruns.h"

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

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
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

// Runs of each smaller size on each side of the largest size's run in a round.
constexpr int scalingBracketRuns = 3;
// A round's change of the median ratio under which it counts as settled.
constexpr double scalingSettledShare = 0.03;

using PairedRuns::median;

// One stage's milliseconds per size, a value per round (or none where the
// round's run failed), and its ratios per enginery of each size against the
// size before it, one per round that has both.
class StageSeries
{
public:
    StageSeries(const char *name, const std::vector<int> &sizes) : m_name(name), m_sizes(sizes) {}

    void add(int size, std::optional<double> ms) { m_ms[size].push_back(ms); }

    // Closes a round: whether every ratio's median moved less than the
    // settled share with it (false while a ratio has fewer than two rounds).
    bool closeRound()
    {
        bool steady = true;
        for (size_t i = 1; i < m_sizes.size(); ++i) {
            const std::vector<double> now = ratios(i);
            if (now.size() < 2) {
                steady = false;
                continue;
            }
            const double before = median(std::vector<double>(now.begin(), now.end() - 1));
            if (std::abs(median(now) - before) > scalingSettledShare * before)
                steady = false;
        }
        m_steadyRounds = steady ? m_steadyRounds + 1 : 0;
        return m_steadyRounds >= 2;
    }

    double medianMs(int size) const
    {
        std::vector<double> values;
        for (const std::optional<double> &ms : m_ms.at(size)) {
            if (ms)
                values.push_back(*ms);
        }
        return median(values);
    }

    // "scaling pair STAGE BIG/SMALL ROUND BIG_US SMALL_US RATIO" for each
    // pair and "scaling ratio STAGE BIG/SMALL R over N rounds, from A to B".
    void printPairs() const
    {
        for (size_t i = 1; i < m_sizes.size(); ++i) {
            const int big = m_sizes[i], small = m_sizes[i - 1];
            const std::vector<std::optional<double>> &bigMs = m_ms.at(big), &smallMs = m_ms.at(small);
            std::vector<double> all;
            for (size_t round = 0; round < bigMs.size() && round < smallMs.size(); ++round) {
                if (!bigMs[round] || !smallMs[round])
                    continue;
                const double bigUs = *bigMs[round] * 1e3 / big, smallUs = *smallMs[round] * 1e3 / small;
                all.push_back(bigUs / smallUs);
                std::printf("scaling pair %s %d/%d %zu %.3f %.3f %.4f\n", m_name, big, small, round + 1, bigUs, smallUs,
                            bigUs / smallUs);
            }
            if (!all.empty())
                std::printf("scaling ratio %s %d/%d %.3f over %zu rounds, from %.3f to %.3f\n", m_name, big, small,
                            median(all), all.size(), *std::min_element(all.begin(), all.end()),
                            *std::max_element(all.begin(), all.end()));
        }
        std::fflush(stdout);
    }

private:
    std::vector<double> ratios(size_t i) const
    {
        const int big = m_sizes[i], small = m_sizes[i - 1];
        const auto bigMs = m_ms.find(big), smallMs = m_ms.find(small);
        std::vector<double> result;
        if (bigMs == m_ms.end() || smallMs == m_ms.end())
            return result;
        for (size_t round = 0; round < bigMs->second.size() && round < smallMs->second.size(); ++round) {
            if (bigMs->second[round] && smallMs->second[round])
                result.push_back((*bigMs->second[round] / big) / (*smallMs->second[round] / small));
        }
        return result;
    }

    const char *m_name;
    std::vector<int> m_sizes;
    std::map<int, std::vector<std::optional<double>>> m_ms;
    int m_steadyRounds = 0;
};

// A round's order of the sizes: smallest first, then largest first.
std::vector<int> roundOrder(std::vector<int> sizes, int round)
{
    if (round % 2)
        std::reverse(sizes.begin(), sizes.end());
    return sizes;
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
// document, the index (CPU milliseconds, summed over the runs).
struct ArchiveParts
{
    double file = 0;
    double document = 0;
    double index = 0;
};

// Archive file to document and index, as a session loads it.
std::optional<LargeProject::Document> loadArchive(const QString &path, ArchiveParts &parts)
{
    double start = PairedRuns::cpuMs();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    parts.file += PairedRuns::cpuMs() - start;
    start = PairedRuns::cpuMs();
    QEventLoop loop;
    Synchronizer::KpzDataLoader loader(&loop, &bytes, Synchronizer::FirmwarePartFlags(7), false);
    loader.setArchiveLimit(std::numeric_limits<qint64>::max());
    loader.skipSections(Synchronizer::SectionFlags(Bam::EntityType::Vertex | Bam::EntityType::Index));
    if (loader.runInThread(0) || loader.failed() || !loader.errorText().isEmpty()) {
        std::fprintf(stderr, "archive load failed: %s\n", qPrintable(loader.errorText()));
        return std::nullopt;
    }
    LargeProject::Document document;
    document.root = loader.root();
    parts.document += PairedRuns::cpuMs() - start;
    start = PairedRuns::cpuMs();
    document.index.reset(new Bam::ProjectIndex(document.root, QString()));
    parts.index += PairedRuns::cpuMs() - start;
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
    int maxRuns = 0;
    int frameRuns = 0;
    int maxFrameRuns = 0;
    QString program = QCoreApplication::applicationDirPath() + "/../../sources/main/pavik";
    QString kept;
    std::vector<int> sizes;
    const QStringList arguments = app.arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString next = arguments.value(i + 1);
        if (argument == "--runs" && ++i)
            runs = qMax(1, next.toInt());
        else if (argument == "--max-runs" && ++i)
            maxRuns = qMax(1, next.toInt());
        else if (argument == "--frame-runs" && ++i)
            frameRuns = qMax(1, next.toInt());
        else if (argument == "--max-frame-runs" && ++i)
            maxFrameRuns = qMax(1, next.toInt());
        else if (argument == "--program" && ++i)
            program = next;
        else if (argument == "--keep" && ++i)
            kept = next;
        else if (argument.toInt() > 0)
            sizes.push_back(argument.toInt());
        else {
            std::fprintf(stderr, "usage: bench_scaling [--runs N] [--max-runs N] [--frame-runs N] [--max-frame-runs N] "
                                 "[--program PATH] [--keep FOLDER] [size...]\n");
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {1000, 10000, 100000};
    if (!frameRuns)
        frameRuns = runs;
    maxRuns = qMax(maxRuns, runs);
    maxFrameRuns = qMax(maxFrameRuns, frameRuns);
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

    // Every archive first, so that the rounds can take the sizes in turn.
    std::map<int, QString> archives;
    std::map<int, qint64> unpackedBytes;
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
        archives[size] = archive;
        unpackedBytes[size] = unpacked;
    }
    std::fflush(stdout);
    std::vector<int> written;
    for (const int size : sizes) {
        if (archives.count(size))
            written.push_back(size);
    }

    StageSeries loads("archive", written), lives("livemodel", written), scenes("scene", written);
    std::map<int, ArchiveParts> parts;
    std::map<int, double> faults; // minor page faults, summed over the counted runs
    std::map<int, int> counted;
    // One run of the three stages on a heap handed back to the system first,
    // so that every run faults in the pages it uses, as the program's one
    // opening does: a heap kept from a larger size's run would spare the
    // smaller size's pages and not the larger's.
    const auto runStages = [&](int size, ArchiveParts &part) {
        struct Costs
        {
            double load = 0, live = 0, scene = 0;
            long faults = 0;
        };
        malloc_trim(0);
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        double start = PairedRuns::cpuMs();
        const std::optional<LargeProject::Document> document = loadArchive(archives[size], part);
        if (!document)
            return std::optional<Costs>();
        Costs costs;
        costs.load = PairedRuns::cpuMs() - start;
        LiveModel model;
        start = PairedRuns::cpuMs();
        buildLiveModel(*document, manager, creators, model);
        costs.live = PairedRuns::cpuMs() - start;
        start = PairedRuns::cpuMs();
        const Engine::MnemoPrivate::Models models =
            Engine::MnemoPrivate::buildModels(*document->root, model.project.get(), controls);
        costs.scene = PairedRuns::cpuMs() - start;
        if (models.empty())
            std::printf("scaling %d scene model: no models built\n", size);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        costs.faults = after.ru_minflt - before.ru_minflt;
        return std::optional<Costs>(costs);
    };
    int rounds = 0;
    // A round runs the sizes up and back down, each smaller size three times
    // on each side of the largest one's run: the smaller sizes' runs bracket
    // the larger ones', so a load that grows or fades over the round moves
    // both sides alike, and their mean is steadier than one short run.
    // Round 0 warms up and is not counted.
    std::vector<int> order;
    for (const int size : written)
        order.insert(order.end(), size == written.back() ? 1 : scalingBracketRuns, size);
    for (auto size = written.rbegin() + std::min<size_t>(1, written.size()); size != written.rend(); ++size)
        order.insert(order.end(), scalingBracketRuns, *size);
    for (int round = 0; round <= maxRuns; ++round) {
        std::map<int, std::vector<double>> load, live, scene;
        std::set<int> failed;
        for (const int size : order) {
            ArchiveParts unused;
            const auto costs = runStages(size, round ? parts[size] : unused);
            if (!costs) {
                failed.insert(size);
                continue;
            }
            load[size].push_back(costs->load);
            live[size].push_back(costs->live);
            scene[size].push_back(costs->scene);
            if (round) {
                faults[size] += double(costs->faults);
                ++counted[size];
            }
        }
        if (!round)
            continue;
        rounds = round;
        const auto mean = [&failed](int size, const std::vector<double> &values) {
            if (failed.count(size) || values.empty())
                return std::optional<double>();
            double sum = 0;
            for (const double value : values)
                sum += value;
            return std::optional<double>(sum / double(values.size()));
        };
        for (const int size : written) {
            loads.add(size, mean(size, load[size]));
            lives.add(size, mean(size, live[size]));
            scenes.add(size, mean(size, scene[size]));
        }
        // Each series closes its round, settled or not.
        const bool loadsSettled = loads.closeRound();
        const bool livesSettled = lives.closeRound();
        const bool scenesSettled = scenes.closeRound();
        if (round >= runs && loadsSettled && livesSettled && scenesSettled)
            break;
    }
    std::printf("scaling rounds: %d in process\n", rounds);
    for (const int size : written) {
        printStage(size, "archive", loads.medianMs(size));
        const ArchiveParts &part = parts[size];
        const double runsOfSize = std::max(1, counted[size]);
        std::printf("scaling %d archive parts (mean): file %.1f ms, unzip + document %.1f ms, index %.1f ms; "
                    "%.1f minor page faults per enginery over the three stages\n",
                    size, part.file / runsOfSize, part.document / runsOfSize, part.index / runsOfSize,
                    faults[size] / runsOfSize / size);
        printStage(size, "livemodel", lives.medianMs(size));
        printStage(size, "scene", scenes.medianMs(size));
    }
    loads.printPairs();
    lives.printPairs();
    scenes.printPairs();

    if (!QFile::exists(program)) {
        std::printf("scaling frame: no program at %s\n", qPrintable(program));
        return 0;
    }
    StageSeries frames("frame", written), frameCpu("frame-cpu", written);
    std::map<int, std::vector<double>> peaks;
    int frameRounds = 0;
    for (int round = 0; round < maxFrameRuns; ++round) {
        for (const int size : roundOrder(written, round)) {
            const ProgramRun result = runProgram(program, archives[size]);
            frames.add(size, result.frameMs);
            frameCpu.add(size, result.cpuMs >= 0 ? std::optional<double>(result.cpuMs) : std::nullopt);
            if (result.peakKb > 0)
                peaks[size].push_back(double(result.peakKb));
        }
        frameRounds = round + 1;
        frameCpu.closeRound();
        if (frames.closeRound() && frameRounds >= frameRuns)
            break;
    }
    std::printf("scaling rounds: %d of the program\n", frameRounds);
    for (const int size : written) {
        printStage(size, "frame", frames.medianMs(size));
        printStage(size, "frame-cpu", frameCpu.medianMs(size));
        const std::vector<double> &sizePeaks = peaks[size];
        if (!sizePeaks.empty()) {
            const double peakKb = median(sizePeaks);
            const double unpacked = double(unpackedBytes[size]);
            std::printf("scaling %d memory peak %.1f MB unpacked %.1f MB ratio %.2f (median of %zu runs, from %.1f to "
                        "%.1f MB)\n",
                        size, peakKb / 1024.0, unpacked / 1048576.0, peakKb * 1024.0 / unpacked, sizePeaks.size(),
                        *std::min_element(sizePeaks.begin(), sizePeaks.end()) / 1024.0,
                        *std::max_element(sizePeaks.begin(), sizePeaks.end()) / 1024.0);
        }
    }
    frames.printPairs();
    frameCpu.printPairs();
    return 0;
}
