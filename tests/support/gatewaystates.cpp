/*
 * Loads an archive into a gateway-side model, collects the values the model reports at rest, and
 * encodes them either as JSON messages with their topics or as framed packets in one byte array.
 * Both encoders go through GatewayModel::load() and stop with an empty result when it fails,
 * leaving the reason in *error. The JSON messages can then be handed to publishRetained(), which
 * sends them to a broker and counts the acknowledgements. The items a model returns are raw
 * pointers that the receiving code has to dispose of.
 */
#include "support/gatewaystates.h"

#include "support/privatebroker.h"

#include "logic/entities/entityoptions.h"
#include "logic/entities/lbkentities.h"
#include "synchronizer/ikiromanager.h"
#include "logic/entities/loopback/recordings.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "synchronizer/mqttmanager.h"
#include "zenkot/address.h"
#include "zenkot/classidtests.h"
#include "zenkot/packets.h"
#include "zenkot/tolvexpacket.h"

#include <QBuffer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QUuid>

#include <mosquitto.h>

#include <memory>

namespace TestSupport {

using namespace Quor::Ferlo;

namespace {

// Nothing goes anywhere: the model is asked for its states only.
class SilentManager : public Synchronizer::IKiroManager
{
public:
    void handshake(int) override {}
    void upload(const QByteArray &, const QString &) override {}
    // Whoever receives the items owns them, so they are deleted here although nothing is sent; the
    // same goes for the acknowledgements below.
    void send(const QVector<Zenkot::SynItem *> &items) override { qDeleteAll(items); }
    void sendAck(const QVector<Zenkot::AckItem *> &acks) override { qDeleteAll(acks); }
    void sendVariables(const QVector<Synchronizer::Variable> &, bool, bool) override {}
};

// "/Equipment/<Kind>/<id>/<Function>[/<tag>]" or "/Location/<id>/<Group>/<Function>".
QString topicTail(const Zenkot::Address &address, bool tolvex)
{
    // An empty result means the class has no topic. It stays empty even for a class with a tag, so
    // that the caller can skip the item instead of publishing on a bare "/<tag>".
    QString tail = Synchronizer::MQTTManager::classTopic({address.id}, address.classId, tolvex);
    if (!tail.isEmpty() && Zenkot::hasAddressTag(address.classId))
        tail += QLatin1Char('/') + address.tag;
    return tail;
}

// The archive's project and its gateway-side model.
struct GatewayModel
{
    // Members are destroyed in reverse order, so the manager has to stay above the model, which is
    // built with a pointer to it.
    SilentManager manager;
    QSharedDataPointer<Bam::Root> root;
    QSharedPointer<Logic::Entities::LbkEntities> model;

    bool load(const QByteArray &archive, QString *error)
    {
        QEventLoop loop;
        Synchronizer::KpzDataLoader loader(&loop, &archive,
                                           Synchronizer::FirmwarePartFlags(Synchronizer::FirmwareParts::Equipment)
                                               | Synchronizer::FirmwareParts::Hardware
                                               | Synchronizer::FirmwareParts::Other,
                                           false);
        // On failure root and model stay unset, so a caller must not touch them after a false
        // return.
        if (!loader.readArchive()) {
            *error = QStringLiteral("the archive does not read: ") + loader.errorText();
            return false;
        }
        // The couples that replay recordings read them from here.
        Logic::Entities::RecordingCache::ensureAfterLoad();
        // Kept as a member because the loader is local to this function, while gatewayStates()
        // still reads the project id from the root.
        root = loader.root();
        model = Logic::Entities::LbkEntities::build(&manager, *root);
        return true;
    }
};

} // namespace

QVector<GatewayState> gatewayStates(const QByteArray &archive, QString *error, bool tolvex)
{
    GatewayModel gateway;
    if (!gateway.load(archive, error))
        return {};
    const QSharedDataPointer<Bam::Root> &root = gateway.root;
    const auto &model = gateway.model;
    using Couples = Synchronizer::ILocalGatewayModel::Couples;
    QVector<Zenkot::SynItem *> items = model->initialItems(Couples::Engineries);
    // Taken before the subgineries are appended, so an index tells the two kinds apart: with 3
    // enginery items and 2 others, indices 0 to 2 carry their address id as engineryId and 3 to 4
    // carry 0.
    const int engineryItems = items.size();
    items += model->initialItems(Couples::Subgineries);
    const QString base =
        QStringLiteral("%1/State/%2").arg(tolvex ? QStringLiteral("Tolvex") : QStringLiteral("Zenkot")).arg(root->projectId());
    // One time for the whole batch, so that the states read as a single snapshot.
    const QDateTime now = QDateTime::currentDateTime();
    QVector<GatewayState> states;
    for (int i = 0; i < items.size(); ++i) {
        // Takes over the raw pointer, so the item is freed at the end of the pass, also when it is
        // skipped below. The loop must therefore visit every item and not break off early.
        std::unique_ptr<Zenkot::SynItem> item(items.at(i));
        const Zenkot::Address *address = item->address();
        // Items without an address, or of a class without a topic, are left out of the result.
        const QString tail = address ? topicTail(*address, tolvex) : QString();
        if (tail.isEmpty())
            continue;
        item->action = Zenkot::Action::state;
        item->timestamp = now;
        QJsonObject payload;
        if (tolvex) {
            // The Tolvex form wraps the item in a packet with its own timestamp and flags, which
            // are filled in here; the Zenkot form saves the item directly.
            Zenkot::TolvexPacket packet = Zenkot::TolvexPacket::fromItem(*item, QUuid());
            packet.timestamp = now;
            packet.flags = item->flags;
            payload = packet.save();
        } else {
            payload = item->save();
        }
        // The tail brings its own leading slash, so base ends without one: "Tolvex/State/7" and
        // "/Equipment/..." join into one topic.
        states.append({i < engineryItems ? address->id : 0, base + tail,
                       QJsonDocument(payload).toJson(QJsonDocument::Compact)});
    }
    // Also reached when the model had items but each of them was skipped.
    if (states.isEmpty())
        *error = QStringLiteral("the project's gateway model reports no state");
    return states;
}

// Loads the archive twice, because the second model has to be built under different entity options
// than the first. Both packets go through one writer into one buffer, the items first.
QByteArray gatewayStatePacket(const QByteArray &archive, QString *error)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Synchronizer::PacketIO writer;
    writer.setDevice(&buffer);
    using Couples = Synchronizer::ILocalGatewayModel::Couples;
    {
        // The equipment that speaks items (the generic engineries whatever
        // the protocol) reads them from a packet of its own.
        GatewayModel gateway;
        if (!gateway.load(archive, error))
            return {};
        QVector<Zenkot::SynItem *> items =
            gateway.model->initialItems(Couples::Engineries) + gateway.model->initialItems(Couples::Subgineries);
        const QDateTime now = QDateTime::currentDateTime();
        for (Zenkot::SynItem *item : items) {
            item->action = Zenkot::Action::state;
            item->timestamp = now;
        }
        writer.writeHeader(writer.packetHeader(Synchronizer::LKiroPacketType::ZENKOT_SYN, 0));
        // The packet takes the items over.
        writer.writeBytes(Zenkot::SynPacket::pack(items, false));
    }
    // The couples report framed variables (and are of the classes that go
    // with them) only while the demo's JSON packets are off.
    Logic::Entities::EntityOptions::setProvider([] {
        Logic::Entities::EntityOptions options;
        options.projectSrc = Logic::Entities::EntityOptions::Nesk;
        options.useJSONPacketsInDemo = false;
        return options;
    });
    // Runs on every way out, including the failures below. It is declared before the model, so the
    // model is destroyed while the options are still in force.
    const auto restore = qScopeGuard([] { Logic::Entities::EntityOptions::setProvider({}); });
    GatewayModel gateway;
    if (!gateway.load(archive, error))
        return {};
    const QVector<Synchronizer::Variable> variables =
        gateway.model->initialVariables(Couples::Engineries) + gateway.model->initialVariables(Couples::Subgineries);
    // The item packet is already in the buffer here, but without variables the caller gets nothing
    // rather than half of the answer.
    if (variables.isEmpty()) {
        *error = QStringLiteral("the project's gateway model reports no variable");
        return {};
    }
    writer.writeHeader(writer.packetHeader(Synchronizer::LKiroPacketType::STATE_IND, 0));
    // The count goes ahead of the variables and must match the number written by the loop.
    writer.writeInt(variables.size());
    for (const Synchronizer::Variable &variable : variables)
        writer.writeVariable(variable, false, false);
    return buffer.data();
}

bool publishRetained(const PrivateBroker &broker, const QVector<GatewayState> &states, QString *error)
{
    mosquitto_lib_init();
    // Destroys the handle on every return path below.
    struct Client
    {
        // Without a client id the library makes one up, which it allows only with a clean session,
        // hence the true.
        mosquitto *handle = mosquitto_new(nullptr, true, nullptr);
        ~Client()
        {
            if (handle)
                mosquitto_destroy(handle);
        }
    } client;
    // Raised by the publish callback, which for QoS 1 runs once per PUBACK. The callback runs
    // inside mosquitto_loop() on this thread, so a plain int is enough.
    int published = 0;
    mosquitto_user_data_set(client.handle, &published);
    mosquitto_publish_callback_set(client.handle, [](mosquitto *, void *data, int) { ++*static_cast<int *>(data); });
    const PrivateBroker::Options &options = broker.options();
    if (!options.user.isEmpty())
        mosquitto_username_pw_set(client.handle, qPrintable(options.user), qPrintable(options.password));
    if (mosquitto_connect(client.handle, qPrintable(broker.host()), broker.port(), 60) != MOSQ_ERR_SUCCESS) {
        *error = QStringLiteral("the broker does not take a connection");
        return false;
    }
    for (const GatewayState &state : states) {
        // Success means only that the library accepted the message; whether the broker took it
        // shows in the count below.
        const int result = mosquitto_publish(client.handle, nullptr, qPrintable(state.topic), int(state.payload.size()),
                                             state.payload.constData(), 1, true);
        if (result != MOSQ_ERR_SUCCESS) {
            *error = QStringLiteral("cannot publish %1: %2").arg(state.topic, QString::fromUtf8(mosquitto_strerror(result)));
            return false;
        }
    }
    // Every PUBACK, or the loop gives up after 30 s of them missing.
    QElapsedTimer waited;
    waited.start();
    // Each pass waits up to 100 ms for traffic. With 5 states the loop ends at the fifth
    // acknowledgement; with no states it does not run and the function succeeds.
    while (published < states.size() && waited.elapsed() < 30000)
        mosquitto_loop(client.handle, 100, 1);
    mosquitto_disconnect(client.handle);
    if (published < states.size()) {
        *error = QStringLiteral("the broker acknowledged %1 of %2 states").arg(published).arg(states.size());
        return false;
    }
    return true;
}

} // namespace TestSupport
