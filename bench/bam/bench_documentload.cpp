// Reading a large generated project (10,000 engineries in 1,000 locations,
// each location with a model carrying inline geometry) into the document
// and building its index, next to a plain QJsonDocument parse of the same
// section bytes. The ratio of the two is the cost of the records and the
// index over parsing alone. The two run in alternation, pair by pair
// (../common/pairedruns.h), after one untimed read of each: the first read
// of a process also faults in every page of the heap it grows to (for this
// project some 30,000 pages, which costs more than the read itself in a
// virtual machine).
//
//   bench_document_load [--pairs N]
#include "../common/largeproject.h"
#include "../common/pairedruns.h"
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

void documentAndIndex(const Project &p)
{
    QSharedDataPointer<Root> root(new Root);
    root->loadHeader(p.header);
    for (const auto &section : p.sections)
        root->loadSection(section.second, section.first);
    QByteArray vertices = p.vertices, indices = p.indices;
    root->setBinarySection(vertices, EntityType::Vertex);
    root->setBinarySection(indices, EntityType::Index);
    const ProjectIndex index(root, QString());
    benchmark::DoNotOptimize(index.engineryIndex(engineryCount));
}

void plainParse(const Project &p)
{
    benchmark::DoNotOptimize(QJsonDocument::fromJson(p.header));
    for (const auto &section : p.sections)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(section.second));
}

} // namespace

// Started as the program starts (the local zone read once, freed heap kept).
int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess();
    const LargeProject::Project &p = project(); // generated before any measurement
    const int pairs = PairedRuns::pairsArgument(argc, argv, 15);
    PairedRuns::print("document", PairedRuns::measure([&p] { documentAndIndex(p); }, [&p] { plainParse(p); }, pairs));
    return 0;
}
