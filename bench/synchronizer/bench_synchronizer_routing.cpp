// Routes 1,000,000 received items (and as many variables) through a variable
// manager to 10,000 registered readers, under the manager's mutex per
// delivery as the session takes it, and reports items per second. A third
// case routes items of which every tenth has no reader yet, so parking and
// the 500 ms flush take part.
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <benchmark/benchmark.h>

using namespace Quor::Ferlo::Synchronizer;
namespace Zenkot = Quor::Ferlo::Zenkot;

namespace {

constexpr int readerCount = 10000;
constexpr int routedCount = 1000000;
constexpr int classId = 1010201; // DimmingLight_On

struct CountingReader : Zenkot::JIItemReader, IVariableProcessor
{
    void readSynItem(const Zenkot::SynItem &) override { ++items; }
    void readAckItem(const Zenkot::AckItem &) override { ++acks; }
    void process(const Variable &, bool) override { ++variables; }
    qint64 items = 0;
    qint64 acks = 0;
    qint64 variables = 0;
};

// One item per entity, reused: what is measured is the routing, not the
// building of items.
using ItemList = QVector<QExplicitlySharedDataPointer<Zenkot::SynItem>>;

const ItemList &items()
{
    static const ItemList list = [] {
        ItemList built;
        built.reserve(readerCount);
        for (int i = 0; i < readerCount; ++i) {
            QExplicitlySharedDataPointer<Zenkot::SynItem> item(new Zenkot::SynItem(nullptr, 0));
            item->setAddress(new Zenkot::Address(i, classId));
            item->action = Zenkot::Action::state;
            built.append(item);
        }
        return built;
    }();
    return list;
}

void BM_RouteItems(benchmark::State &state)
{
    VariableManager manager;
    QVector<CountingReader> readers(readerCount);
    for (int i = 0; i < readerCount; ++i)
        manager.insertReader(qMakePair(i, classId), &readers[i]);
    const ItemList &list = items();
    for (auto _ : state) {
        for (int n = 0; n < routedCount; ++n) {
            QMutexLocker lock(manager.mutex());
            manager.receiveSynItem(*list.at(n % readerCount));
        }
    }
    qint64 delivered = 0;
    for (const CountingReader &reader : readers)
        delivered += reader.items;
    if (delivered != qint64(state.iterations()) * routedCount)
        state.SkipWithError("items lost");
    state.SetItemsProcessed(delivered);
}
BENCHMARK(BM_RouteItems)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RouteVariables(benchmark::State &state)
{
    VariableManager manager;
    CountingReader processor;
    for (int i = 0; i < readerCount; ++i)
        manager.insertProcessor(VariableManager::makeKey(i, 1), &processor);
    QVector<Variable> variables;
    variables.reserve(readerCount);
    for (int i = 0; i < readerCount; ++i) {
        Value value;
        value.setInt(i);
        variables.append(Variable(VariableManager::makeKey(i, 1), value));
    }
    for (auto _ : state) {
        for (int n = 0; n < routedCount; ++n) {
            QMutexLocker lock(manager.mutex());
            manager.receiveVariable(variables.at(n % readerCount));
        }
    }
    state.SetItemsProcessed(processor.variables);
}
BENCHMARK(BM_RouteVariables)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every tenth entity registers late: its items park (replacing each other)
// until the flush after registration delivers the last one.
void BM_RouteItemsWithParking(benchmark::State &state)
{
    VariableManager manager;
    QVector<CountingReader> readers(readerCount);
    const ItemList &list = items();
    for (auto _ : state) {
        manager.clear();
        for (int i = 0; i < readerCount; ++i) {
            if (i % 10 != 0)
                manager.insertReader(qMakePair(i, classId), &readers[i]);
        }
        for (int n = 0; n < routedCount; ++n) {
            QMutexLocker lock(manager.mutex());
            manager.receiveSynItem(*list.at(n % readerCount));
        }
        for (int i = 0; i < readerCount; i += 10)
            manager.insertReader(qMakePair(i, classId), &readers[i]);
        manager.processExtraMaps();
    }
    state.SetItemsProcessed(qint64(state.iterations()) * routedCount);
}
BENCHMARK(BM_RouteItemsWithParking)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The manager's flush timer needs an application object on the thread.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
