// Building the client-side live model of the large generated project of the
// document benchmark (10,000 dimming lights on KNX dimmers, 1,000 locations
// with a lighting subginery each): every factory pass and the project's
// locations, measured next to reading the same project into its document
// and index in the same run. Target: the model build takes at most twice
// the document read. Classes without a creator of their own yet are played
// by bench-local kinds that register units as real ones do; the note at the
// end says which ran.
//
//   bench_livemodel [benchmark options]
#include "../common/largeproject.h"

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

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Logic::Entities;

namespace {

// Takes what the model sends and drops it.
class NullManager : public Synchronizer::IKiroManager
{
public:
    void handshake(int) override {}
    void upload(const QByteArray &, const QString &) override {}
    void sendVariables(const QVector<Synchronizer::Variable> &, bool, bool) override {}
    void send(const QVector<Zenkot::SynItem *> &items) override { qDeleteAll(items); }
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override { qDeleteAll(acks); }
};

// A dimming light as the model holds one: three units registered from birth.
class LocalLight : public EngineryObjTemplate<Bam::DimmingLightAttributes, unsigned int>
{
public:
    LocalLight(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *session)
        : EngineryObjTemplate(record, providers, session)
    {
        setUp(on, Zenkot::ClassId::DimmingLight_On);
        setUp(level, Zenkot::ClassId::DimmingLight_BrightnessLevel);
        setUp(power, Zenkot::ClassId::DimmingLight_Power);
        QMutexLocker lock(variableMutex());
        subscribe();
    }
    ~LocalLight() override { dropUsers(); }

    int subscribe() override
    {
        const int count = EngineryObjTemplate::subscribe();
        if (count == 1) {
            registerFUnit(&on);
            registerFUnit(&level);
            registerFUnit(&power);
        }
        return count;
    }
    int unsubscribe() override
    {
        const int count = EngineryObjTemplate::unsubscribe();
        if (count == 0) {
            unregisterFUnit(&on);
            unregisterFUnit(&level);
            unregisterFUnit(&power);
        }
        return count;
    }

    Zenkot::FRLFUnit<bool, 1> on;
    Zenkot::FRLFUnit<unsigned char, 1> level;
    Zenkot::FRLFUnit<unsigned int, 1> power;

private:
    template<typename Unit>
    void setUp(Unit &unit, int classId)
    {
        unit.setClassId(classId);
        unit.setParent(this);
        insertValidity(classId);
    }
};

class LocalLighting : public SubgineryObjTemplate<Bam::Attributes>
{
public:
    using SubgineryObjTemplate::SubgineryObjTemplate;
    int classId() const override { return Zenkot::ClassId::Lighting; }
};

class LocalDimmer : public ProviderObjTemplate<Bam::Attributes>
{
public:
    using ProviderObjTemplate::ProviderObjTemplate;
    int classId() const override { return Zenkot::ClassId::KnxDimmer; }
};

class LocalKnx : public ManagerObjTemplate<Bam::Attributes>
{
public:
    using ManagerObjTemplate::ManagerObjTemplate;
    int classId() const override { return Zenkot::ClassId::Knx; }
};

class LocalTolvex : public ServerObjTemplate<Bam::Attributes>
{
public:
    using ServerObjTemplate::ServerObjTemplate;
    int classId() const override { return Zenkot::ClassId::Tolvex; }
};

QStringList standIns;

// The built-in classes where they exist, bench-local ones elsewhere.
EntityCreators creators()
{
    EntityCreators table = EntityCreators::global();
    const auto standIn = [](auto &map, const QString &name, auto creator) {
        if (!map.contains(name)) {
            map.insert(name, creator);
            if (!standIns.contains(name))
                standIns << name;
        }
    };
    standIn(table.engineries, "DimmingLightObject", EntityCreators::enginery<LocalLight>());
    standIn(table.subgineries, "LightingObject", EntityCreators::subginery<LocalLighting>());
    standIn(table.providers, "KnxDmRlObject", EntityCreators::provider<LocalDimmer>());
    standIn(table.managers, "KnxObject", EntityCreators::manager<LocalKnx>());
    standIn(table.servers, "TolvexObject", EntityCreators::server<LocalTolvex>());
    return table;
}

struct Document
{
    QSharedDataPointer<Bam::Root> root;
    std::unique_ptr<Bam::ProjectIndex> index;
};

Document readDocument()
{
    const LargeProject::Project &p = LargeProject::project();
    Document document;
    document.root = QSharedDataPointer<Bam::Root>(new Bam::Root);
    document.root->loadHeader(p.header);
    for (const auto &section : p.sections)
        document.root->loadSection(section.second, section.first);
    QByteArray vertices = p.vertices, indices = p.indices;
    document.root->setBinarySection(vertices, Bam::EntityType::Vertex);
    document.root->setBinarySection(indices, Bam::EntityType::Index);
    document.index.reset(new Bam::ProjectIndex(document.root, QString()));
    return document;
}

double documentMs = 0;
double modelMs = 0;

void documentRead(benchmark::State &state)
{
    for (auto _ : state) {
        const Document document = readDocument();
        benchmark::DoNotOptimize(document.index->engineryIndex(LargeProject::engineryCount));
    }
}

void liveModel(benchmark::State &state)
{
    const Document document = readDocument();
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
    state.counters["engineries"] = LargeProject::engineryCount;
    state.counters["locations"] = LargeProject::locationCount;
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
