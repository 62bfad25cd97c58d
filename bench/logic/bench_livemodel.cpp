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

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void liveModel(benchmark::State &state)
{
    const Document document = readDocument(sizedProject());
    const EntityCreators table = creators();
    NullManager manager;
    for (auto _ : state) {
        const auto entities = QSharedPointer<FRLEntities>::create(&manager, nullptr, nullptr,
                                                                  document.root->projectId(), table);
        Project project(nullptr, *document.root);
        project.subscribePresets(entities);
        entities->build(*document.root, *document.index);
        project.setUserLocId(document.root->rootLocationId());
        project.setHomeLocId(document.root->rootLocationId());
        project.buildLocations(*document.root, *document.index);
        benchmark::DoNotOptimize(project.locations().size());
        state.PauseTiming();
        project.unsubscribePresets();
        state.ResumeTiming();
    }
    state.counters["engineries"] = projectSize;
    state.counters["locations"] = double(document.root->locations.size());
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
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--size") != 0)
            continue;
        projectSize = qMax(1, std::atoi(argv[i + 1]));
        for (int j = i; j + 2 <= argc; ++j)
            argv[j] = argv[j + 2];
        argc -= 2;
        break;
    }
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
