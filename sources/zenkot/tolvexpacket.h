#pragma once

#include "bam/auth/sender.h"
#include "json/jsonitem.h"
#include "json/jsonobject.h"
#include "zenkot/bundleitem.h"

#include <QDateTime>
#include <QJsonValue>
#include <QSharedDataPointer>
#include <QUuid>

namespace Quor::Ferlo::Zenkot {

// One message of the Tolvex protocol: a value with its time stamp, three
// quality flags, the sender and, for requests, a key and a session. The
// entity and class ids come from the topic and are not serialised.
class TolvexPacket : public JsonItem, public JsonObject<TolvexPacket>
{
public:
    TolvexPacket() = default;
    explicit TolvexPacket(const QDateTime &timestamp) : timestamp(timestamp) {}
    TolvexPacket(qint32 id, qint32 classId) : id(id), classId(classId) {}

    // Flags are only ever added; a "value" is taken also when absent but
    // "params" is there (the packet then holds no value).
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    // The packet an outgoing item becomes: its payload's value, or the whole
    // payload when it has members but no value (a bus command); get and run
    // items carry the key of their address and the session; flags are not
    // carried.
    static TolvexPacket fromItem(const SynItem &item, const QUuid &session);
    // The state item an incoming packet becomes (count 0). A value missing
    // from an invalid or inconsistent packet is replaced by the class's
    // default data; without one the item has no payload. An object value of
    // a whole-object state (a bus state) is the payload itself.
    SynItem *toStateItem() const;
    // Whether the state payload of the class is a whole object rather than
    // one value under "value".
    static bool isWholeObjectState(qint32 classId);

    qint32 id = 0;
    qint32 classId = 0;
    QString key;
    QString session;
    ActionModes flags;
    QDateTime timestamp;
    QJsonValue value = QJsonValue(QJsonValue::Null);
    QSharedDataPointer<Auth::Sender> sender;
};

} // namespace Quor::Ferlo::Zenkot
