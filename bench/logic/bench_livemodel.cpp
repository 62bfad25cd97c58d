// Building the client-side live model of the large generated project of the
// document benchmark (10,000 dimming lights on KNX dimmers, 1,000 locations
// with a lighting subginery each): every factory pass and the project's
// locations, measured next to reading the same project into its document
// and index in the same run. Target: the model build takes at most twice
// the document read. Classes without a creator of their own yet are played
// by bench-local kinds that register units as real ones do; the note at the
// end says which ran.
//
//   bench_livemodel [--size N] [benchmark options]
//
// --size builds the generated project of N engineries instead (same shape
// as the scaling benchmark's), for a profiler run at one size.
//
//   bench_livemodel --stage RUNS [--cold] [--size N]
//
// --stage times the model build alone, run after run, as the scaling
// benchmark's live-model stage does, and prints per run the minor page
// faults the build took and the heap it kept. --cold hands the heap's free
// pages back to the system before each build, so that every page the model
// uses is faulted in anew.
#include "../common/largedocument.h"
#include "../common/localkinds.h"

#include "bam/attributes/engineryattributes.h"
#include "bam/projectindex.h"
#include "logic/entities/entitycreators.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/classid.h"
#include "zenkot/units/frlinstances.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;

using LargeProject::creators;
using LargeProject::NullManager;
using LargeProject::standIns;

namespace {

using LargeProject::Document;
using LargeProject::readDocument;

double documentMs = 0;
double modelMs = 0;
int projectSize = LargeProject::engineryCount;

const LargeProject::Project &sizedProject()
{
    static const LargeProject::Project generated = LargeProject::generate(projectSize);
    return projectSize == LargeProject::engineryCount ? LargeProject::project() : generated;
}

void documentRead(benchmark::State &state)
{
    for (auto _ : state) {
        const Document document = readDocument(sizedProject());
        benchmark::DoNotOptimize(document.index->engineryIndex(projectSize));
    }
}

// The model and the project's locations as a session builds them.
struct LiveModel
{
    QSharedPointer<FRLEntities> entities;
    std::unique_ptr<Project> project;

    LiveModel(const Document &document, const EntityCreators &table, NullManager &manager)
        : entities(QSharedPointer<FRLEntities>::create(&manager, nullptr, nullptr, document.root->projectId(), table))
        , project(new Project(nullptr, *document.root))
    {
        project->subscribePresets(entities);
        entities->build(*document.root, *document.index);
        project->setUserLocId(document.root->rootLocationId());
        project->setHomeLocId(document.root->rootLocationId());
        project->buildLocations(*document.root, *document.index);
    }
};

void liveModel(benchmark::State &state)
{
    const Document document = readDocument(sizedProject());
    const EntityCreators table = creators();
    NullManager manager;
    for (auto _ : state) {
        LiveModel model(document, table, manager);
        benchmark::DoNotOptimize(model.project->locations().size());
        state.PauseTiming();
        model.project->unsubscribePresets();
        state.ResumeTiming();
    }
    state.counters["engineries"] = projectSize;
    state.counters["locations"] = double(document.root->locations.size());
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Bytes the heap has handed out and not taken back; -1 where unknown.
qint64 heapInUse()
{
#ifdef __GLIBC__
    return qint64(mallinfo2().uordblks);
#else
    return -1;
#endif
}

// The build alone, run after run, as the scaling benchmark times it.
int stage(int runs, bool cold)
{
    const Document document = readDocument(sizedProject());
    const EntityCreators table = creators();
    NullManager manager;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
#ifdef __GLIBC__
        if (cold)
            malloc_trim(0);
#endif
        const long faults = minorFaults();
        const qint64 heap = heapInUse();
        QElapsedTimer clock;
        clock.start();
        LiveModel model(document, table, manager);
        const double ms = clock.nsecsElapsed() / 1e6;
        times.push_back(ms);
        std::printf("stage %d run %d: %.1f ms, %.3f us/enginery, %.2f minor faults and %.0f heap bytes per enginery\n",
                    projectSize, run, ms, ms * 1e3 / projectSize, double(minorFaults() - faults) / projectSize,
                    double(heapInUse() - heap) / projectSize);
        model.project->unsubscribePresets();
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("stage %d median %.1f ms, %.3f us/enginery\n", projectSize, median, median * 1e3 / projectSize);
    return 0;
}

// Keeps each benchmark's mean time per iteration for the closing note.
class NoteReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const double ms = run.GetAdjustedRealTime() * 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.benchmark_name().rfind("documentRead", 0) == 0)
                documentMs = ms;
            else if (run.benchmark_name().rfind("liveModel", 0) == 0)
                modelMs = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(documentRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(liveModel)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int stageRuns = 0;
    bool cold = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") != 0)
            continue;
        cold = true;
        for (int j = i; j + 1 <= argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
        break;
    }
    for (int i = 1; i + 1 < argc;) {
        if (std::strcmp(argv[i], "--size") == 0)
            projectSize = qMax(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--stage") == 0)
            stageRuns = qMax(1, std::atoi(argv[i + 1]));
        else {
            ++i;
            continue;
        }
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
    }
    if (stageRuns)
        return stage(stageRuns, cold);
    benchmark::Initialize(&argc, argv);
    NoteReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    creators();
    std::printf("\nlive model build %.1f ms, document read %.1f ms: ratio %.2f (target <= 2.00)\n", modelMs,
                documentMs, documentMs > 0 ? modelMs / documentMs : 0.0);
    std::printf("bench-local kinds: %s\n",
                standIns.isEmpty() ? "none" : qPrintable(standIns.join(QStringLiteral(", "))));
    return 0;
}
