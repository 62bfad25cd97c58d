// Reading a large generated project (10,000 engineries in 1,000 locations,
// each location with a model carrying inline geometry) into the document
// and building its index, next to a plain QJsonDocument parse of the same
// section bytes. The ratio of the two is the cost of the records and the
// index over parsing alone.
//
// Both measure repeated reads after one untimed warm-up read: the first read
// of a process also faults in every page of the heap it grows to (for this
// project some 30,000 pages, which costs more than the read itself in a
// virtual machine), and Google Benchmark would otherwise report that one
// cold read whenever it alone lasts the minimum time.
//
//   bench_document_load [benchmark options]
#include "../common/largeproject.h"
#include "app/processsetup.h"
#include "bam/projectindex.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Bam;

namespace {

using LargeProject::engineryCount;
using LargeProject::Project;
using LargeProject::project;

void documentAndIndex(benchmark::State &state)
{
    const Project &p = project();
    const auto load = [&p] {
        QSharedDataPointer<Root> root(new Root);
        root->loadHeader(p.header);
        for (const auto &section : p.sections)
            root->loadSection(section.second, section.first);
        QByteArray vertices = p.vertices, indices = p.indices;
        root->setBinarySection(vertices, EntityType::Vertex);
        root->setBinarySection(indices, EntityType::Index);
        const ProjectIndex index(root, QString());
        benchmark::DoNotOptimize(index.engineryIndex(engineryCount));
    };
    load(); // warm-up: see the top of the file
    for (auto _ : state)
        load();
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

void plainParse(benchmark::State &state)
{
    const Project &p = project();
    const auto parse = [&p] {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(p.header));
        for (const auto &section : p.sections)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(section.second));
    };
    parse(); // warm-up
    for (auto _ : state)
        parse();
    state.SetBytesProcessed(state.iterations() * p.bytes);
}

} // namespace

BENCHMARK(plainParse)->Name("document/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(documentAndIndex)->Name("document/ours")->Unit(benchmark::kMillisecond);
// Started as the program starts (the local zone read once, freed heap kept).
int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess();
    project(); // generated before any measurement
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
