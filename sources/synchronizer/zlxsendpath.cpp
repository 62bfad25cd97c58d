/*
 * Carries out the packets the session writes. dispatch picks a handler by header type, and the
 * handler reads the body from the reader, then either publishes through the socket (broker source)
 * or hands the content to the variable manager under its mutex (local source). Answers go into the
 * writer as part of the same call. Topics are built by commandTopic and itemTopic from the project
 * and session in ZlxRelayState, and SessionOptions decides between the Zenkot and Tolvex forms and
 * whether control is allowed.
 */
#include "synchronizer/zlxsendpath.h"

#include "mqtt/qmqttsocket.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/mqttmanager.h"
#include "synchronizer/packetio.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/bundleitem.h"
#include "zenkot/packets.h"
#include "zenkot/tolvexpacket.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QMutexLocker>

#include <algorithm>

namespace Quor::Ferlo::Synchronizer {

namespace {

// Integer division leaves the leading digits, so classes 31000000 to 32999999 count as hardware:
// 31002005 gives 31.
bool isHardwareClass(int classId)
{
    const int root = classId / 1000000;
    return root == 31 || root == 32;
}

// The topic tail of an item's address: "/..." or empty when the class has no
// place in the topic tree (or the item has no address).
QString topicTail(const Zenkot::SynItem &item, bool tolvex)
{
    const Zenkot::Address *address = item.address();
    if (!address)
        return QString();
    // Starts with the item's own id, followed by its owners. A null owner becomes 0 so that the
    // later levels keep their places. Device 9 under manager 4 under server 1 gives 9, 4, 1, and
    // for hardware 1, 4, 9 after the reversal.
    QVector<int> path;
    path.reserve(address->path.size() + 1);
    path.append(address->id);
    for (const auto &owner : address->path)
        path.append(owner ? owner->value : 0);
    // The address lists the owners nearest first, while the hardware levels
    // of a topic run from the server down to the device.
    if (isHardwareClass(address->classId))
        std::reverse(path.begin(), path.end());
    return MQTTManager::classTopic(path, address->classId, tolvex);
}

} // namespace

ZlxSendPath::ZlxSendPath(PacketIO &reader, PacketIO &writer, QMqttSocket &socket, VariableManager &variables)
    : m_reader(reader), m_writer(writer), m_socket(socket), m_variables(variables)
{
}

bool ZlxSendPath::dispatch(const PacketHeader &header, const ZlxRelayState &state)
{
    switch (header.type) {
    case LKiroPacketType::COMMAND_REQ:
        handleCommandRequest(state);
        return true;
    case LKiroPacketType::ZENKOT_SYN:
        handleSynPacket(state);
        return true;
    case LKiroPacketType::SUBSCRIBE_REQ:
        subscribeRequest(state);
        return true;
    case LKiroPacketType::UNSUBSCRIBE_REQ:
        unsubscribeRequest(state);
        return true;
    default:
        return false;
    }
}

// Each variable gets its own COMMAND_RSP with its key and result. For a local source the result is
// 0, and the answer is written before the variable manager receives the variable.
void ZlxSendPath::handleCommandRequest(const ZlxRelayState &state)
{
    const qint32 count = m_reader.readInt();
    for (qint32 i = 0; i < count; ++i) {
        const Variable variable = m_reader.readVariable();
        const int result = state.broker ? publishCommand(variable, state) : 0;
        m_writer.writeHeader(m_writer.packetHeader(LKiroPacketType::COMMAND_RSP, 0));
        m_writer.writeInt(qint32(variable.key()));
        m_writer.writeInt(result);
        if (!state.broker) {
            QMutexLocker lock(m_variables.mutex());
            m_variables.receiveVariable(variable);
        }
    }
}

void ZlxSendPath::handleSynPacket(const ZlxRelayState &state)
{
    const QByteArray bytes = m_reader.readBytes();
    Zenkot::SynPacket packet;
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    // Bytes that are not a JSON object leave the packet without items, so nothing is done and no
    // acknowledgement is written.
    if (document.isObject())
        packet.fill(document.object());
    for (const auto &item : qAsConst(packet.items)) {
        if (!item)
            continue;
        if (state.broker) {
            // A bare -1 with no acknowledgement after it, whereas sendItemAck writes 0 and then
            // the acknowledgement bytes.
            if (publishItem(*item, state) == -1) {
                m_writer.writeHeader(m_writer.packetHeader(LKiroPacketType::ZENKOT_ACK, 0));
                m_writer.writeInt(-1);
            }
            continue;
        }
        QMutexLocker lock(m_variables.mutex());
        m_variables.receiveSynItem(*item);
    }
}

void ZlxSendPath::subscribeRequest(const ZlxRelayState &state)
{
    // The list is read even for a local source, so that the reader stands at the end of this
    // packet.
    const QStringList topics = m_reader.readStringList();
    if (state.broker)
        m_socket.subscribe(topics);
}

void ZlxSendPath::unsubscribeRequest(const ZlxRelayState &state)
{
    const QStringList topics = m_reader.readStringList();
    if (state.broker)
        m_socket.unsubscribe(topics);
}

// For project 7, entity 12 and index 3 this gives "Kiro3/Command/7/Equipment/A/12/3", where A is
// the entity's type; a request has the session after the 7. An unknown type leaves an empty level.
QString ZlxSendPath::commandTopic(const Variable &variable, const ZlxRelayState &state)
{
    const int entityId = VariableManager::keyEntityId(variable.key());
    const int index = VariableManager::keyIndex(variable.key());
    const QString project = (variable.flags() & VariableFlag::isRequest)
        ? QStringLiteral("%1/%2").arg(state.projectId).arg(state.session.toString())
        : QStringLiteral("%1").arg(state.projectId);
    // Calling an empty std::function throws, hence the test.
    const QString type = state.entityTypeName ? state.entityTypeName(entityId) : QString();
    return QStringLiteral("Kiro3/Command/%1/Equipment/%2/%3")
        .arg(project, type, QStringLiteral("%1/%2").arg(uint(entityId)).arg(uint(index)));
}

int ZlxSendPath::publishCommand(const Variable &variable, const ZlxRelayState &state)
{
    if (!state.hasProject)
        return -1;
    // Disabled control stops only variables that change something; requests still go out.
    if (!(variable.flags() & VariableFlag::isRequest) && SessionOptions::current().disableDeviceControl)
        return -1;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    // QDataStream is big-endian by default, so the order has to be set before the variable is
    // written.
    stream.setByteOrder(QDataStream::LittleEndian);
    variable.writeTo(stream, false, false);
    return m_socket.publish(commandTopic(variable, state), payload) ? 0 : -1;
}

QString ZlxSendPath::itemTopic(const Zenkot::SynItem &item, const ZlxRelayState &state, bool tolvex)
{
    const QString tail = topicTail(item, tolvex);
    if (tail.isEmpty())
        return QString();
    if (!tolvex)
        return QStringLiteral("Zenkot/Command/%1/%2%3").arg(state.projectId).arg(state.session.toString(), tail);
    const QString verb = item.action == Zenkot::Action::set ? QStringLiteral("Set") : QStringLiteral("Renew");
    // The tail brings its own leading slash, so none stands before %3: the tail "/a" in project 7
    // gives "Tolvex/Set/7/a". Actions other than set become Renew.
    QString topic = QStringLiteral("Tolvex/%1/%2%3").arg(verb).arg(state.projectId).arg(tail);
    // The address cannot be null here, since an item without one has an empty tail and has already
    // returned.
    if (!item.address()->tag.isNull())
        topic += QStringLiteral("/%1").arg(item.address()->tag);
    return topic;
}

int ZlxSendPath::publishItem(const Zenkot::SynItem &item, const ZlxRelayState &state)
{
    if (!state.hasProject)
        return -1;
    const SessionOptions options = SessionOptions::current();
    // Returns 0 although nothing is published: the item has its answer, and -1 would make
    // handleSynPacket add a second one.
    if (item.action == Zenkot::Action::set && options.disableDeviceControl) {
        sendItemAck(item, ControlDisabled, QStringLiteral("control disabled"));
        return 0;
    }
    // With Tolvex only get, run and set are carried; other actions end here, before a topic is
    // built.
    if (options.useTolvexProto && item.action != Zenkot::Action::get && item.action != Zenkot::Action::run
        && item.action != Zenkot::Action::set)
        return -1;
    const QString topic = itemTopic(item, state, options.useTolvexProto);
    if (topic.isEmpty()) {
        sendItemAck(item, NullTopicTail, QStringLiteral("null topic tail"));
        return 0;
    }
    QByteArray payload;
    if (options.useTolvexProto) {
        payload = QJsonDocument(Zenkot::TolvexPacket::fromItem(item, state.session).save()).toJson(QJsonDocument::Compact);
    } else {
        // A receipt; the controller's own acknowledgement follows on the reply topic.
        sendItemAck(item, Received, QString());
        payload = QJsonDocument(item.save()).toJson(QJsonDocument::Compact);
    }
    return m_socket.publish(topic, payload) ? 0 : -1;
}

// The address is copied without its owners' path, and the sender is copied when there is one. An
// error is attached only for a code other than Received, for example 2 with "control disabled".
void ZlxSendPath::sendItemAck(const Zenkot::SynItem &item, int code, const QString &text)
{
    const QUuid requestId = item.requestId();
    auto *ack = new Zenkot::AckItem(&requestId, qint64(0));
    if (const Zenkot::Address *request = item.address()) {
        auto *address = new Zenkot::Address(request->id, request->classId);
        address->tag = request->tag;
        ack->setAddress(address);
    }
    if (code != Received) {
        auto *error = new Zenkot::DefaultAckError;
        error->code = code;
        error->message = text;
        ack->setError(error);
    }
    if (item.sender())
        ack->setSender(new Auth::Sender(*item.sender()));
    m_writer.writeHeader(m_writer.packetHeader(LKiroPacketType::ZENKOT_ACK, 0));
    m_writer.writeInt(0);
    m_writer.writeBytes(Zenkot::AckPacket::pack({ack}, SessionOptions::current().useTolvexProto));
}

} // namespace Quor::Ferlo::Synchronizer
