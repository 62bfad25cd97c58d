// Building the client-side live model of the large generated project of the
// document benchmark (10,000 dimming lights on KNX dimmers, 1,000 locations
// with a lighting subginery each): every factory pass and the project's
// locations, measured next to reading the same project into its document
// and index, the two in alternation, pair by pair (../common/pairedruns.h).
// Target: the model build takes at most twice the document read. Classes without a creator of their own yet are played
// by bench-local kinds that register units as real ones do; the note at the
// end says which ran.
//
//   bench_livemodel [--size N] [--pairs N]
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
#include "../common/pairedruns.h"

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

int projectSize = LargeProject::engineryCount;

const LargeProject::Project &sizedProject()
{
    static const LargeProject::Project generated = LargeProject::generate(projectSize);
    return projectSize == LargeProject::engineryCount ? LargeProject::project() : generated;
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

} // namespace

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
    const LargeProject::Project &generated = sizedProject();
    const Document document = readDocument(generated);
    const EntityCreators table = creators();
    NullManager manager;
    const auto pairs = PairedRuns::measure(
        [&] {
            LiveModel model(document, table, manager);
            benchmark::DoNotOptimize(model.project->locations().size());
            model.project->unsubscribePresets();
        },
        [&] {
            const Document read = readDocument(generated);
            benchmark::DoNotOptimize(read.index->engineryIndex(projectSize));
        },
        PairedRuns::pairsArgument(argc, argv, 15));
    PairedRuns::print("livemodel", pairs);
    std::printf("bench-local kinds: %s\n",
                standIns.isEmpty() ? "none" : qPrintable(standIns.join(QStringLiteral(", "))));
    return 0;
}
