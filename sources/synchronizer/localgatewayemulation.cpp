/*
 * Emulates the gateway's side of a session from queues the caller holds, writing what falls due to
 * a PacketIO as framed packets. prepareInitial fills the variable and item queues from the model
 * and writes the button presets at once; the two conveyor functions, called repeatedly, take the
 * due entries off the head of each queue and pack them. The functions keep no state between calls,
 * apart from the one-time resource registration, so order and timing rest entirely on the queues'
 * time stamps.
 */
#include "synchronizer/localgatewayemulation.h"

#include "synchronizer/ilocalgatewaymodel.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "zenkot/packets.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The presets are compiled into this static library; registering them here
// also keeps the linker from dropping them.
static void registerGatewayResources()
{
    // The initializer of a static local runs on the first call only, so repeated preset writes
    // register once. The function stays outside the namespace because Q_INIT_RESOURCE cannot be
    // used inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(gatewaypresets);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace Quor::Ferlo::Synchronizer {

const char LocalGatewayEmulation::presetResource[] = ":/JSONs/ButtonPresets.json";

const QDateTime &LocalGatewayEmulation::stampOf(const Zenkot::AckItem *ack)
{
    return ack->timestamp;
}

const QDateTime &LocalGatewayEmulation::stampOf(const Zenkot::SynItem *item)
{
    return item->timestamp;
}

void LocalGatewayEmulation::processVarDelayConveyor(PacketIO &writer, QVector<Variable> &variables)
{
    // Taking removes the entries from the queue, so this call has to write all of them; the count
    // below covers exactly this batch.
    const QVector<Variable> due = takeDue(variables, QDateTime::currentDateTime());
    if (due.isEmpty())
        return;
    writer.writeHeader(writer.packetHeader(LKiroPacketType::STATE_IND, 0));
    writer.writeInt(due.size());
    for (const Variable &variable : due)
        writer.writeVariable(variable, false, false);
}

void LocalGatewayEmulation::processZnkDelayConveyor(PacketIO &writer, QVector<Zenkot::AckItem *> &acks,
                                                    QVector<Zenkot::SynItem *> &items)
{
    // One clock reading serves both queues, so an acknowledgement and an item with equal stamps at
    // the heads of their queues leave in the same call, acknowledgement first.
    const QDateTime now = QDateTime::currentDateTime();
    const QVector<Zenkot::AckItem *> dueAcks = takeDue(acks, now);
    if (!dueAcks.isEmpty()) {
        writer.writeHeader(writer.packetHeader(LKiroPacketType::ZENKOT_ACK, 0));
        writer.writeInt(0);
        writer.writeBytes(Zenkot::AckPacket::pack(dueAcks, false));
    }
    const QVector<Zenkot::SynItem *> dueItems = takeDue(items, now);
    if (!dueItems.isEmpty()) {
        writer.writeHeader(writer.packetHeader(LKiroPacketType::ZENKOT_SYN, 0));
        writer.writeBytes(Zenkot::SynPacket::pack(dueItems, false));
    }
}

void LocalGatewayEmulation::prepareInitial(PacketIO &writer, ILocalGatewayModel &model, int projectId,
                                           QVector<Variable> &variables, QVector<Zenkot::SynItem *> &items,
                                           const QString &presets)
{
    using Couples = ILocalGatewayModel::Couples;
    // takeDue stops at the first later stamp, so append order matters: an entry 1200 ms ahead
    // holds back one 300 ms ahead behind it until a sorting enqueue.
    variables += model.initialVariables(Couples::Engineries);
    variables += model.initialVariables(Couples::Subgineries);
    items += model.initialItems(Couples::Providers);
    items += model.initialItems(Couples::Engineries);
    items += model.initialItems(Couples::Subgineries);
    model.startEngineries();
    // Presets bypass the queues, so they reach the writer before any variable or item appended
    // above.
    writeButtonPresets(writer, projectId, presets);
}

void LocalGatewayEmulation::writeButtonPresets(PacketIO &writer, int projectId, const QString &resource)
{
    registerGatewayResources();
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // Text that does not parse gives a null document, whose array is empty, so the loop writes
    // nothing.
    const QJsonArray presets = QJsonDocument::fromJson(file.readAll()).array();
    for (const QJsonValue &element : presets) {
        const QJsonObject preset = element.toObject();
        QJsonObject payload;
        for (const char *key : {"name", "isToggle", "handlers"}) {
            const QString name = QString::fromLatin1(key);
            // A key missing from the preset stays missing in the payload instead of becoming null.
            if (preset.contains(name))
                payload.insert(name, preset.value(name));
        }
        writer.writeHeader(writer.packetHeader(LKiroPacketType::DIR_BROKER_MSG, 0));
        // Project 7 with index 3 gives "Project/7/Local/Preset/ButtonPreset/3"; a missing or
        // non-integer index gives 0.
        writer.writeString(QStringLiteral("Project/%1/Local/Preset/ButtonPreset/%2")
                               .arg(projectId)
                               .arg(preset.value(QStringLiteral("index")).toInt(0)));
        writer.writeBytes(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    }
    file.close();
}

} // namespace Quor::Ferlo::Synchronizer
