// Feeds arbitrary broker messages to the gateway service's receive path, as
// a broker (or anyone who can publish on it) could: the bytes up to the first
// newline are the topic, the rest is the payload, so the input starts where
// the topic split does. Whatever packet comes out is read back as the session
// would, its item or variables included.
//
// The path is stateless but for the once-only mark of a passed archive
// hash, so each message also goes through without a project (nothing may
// come out) and a second time (the same packet, or nothing for a hash that
// was signalled already).
#include "fuzzsupport.h"

#include "synchronizer/lkiroframe.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "synchronizer/zlxreceivepath.h"
#include "zenkot/packets.h"

#include <QBuffer>

#include <cstdint>
#include <ios>

using namespace Quor::Ferlo::Synchronizer;
namespace Zenkot = Quor::Ferlo::Zenkot;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

ZlxRelayState relayState(bool hasProject)
{
    ZlxRelayState state;
    state.broker = true;
    state.hasProject = hasProject;
    state.projectId = 77;
    state.session = QUuid(QStringLiteral("{6f1c2e7a-0d4b-4c55-9a39-2b1f0c4e8d11}"));
    state.archiveCrc = 0x1234;
    state.entityTypeName = [](int id) { return id == 12 ? QStringLiteral("DimmingLight") : QString(); };
    return state;
}

QByteArray receive(const ZlxRelayState &state, bool &hashSignalled, const QString &topic, const QByteArray &payload)
{
    QByteArray packet;
    QBuffer out(&packet);
    out.open(QIODevice::WriteOnly);
    PacketIO writer;
    writer.setDevice(&out);
    FuzzSupport::QtLeaksNotCounted parsing; // the payloads are JSON
    ZlxReceivePath::recvMessage(writer, state, hashSignalled, topic, payload);
    return packet;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::Input input(data, size);
    const QString topic = QString::fromUtf8(input.until(QByteArrayLiteral("\n")));
    const QByteArray payload = input.rest();

    bool hashSignalled = false;
    require(receive(relayState(false), hashSignalled, topic, payload).isEmpty() && !hashSignalled);
    const ZlxRelayState state = relayState(true);
    QByteArray packet = receive(state, hashSignalled, topic, payload);
    const QByteArray again = receive(state, hashSignalled, topic, payload);

    QBuffer in(&packet);
    in.open(QIODevice::ReadOnly);
    PacketIO reader;
    reader.setDevice(&in);
    int frames = 0;
    try {
        while (in.bytesAvailable() > 0) {
            const LKiroFrame frame = LKiroFrame::read(reader);
            require(frame.status == LKiroFrame::Complete);
            ++frames;
            switch (frame.header.type) {
            case LKiroPacketType::KPZ_HASH_IND:
                require(again.isEmpty()); // once only
                break;
            case LKiroPacketType::ZENKOT_ITEM: {
                Zenkot::SynItem item;
                item.fill(FuzzSupport::parseJson(frame.data).object());
                (void)item.save();
                require(again == packet);
                break;
            }
            case LKiroPacketType::STATE_IND:
                require(frame.variables.size() == 1);
                for (const Variable &variable : frame.variables)
                    (void)variable.toJson(true, true);
                require(again == packet);
                break;
            default:
                require(again == packet);
                break;
            }
        }
    } catch (const std::ios_base::failure &) {
        // What the service writes must read back whole.
        __builtin_trap();
    }
    // At most one packet per message.
    require(frames <= 1 && (frames == 1 || again.isEmpty()));
    return 0;
}
