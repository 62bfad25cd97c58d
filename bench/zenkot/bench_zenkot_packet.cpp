// Reading and packing a packet of 10,000 mixed items, side by side with a
// plain QJsonDocument parse and serialisation of the same text: the gap is
// what the items themselves cost. Both report items per second.
//
// Every item time stamp is read as local time: run it with TZ unset and with
// a zone in TZ (scripts/bench.sh does both); the ratio must hold in both.
#include "app/processsetup.h"
#include "zenkot/itemfactories.h"
#include "zenkot/packets.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

namespace {

constexpr int itemCount = 10000;

// Set and state items of a few payload families, as a busy site reports them.
const QByteArray &packetText()
{
    static const QByteArray text = [] {
        QVector<SynItem *> items;
        items.reserve(itemCount);
        for (int i = 0; i < itemCount; ++i) {
            switch (i % 4) {
            case 0: items.append(makeStateItem<bool>(i % 3 == 0, new Address(i, 1010201))); break;
            case 1: items.append(makeStateItem<quint8>(quint8(i), new Address(i, 1010202))); break;
            case 2: items.append(makeSetItem<quint16>(quint16(2700 + i), new Address(i, 1010805))); break;
            default: items.append(makeStateItem<QString>(QStringLiteral("title %1").arg(i), new Address(i, 1120101)));
            }
        }
        return SynPacket::pack(items, false);
    }();
    return text;
}

void BM_ZenkotPacketReadAndPack(benchmark::State &state)
{
    const QByteArray &text = packetText();
    for (auto _ : state) {
        SynPacket packet;
        packet.fill(QJsonDocument::fromJson(text).object());
        QVector<SynItem *> list;
        list.reserve(packet.items.size());
        for (const auto &item : packet.items)
            list.append(item.data());
        QByteArray out = SynPacket::pack(list, false);
        benchmark::DoNotOptimize(out);
        if (out.size() != text.size())
            state.SkipWithError("packed text differs in size");
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
    state.SetBytesProcessed(state.iterations() * text.size());
}

void BM_QJsonDocumentParseAndWrite(benchmark::State &state)
{
    const QByteArray &text = packetText();
    for (auto _ : state) {
        QByteArray out = QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * itemCount);
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_ZenkotPacketReadAndPack)->Name("packet/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QJsonDocumentParseAndWrite)->Name("packet/baseline")->Unit(benchmark::kMillisecond);

// Started as the program starts (the local zone read once, freed heap kept).
int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess();
    packetText(); // generated before any measurement
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
