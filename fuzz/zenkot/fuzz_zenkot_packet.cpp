// Arbitrary bytes as a received packet: reading never crashes, and what a
// packet writes reads back to the same text.
#include "zenkot/packets.h"
#include "zenkot/tolvexpacket.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_WITH_LSAN 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define FUZZ_WITH_LSAN 1
#endif
#ifdef FUZZ_WITH_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace Quor::Ferlo;
using namespace Quor::Ferlo::Zenkot;

namespace {

void discard(QtMsgType, const QMessageLogContext &, const QString &) {}

template<typename Packet>
QByteArray repack(const QJsonObject &object)
{
    Packet packet;
    packet.fill(object);
    QVector<typename Packet::ItemPointer::Type *> list;
    for (const auto &item : packet.items)
        list.append(item.data());
    return Packet::pack(list, false);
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
    static const bool quiet = (qInstallMessageHandler(discard), true);
    Q_UNUSED(quiet);
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QJsonDocument document;
    {
#ifdef FUZZ_WITH_LSAN
        // Qt 5.15's parser leaks what it built when it meets a syntax error.
        __lsan::ScopedDisabler qtParserLeaks;
#endif
        document = QJsonDocument::fromJson(bytes);
    }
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
