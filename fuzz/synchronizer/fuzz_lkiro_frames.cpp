// Feeds arbitrary bytes to the framed-protocol frame reader and hands what it
// reads on as the session would: items, acknowledgements and variables to a
// variable manager with registered readers, broker messages to a topic
// manager, every variable through its log form.
#include "fuzzsupport.h"

#include "synchronizer/itopicreader.h"
#include "synchronizer/ivariableprocessor.h"
#include "synchronizer/lkiroframe.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/packetio.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/packets.h"
#include "zenkot/units/jiitemreader.h"

#include <QBuffer>
#include <QJsonDocument>

#include <cstdint>
#include <ios>

using namespace Quor::Ferlo::Synchronizer;
namespace Zenkot = Quor::Ferlo::Zenkot;

namespace {

struct Sink : Zenkot::JIItemReader, IVariableProcessor, ITopicReader
{
    void readSynItem(const Zenkot::SynItem &item) override { seen += item.save().size(); }
    void readAckItem(const Zenkot::AckItem &item) override { seen += item.save().size(); }
    void process(const Variable &variable, bool) override { seen += variable.toJson(false, false).size(); }
    void readTopic(const QString &topic, const QByteArray &payload, int) override { seen += topic.size() + payload.size(); }
    qint64 seen = 0;
};

struct Topics : MQTTManagerObject
{
    void subscribeRemote(const QStringList &) override {}
    void unsubscribeRemote(const QStringList &) override {}
};

// Everything an input touches is built fresh for it, so that nothing it
// parked outlives it (and counts as a leak).
struct World
{
    VariableManager variables;
    Topics topics;
    Sink sink;
};

void route(World &w, const LKiroFrame &frame)
{
    switch (frame.header.type) {
    case LKiroPacketType::ZENKOT_SYN: {
        Zenkot::SynPacket packet;
        packet.fill(FuzzSupport::parseJson(frame.data).object());
        for (const auto &item : packet.items) {
            if (item)
                w.variables.receiveSynItem(*item);
        }
        break;
    }
    case LKiroPacketType::ZENKOT_ACK: {
        if (frame.words.value(0) < 0)
            break;
        Zenkot::AckPacket packet;
        packet.fill(FuzzSupport::parseJson(frame.data).object());
        for (const auto &item : packet.items) {
            if (item)
                w.variables.receiveAckItem(*item);
        }
        break;
    }
    case LKiroPacketType::ZENKOT_ITEM: {
        Zenkot::SynItem item;
        item.fill(FuzzSupport::parseJson(frame.data).object());
        w.variables.receiveSynItem(item);
        break;
    }
    case LKiroPacketType::STATE_IND:
    case LKiroPacketType::COMMAND_REQ:
        for (const Variable &variable : frame.variables) {
            variable.toJson(true, true);
            w.variables.receiveVariable(variable);
        }
        break;
    case LKiroPacketType::DIR_BROKER_MSG:
        w.topics.dispatch(frame.text, frame.data);
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::ensureApplication();
    World w;
    w.variables.insertReader(qMakePair(5, 1010101), &w.sink);
    w.variables.insertProcessor(0x503, &w.sink);
    w.topics.subscribe(QStringLiteral("Project/1"), &w.sink);

    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    PacketIO io;
    io.setMaxLength(1 << 20);
    io.setDevice(&device);
    try {
        while (device.bytesAvailable() > 0) {
            const LKiroFrame frame = LKiroFrame::read(io);
            if (frame.status != LKiroFrame::Complete)
                break; // the session closes the connection here
            route(w, frame);
        }
    } catch (const std::ios_base::failure &) {
        // A short read or a bound: the session logs it and closes.
    }
    w.variables.processExtraMaps();
    w.topics.processExtraData();
    return 0;
}
