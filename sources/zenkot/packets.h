#pragma once

#include "json/jsonitem.h"
#include "json/jsonobject.h"
#include "json/jsonreaders.h"
#include "json/jsontextwriter.h"
#include "zenkot/bundleitem.h"

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QJsonDocument>
#include <QVector>

namespace Quor::Ferlo::Zenkot {

// A batch of items as one JSON document: {"items": [item or null, ...]}.
// The packet holds a share of each item; a copy shares them too.
template<typename Item, typename Packet>
class ItemPacket : public JsonItem, public JsonObject<Packet>
{
public:
    using ItemPointer = QExplicitlySharedDataPointer<Item>;

    // Appends after the entries already held; a JSON null gives a null entry,
    // any other element a new item read from it (a non-object reads as {}).
    void fill(const QJsonObject &object) override
    {
        if (!hasJsonValue(object, "items"))
            return;
        const QJsonArray array = readJsonValue<QJsonArray>(object, "items", false);
        items.reserve(items.size() + array.size());
        for (const QJsonValue &element : array) {
            if (element.isNull()) {
                items.append(ItemPointer());
                continue;
            }
            ItemPointer item(new Item);
            item->fill(fromJsonValue<QJsonObject>(element));
            items.append(item);
        }
    }

    QJsonObject save() const override
    {
        QJsonArray array;
        for (const ItemPointer &item : items)
            array.append(item ? QJsonValue(item->save()) : QJsonValue());
        return QJsonObject{{QStringLiteral("items"), array}};
    }

    // The compact JSON text of a packet of these items. The packet takes a
    // share of each, so an item nobody else holds is deleted before this
    // returns. Dropping the request ids works on private copies of items
    // that are also held elsewhere: the caller's items keep theirs.
    static QByteArray pack(const QVector<Item *> &list, bool dropRequestIds)
    {
        Packet packet;
        packet.items.reserve(list.size());
        for (Item *item : list)
            packet.items.append(ItemPointer(item));
        if (dropRequestIds) {
            for (ItemPointer &item : packet.items) {
                if (!item)
                    continue;
                item.detach();
                item->clearRequestId();
            }
        }
        JsonTextWriter writer;
        writer.reserve(packet.items.size() * 192);
        packet.writeJson(writer);
        return writer.takeText();
    }

    // save() as text, each item writing itself.
    void writeJson(JsonTextWriter &writer) const override
    {
        writer.beginObject();
        writer.key(QLatin1String("items"));
        writer.beginArray();
        for (const ItemPointer &item : items) {
            if (item)
                writer.item(*item);
            else
                writer.null();
        }
        writer.endArray();
        writer.endObject();
    }

    QVector<ItemPointer> items;
};

class SynPacket : public ItemPacket<SynItem, SynPacket>
{
};

class AckPacket : public ItemPacket<AckItem, AckPacket>
{
};

} // namespace Quor::Ferlo::Zenkot
