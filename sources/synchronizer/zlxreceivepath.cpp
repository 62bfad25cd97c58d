/*
 * Turns messages received from the broker into packets for the session. recvMessage has parseTopic
 * split the topic into tokens and a tag, and the head token then picks the packet: a Kiro3 payload
 * goes on raw after a trial read, while a Tolvex payload is first rebuilt by tolvexToItem as item
 * JSON and then takes the same way as a Zenkot one. Nothing is kept between calls; project,
 * session and archive CRC arrive in ZlxRelayState, and the hash mark belongs to the caller. In the
 * parsers a size test comes before the levels it covers are indexed, and that order must stay.
 */
#include "synchronizer/zlxreceivepath.h"

#include "app/enumhelpers.h"
#include "app/readreports.h"
#include "synchronizer/droppedvalues.h"
#include "synchronizer/lkiropackettype.h"
#include "synchronizer/packetio.h"
#include "zenkot/bundleitem.h"
#include "zenkot/busdata.h"
#include "zenkot/classid.h"
#include "zenkot/classidtests.h"
#include "zenkot/defaultdata.h"
#include "zenkot/payloadchoice.h"
#include "zenkot/tolvexpacket.h"

#include <QBuffer>
#include <QDebug>
#include <QJsonDocument>
#include <QMetaEnum>

#include <exception>

namespace Quor::Ferlo::Synchronizer {

namespace {

using Head = TopicTokens::HeadToken;
using Input = TopicTokens::InputToken;
using Group = TopicTokens::GroupToken;
using Zenkot::ClassId;

// The token whose key equals level exactly; fallback when none does.
template<typename E>
E tokenOf(const QString &level, E fallback)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    const QByteArray text = level.toUtf8();
    // Whole keys are compared with regard to case, so "state" does not match State and gives the
    // fallback.
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (text == meta.key(i))
            return E(meta.value(i));
    }
    return fallback;
}

// Writes out only on success, so a caller's default such as -1 survives a bad level. Base 10 is
// fixed: "12" gives 12, while "0x12" and an empty level fail.
bool number(const QString &level, int &out)
{
    bool ok = false;
    const int value = level.toInt(&ok, 10);
    if (ok)
        out = value;
    return ok;
}

// The class id whose key is text; 0 (Unknown) when none.
int classOf(const QString &text)
{
    bool ok = false;
    const int value = tryEnumKeyToValue<ClassId::Enum>(text, &ok);
    return ok ? value : 0;
}

// Levels from b on are group, kind, id, function and perhaps a tag. In
// "Zenkot/State/7/Equipment/A/12/B" b is 3, so the class is looked up as "A_B" and the id is 12.
// Subginery functions are accepted here only under the Zenkot head.
bool parseEquipment(const QStringList &t, int b, bool zenkot, TopicTokens &tokens, QString &tag)
{
    const int n = t.size();
    if (n <= b + 3)
        return false;
    const int cls = classOf(t.at(b + 1) + QLatin1Char('_') + t.at(b + 3));
    if (!Zenkot::isEngineryFunction(cls) && !(zenkot && Zenkot::isSubgineryFunction(cls)))
        return false;
    if (!number(t.at(b + 2), tokens.id))
        return false;
    tokens.classId = cls;
    // The level count must fit the function exactly: b + 5 with a tag, b + 4 without. A missing
    // tag or a surplus level refuses the topic.
    if (Zenkot::hasAddressTag(cls)) {
        if (n != b + 5)
            return false;
        tag = t.at(b + 4);
        return true;
    }
    return n == b + 4;
}

// Here the id stands before the kind, unlike in parseEquipment: group, id, kind, function. The
// kind and function are again joined with an underscore to find the class.
bool parseLocation(const QStringList &t, int b, TopicTokens &tokens)
{
    if (t.size() != b + 4 || !number(t.at(b + 1), tokens.id))
        return false;
    tokens.classId = classOf(t.at(b + 2) + QLatin1Char('_') + t.at(b + 3));
    return Zenkot::isSubgineryFunction(tokens.classId);
}

// Accepts a manager's own function (manager, id, function) or a device's below it (manager, id,
// device, id, function). g is the index just before the manager. For a Zenkot state topic b is 3,
// the server takes levels 4 and 5, so g is 5 and the topic has 9 or 11 levels. Without a server g
// stays b.
bool parseHardware(const QStringList &t, int b, bool zenkot, TopicTokens &tokens)
{
    const int n = t.size();
    int g = b;
    if (zenkot) {
        int server = 0;
        if (n <= b + 2 || classOf(t.at(b + 1)) != ClassId::AppServer || !number(t.at(b + 2), server))
            return false;
        g = b + 2;
    }
    if (n != g + 4 && n != g + 6)
        return false;
    const int manager = classOf(t.at(g + 1));
    if (!Zenkot::isBusFamily(manager))
        return false;
    if (n == g + 4) {
        if (!number(t.at(g + 2), tokens.id))
            return false;
        tokens.classId = classOf(t.at(g + 1) + QLatin1Char('_') + t.at(g + 3));
        return Zenkot::isBusFunction(manager, tokens.classId);
    }
    // The manager's id must be a number but is not kept: in this longer form tokens.id is the
    // device's id.
    int managerId = 0;
    if (!number(t.at(g + 2), managerId))
        return false;
    const int device = classOf(t.at(g + 3));
    if (!Zenkot::isBusDeviceKind(manager, device) || !number(t.at(g + 4), tokens.id))
        return false;
    tokens.classId = classOf(t.at(g + 3) + QLatin1Char('_') + t.at(g + 5));
    return Zenkot::isDeviceFunction(device, tokens.classId);
}

// A state or reply topic of the relay's project (and, for a reply, its
// session) under one of the device heads.
bool ownDeviceTopic(const QString &topic, const ZlxRelayState &state)
{
    // Splitting yields at least one part even for an empty topic, so level 0 can be read before
    // the size is tested.
    const QStringList t = topic.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const Head head = tokenOf(t.at(0), Head::Unknown);
    if ((head != Head::Kiro3 && head != Head::Zenkot && head != Head::Tolvex) || t.size() < 4)
        return false;
    int project = 0;
    if (!number(t.at(2), project) || project != state.projectId)
        return false;
    const Input input = tokenOf(t.at(1), Input::Unknown);
    return input == Input::State || (input == Input::Reply && QUuid(t.at(3)) == state.session);
}

// How a drop line names a topic; anybody may publish, so a long one is cut.
QString topicSubject(const QString &topic)
{
    constexpr int maxLength = 200;
    return QStringLiteral("on topic ")
        + (topic.size() > maxLength ? topic.left(maxLength) + QStringLiteral("...") : topic);
}

} // namespace

// A Tolvex session listens to Tolvex topics in place of the Kiro3 and Zenkot ones; the presets are
// in both lists. For project 7 the first Tolvex entry is "Tolvex/State/7/Equipment/#". The session
// is written by QUuid::toString, braces included, as ZlxSendPath writes it into its request
// topics.
QStringList ZlxReceivePath::subscriptions(int projectId, const QUuid &session, bool tolvex)
{
    const QString project = QString::number(projectId);
    const QString client = session.toString();
    const QString stateTopic = QStringLiteral("%1/State/%2/Equipment/#");
    if (tolvex)
        return {stateTopic.arg(QStringLiteral("Tolvex"), project),
                QStringLiteral("Tolvex/Reply/%1/%2/#").arg(project, client),
                QStringLiteral("Project/%1/Local/Preset/#").arg(project)};
    return {QStringLiteral("Kiro3/State/%1/Equipment/#").arg(project),
            QStringLiteral("Kiro3/Reply/%1/%2/#").arg(project, client),
            stateTopic.arg(QStringLiteral("Zenkot"), project),
            QStringLiteral("Zenkot/Reply/%1/%2/#").arg(project, client),
            QStringLiteral("Project/%1/Local/Preset/#").arg(project)};
}

// Tokens and tag may be partly filled when this returns false, so they count only after true.
bool ZlxReceivePath::parseTopic(const QString &topic, const ZlxRelayState &state, TopicTokens &tokens, QString &tag)
{
    const QStringList t = topic.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    const int n = t.size();
    tokens.head = tokenOf(t.at(0), Head::Unknown);
    switch (tokens.head) {
    // classId stays 0 here, which makes recvMessage pass the message on as DIR_BROKER_MSG.
    case Head::Application:
        return true;
    case Head::Project: {
        if (n < 2 || !number(t.at(1), tokens.id))
            return false;
        // The button presets of this project, which the service subscribes
        // and the session's project object reads, pass as broker messages.
        if (n > 4 && tokens.id == state.projectId && t.at(2) == QLatin1String("Local")
            && t.at(3) == QLatin1String("Preset"))
            return true;
        if (n != 3)
            return false;
        // This marker sends the message to the hash comparison in recvMessage; with another third
        // level classId stays 0 and the message is passed on with its topic.
        if (t.at(2) == QLatin1String("Hash"))
            tokens.classId = ClassId::AppServer_Hash;
        return true;
    }
    case Head::Kiro3:
    case Head::Zenkot:
    case Head::Tolvex:
        break;
    default:
        return false;
    }

    if (n < 2)
        return false;
    tokens.input = tokenOf(t.at(1), Input::Unknown);
    // b is the index of the group level: 3 after head, input and project, 4 when a reply has the
    // session in between. Renew and unknown inputs are refused.
    int b = 0;
    if (tokens.input == Input::Set || tokens.input == Input::State)
        b = 3;
    else if (tokens.input == Input::Reply)
        b = 4;
    else
        return false;

    int project = 0;
    if (n < 3 || !number(t.at(2), project) || project != state.projectId)
        return false;
    if (tokens.input == Input::Reply) {
        if (n < 4)
            return false;
        const QUuid session(t.at(3));
        // Text that is no UUID gives a null QUuid. Without the isNull test it would equal a
        // session that has not been set.
        if (session.isNull() || session != state.session)
            return false;
        // A reply may end at the session, without a group. For Tolvex the address then comes from
        // the key inside the packet; a Kiro3 topic must name its address itself.
        if (n == 4)
            return tokens.head != Head::Kiro3;
    }

    // The levels are Equipment, kind, id and index, all required: "Kiro3/State/7/Equipment/A/12/3"
    // gives id 12 and index 3.
    if (tokens.head == Head::Kiro3) {
        if (n != b + 4 || t.at(b) != QLatin1String("Equipment"))
            return false;
        tokens.classId = classOf(t.at(b + 1));
        if (!Zenkot::isKiroEngineryKind(tokens.classId) && !Zenkot::isSubginery(tokens.classId))
            return false;
        return number(t.at(b + 2), tokens.id) && number(t.at(b + 3), tokens.index);
    }

    if (n <= b)
        return false;
    const bool zenkot = tokens.head == Head::Zenkot;
    tokens.group = tokenOf(t.at(b), Group::Unknown);
    switch (tokens.group) {
    case Group::Equipment:
        return parseEquipment(t, b, zenkot, tokens, tag);
    case Group::Location:
        return parseLocation(t, b, tokens);
    // The topic carries no entity id, so the project's id fills that place, and the class is
    // looked up by "History_" and the next level.
    case Group::History:
        if (n <= b + 1)
            return false;
        tokens.classId = classOf(QStringLiteral("History_") + t.at(b + 1));
        tokens.id = state.projectId;
        return tokens.classId != 0;
    case Group::Hardware:
        return parseHardware(t, b, zenkot, tokens);
    default:
        return false;
    }
}

// Reads the packet, takes the address from the topic or, for a reply, from the packet's key, and
// wraps the value as the item's data. The finished JSON is then read back as a check. An empty
// result is unambiguous as the sign of a drop, because even an empty object serialises to "{}".
QByteArray ZlxReceivePath::tolvexToItem(const QByteArray &payload, const TopicTokens &tokens, const QString &tag,
                                        Drop *drop)
{
    const auto dropped = [drop](QtMsgType level, const QString &reason) {
        if (drop)
            *drop = {level, reason};
        return QByteArray();
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError)
        return dropped(QtDebugMsg, QStringLiteral("malformed JSON (%1)").arg(error.errorString()));
    if (!document.isObject())
        return dropped(QtDebugMsg, QStringLiteral("not a JSON object"));
    // A packet that does not read whole (a member of the wrong kind) is
    // dropped rather than passed on with defaulted fields; the reasons go
    // into the one line that tells of the drop.
    Zenkot::TolvexPacket packet(tokens.id, tokens.classId);
    {
        const ReadReports::Collector reports;
        packet.fill(document.object());
        if (!reports.texts().isEmpty())
            return dropped(QtWarningMsg, reports.texts().join(QStringLiteral("; ")));
    }

    Zenkot::SynItem item;
    item.action = Zenkot::Action::state;
    item.flags = packet.flags;
    item.timestamp = packet.timestamp;
    qint32 id = tokens.id;
    qint32 classId = tokens.classId;
    QString itemTag = tag;
    // A reply's address is the one in its key, so whatever id, class and tag the topic gave is
    // replaced; the tag is cleared first so that the topic's cannot remain.
    if (tokens.input == TopicTokens::InputToken::Reply) {
        itemTag.clear();
        if (!Zenkot::parseAddressKey(packet.key, id, classId, itemTag))
            return dropped(QtDebugMsg, QStringLiteral("unknown key \"%1\"").arg(packet.key.left(64)));
    }
    auto *address = new Zenkot::Address(id, classId);
    address->tag = itemTag;
    item.setAddress(address);
    if (packet.sender)
        item.setSender(new Auth::Sender(*packet.sender));

    QJsonObject json = item.save();
    // Either flag is enough. With a null value the class's default data is sent instead of
    // {"value": null}; a value that is present is still used, flagged or not. An ordinary 5
    // becomes {"value": 5}.
    const bool unknown = packet.flags & (Zenkot::ActionMode::invalid | Zenkot::ActionMode::inconsistent);
    QJsonValue data = unknown && packet.value.isNull() ? Zenkot::defaultData(classId)
                                                       : QJsonValue(QJsonObject{{QStringLiteral("value"), packet.value}});
    // A bus state is a whole object, not one value under "value": the
    // packet's value is the payload itself.
    if (packet.value.isObject() && Zenkot::TolvexPacket::isWholeObjectState(classId))
        data = packet.value;
    // Inserted after save, so this replaces any "data" member the item wrote itself.
    json.insert(QStringLiteral("data"), data);
    // The value must read as the function's payload: one that does not
    // ("abc" for a level) would reach the unit as a defaulted value.
    {
        const ReadReports::Collector reports;
        // This item serves only to raise read reports; the bytes returned are made from json.
        Zenkot::SynItem check;
        check.fill(json);
        if (!reports.texts().isEmpty())
            return dropped(QtWarningMsg, reports.texts().join(QStringLiteral("; ")));
    }
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

namespace {

// An exception while reading means the payload is broken or too short, and atEnd refuses surplus
// bytes: if the variable took 16 of 20 bytes, the payload fails.
bool holdsOneVariable(const QByteArray &payload)
{
    QBuffer buffer;
    buffer.setData(payload);
    buffer.open(QIODevice::ReadOnly);
    PacketIO reader;
    reader.setDevice(&buffer);
    try {
        reader.readVariable();
    } catch (const std::exception &) {
        return false;
    }
    return buffer.atEnd();
}

} // namespace

// Tests run from the general to the particular: project loaded, topic accepted, payload not a
// reset, then the head's own rules. A packet header is written only after all of them, so a
// refused message leaves nothing half written in the stream.
void ZlxReceivePath::recvMessage(PacketIO &writer, const ZlxRelayState &state, bool &hashSignalled,
                                 const QString &topic, const QByteArray &payload)
{
    // Needed before parsing, as projectId is 0 by default and would match topics of a project 0.
    if (!state.hasProject)
        return;
    TopicTokens tokens;
    QString tag;
    if (!parseTopic(topic, state, tokens, tag)) {
        // A device topic of this project (and session) that does not parse
        // names a function or an id this client does not know.
        if (ownDeviceTopic(topic, state))
            DroppedValues::report(QtDebugMsg, topicSubject(topic), QStringLiteral("unknown function or id"));
        return;
    }

    // An empty payload on a device topic clears it: only noted.
    const bool stateTopic = tokens.head == Head::Kiro3 || tokens.head == Head::Zenkot || tokens.head == Head::Tolvex;
    // Must come before the switch: an empty Zenkot payload would otherwise be reported as a drop
    // without a reason. Project and Application messages are not caught here and may go on empty.
    if (stateTopic && payload.isEmpty()) {
        qInfo() << " Reset topic:" << topic;
        return;
    }

    switch (tokens.head) {
    case Head::Kiro3:
        // The payload goes on unframed, so a broken one would break the
        // session's stream: only exactly one readable variable passes.
        if (!holdsOneVariable(payload)) {
            DroppedValues::report(QtWarningMsg, topicSubject(topic), QStringLiteral("not one readable variable"));
            return;
        }
        writer.writeHeader(writer.packetHeader(LKiroPacketType::STATE_IND, 0));
        writer.writeInt(1);
        writer.writeRaw(payload);
        return;
    case Head::Zenkot:
    case Head::Tolvex: {
        Drop drop;
        // A Zenkot payload is passed on unparsed. It cannot be empty at this point, so the drop
        // report below concerns Tolvex messages alone.
        const QByteArray item = tokens.head == Head::Tolvex ? tolvexToItem(payload, tokens, tag, &drop) : payload;
        if (item.isEmpty()) {
            DroppedValues::report(drop.level, topicSubject(topic), drop.reason);
            return;
        }
        writer.writeHeader(writer.packetHeader(LKiroPacketType::ZENKOT_ITEM, 0));
        writer.writeBytes(item);
        return;
    }
    case Head::Project:
    case Head::Application:
        if (tokens.classId == ClassId::AppServer_Hash) {
            bool ok = false;
            const quint32 hash = payload.toUInt(&ok, 10);
            // A hash is passed on once, and only when it differs from the loaded archive. With
            // archiveCrc 100 and the payloads "100", "250", "300", only "250" is written. Text
            // that is no decimal number or exceeds 32 bits is ignored and leaves the mark unset.
            if (!ok || hash == state.archiveCrc || hashSignalled)
                return;
            hashSignalled = true;
            writer.writeHeader(writer.packetHeader(LKiroPacketType::KPZ_HASH_IND, 0));
            writer.writeBytes(payload);
            return;
        }
        writer.writeHeader(writer.packetHeader(LKiroPacketType::DIR_BROKER_MSG, 0));
        writer.writeString(topic);
        writer.writeBytes(payload);
        return;
    default:
        return;
    }
}

} // namespace Quor::Ferlo::Synchronizer
