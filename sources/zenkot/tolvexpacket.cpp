/*
 * Converts Tolvex packets to and from JSON and to and from items. On the way out fromItem takes
 * the value from the item's payload and save writes the packet; on the way in fill reads the
 * packet and toStateItem wraps the value again for the payload class to parse. That class is
 * chosen by classId, which fill does not read, so it must be set before toStateItem.
 */
#include "zenkot/tolvexpacket.h"

#include "json/jsonreaders.h"
#include "zenkot/address.h"
#include "zenkot/busdata.h"
#include "zenkot/defaultdata.h"
#include "zenkot/payloadchoice.h"

#include <QScopedPointer>

namespace Quor::Ferlo::Zenkot {

namespace {

// One table for fill and save, so both use the same key for the same bit.
struct FlagKey
{
    const char *key;
    ActionMode::Enum bit;
};

const FlagKey flagKeys[] = {{"invalid", ActionMode::invalid},
                            {"preliminary", ActionMode::preliminary},
                            {"inconsistent", ActionMode::inconsistent}};

} // namespace

bool TolvexPacket::isWholeObjectState(qint32 classId)
{
    // Builds an empty payload just to test its type, then frees it. A null payload fails the cast
    // and gives false.
    const QScopedPointer<SynDataBase> payload(makeStatePayload(classId));
    return dynamic_cast<const BusGetResponceData *>(payload.data()) != nullptr;
}

void TolvexPacket::fill(const QJsonObject &object)
{
    readJsonField(object, key, "key", false);
    readJsonField(object, session, "session", false);
    for (const FlagKey &flag : flagKeys) {
        if (object.contains(QLatin1String(flag.key)) && readJsonValue<bool>(object, flag.key, true))
            flags |= flag.bit;
    }
    readJsonField(object, timestamp, "timestamp", false);
    // With "params" alone the value becomes Undefined, not Null; with neither key the earlier
    // value stays.
    if (object.contains(QStringLiteral("value")) || object.contains(QStringLiteral("params")))
        value = object.value(QStringLiteral("value"));
    if (hasJsonValue(object, "sender"))
        sender = Auth::Sender::create(readJsonValue<QJsonObject>(object, "sender", false));
}

QJsonObject TolvexPacket::save() const
{
    QJsonObject object;
    if (!key.isEmpty())
        object.insert(QStringLiteral("key"), key);
    if (!session.isEmpty())
        object.insert(QStringLiteral("session"), session);
    for (const FlagKey &flag : flagKeys) {
        if (flags.testFlag(flag.bit))
            object.insert(QLatin1String(flag.key), true);
    }
    object.insert(QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs));
    // Inserting an Undefined value removes the key, so such a packet is written without "value".
    object.insert(QStringLiteral("value"), value);
    if (sender)
        object.insert(QStringLiteral("sender"), sender->save());
    return object;
}

TolvexPacket TolvexPacket::fromItem(const SynItem &item, const QUuid &session)
{
    TolvexPacket packet(item.timestamp);
    const QJsonObject data = item.dataJson();
    // A payload of several members and no value (a bus command with its
    // parameters) travels whole; taking its missing value would send null.
    if (data.contains(QStringLiteral("value")))
        packet.value = data.value(QStringLiteral("value"));
    else if (!data.isEmpty())
        packet.value = data;
    if ((item.action == Action::get || item.action == Action::run) && item.address()) {
        packet.key = addressKey(*item.address());
        packet.session = session.toString();
    }
    if (item.sender())
        packet.sender = new Auth::Sender(*item.sender());
    return packet;
}

SynItem *TolvexPacket::toStateItem() const
{
    auto *item = new SynItem;
    item->action = Action::state;
    item->flags = flags;
    item->timestamp = timestamp;
    if (sender)
        item->setSender(new Auth::Sender(*sender));
    item->setAddress(new Address(id, classId));

    // A plain value 5 becomes {"value": 5}. The default data is tried first and needs a null
    // value; a null without either flag stays {"value": null}.
    QJsonValue data = QJsonObject{{QStringLiteral("value"), value}};
    if ((flags & (ActionMode::invalid | ActionMode::inconsistent)) && value.isNull())
        data = defaultData(classId);
    else if (value.isObject() && isWholeObjectState(classId))
        data = value;
    if (!data.isObject())
        return item;
    // The payload is filled before the item gets it, since payloads are not changed after that. A
    // class without a payload type leaves the item without one.
    if (SynDataBase *payload = makeStatePayload(classId)) {
        payload->fill(data.toObject());
        item->setData(payload);
    }
    return item;
}

} // namespace Quor::Ferlo::Zenkot
