// Reading and packing a packet of 10,000 mixed items, side by side with a
// plain QJsonDocument parse and serialisation of the same text: the gap is
// what the items themselves cost. The two run in alternation, pair by pair
// (../common/pairedruns.h).
//
//   bench_zenkot_packet [--pairs N]
//
// Every item time stamp is read as local time: run it with TZ unset and with
// a zone in TZ (scripts/bench.sh does both); the ratio must hold in both.
#include "../common/pairedruns.h"
#include "app/processsetup.h"
#include "zenkot/itemfactories.h"
#include "zenkot/packets.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <cstdio>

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

// Read and packed again; the packed text must come out the same size.
bool readAndPack(const QByteArray &text)
{
    SynPacket packet;
    packet.fill(QJsonDocument::fromJson(text).object());
    QVector<SynItem *> list;
    list.reserve(packet.items.size());
    for (const auto &item : packet.items)
        list.append(item.data());
    QByteArray out = SynPacket::pack(list, false);
    benchmark::DoNotOptimize(out);
    return out.size() == text.size();
}

void parseAndWrite(const QByteArray &text)
{
    QByteArray out = QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
    benchmark::DoNotOptimize(out);
}

} // namespace

// Started as the program starts (the local zone read once, freed heap kept).
int main(int argc, char **argv)
{
    Quor::Ferlo::setUpProcess();
    const QByteArray &text = packetText(); // generated before any measurement
    if (!readAndPack(text)) {
        std::fprintf(stderr, "packed text differs in size\n");
        return 1;
    }
    const int pairs = PairedRuns::pairsArgument(argc, argv, 15);
    PairedRuns::print("packet", PairedRuns::measure([&text] { readAndPack(text); }, [&text] { parseAndWrite(text); }, pairs));
    return 0;
}
