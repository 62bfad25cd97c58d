// Arbitrary bytes as a received packet: reading never crashes, and what a
// packet writes reads back to the same text.
#include "zenkot/packets.h"
#include "zenkot/tolvexpacket.h"

#include <QJsonDocument>

#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>


using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

namespace {


// The packed text, which must be what Qt writes of the packet's save().
template<typename Packet>
QByteArray repack(const QJsonObject &object)
{
    Packet packet;
    packet.fill(object);
    QVector<typename Packet::ItemPointer::Type *> list;
    for (const auto &item : packet.items)
        list.append(item.data());
    const QByteArray packed = Packet::pack(list, false);
    if (packed != QJsonDocument(packet.save()).toJson(QJsonDocument::Compact))
        std::abort();
    return packed;
}

template<typename Packet>
void checkStable(const QJsonObject &object)
{
    const QByteArray first = repack<Packet>(object);
    const QByteArray second = repack<Packet>(QJsonDocument::fromJson(first).object());
    if (first != second)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceQtMessages();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QJsonDocument document = FuzzSupport::parseJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    checkStable<SynPacket>(object);
    checkStable<AckPacket>(object);

    // The same object as a Tolvex message about the first item's class.
    SynPacket packet;
    packet.fill(object);
    qint32 classId = 0;
    if (!packet.items.isEmpty() && packet.items.first() && packet.items.first()->address())
        classId = packet.items.first()->address()->classId;
    TolvexPacket tolvex(1, classId);
    tolvex.fill(object);
    QExplicitlySharedDataPointer<SynItem> state(tolvex.toStateItem());
    TolvexPacket::fromItem(*state, QUuid()).save();
    return 0;
}
