/*
 * Reads and writes the sample records as JSON objects, member by member. Reading hands each key to
 * a reader with a flag saying whether it is required, and the kind goes through the fromJsonValue
 * specialisation defined first. Saving builds a new object and leaves out unset optional members.
 */
#include "samplerecords.h"

using namespace Quor::Ferlo;

namespace Quor::Ferlo {
template<>
Sample::Kind::Enum fromJsonValue<Sample::Kind::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "Kind::Enum", Sample::Kind::Unknown);
}
} // namespace Quor::Ferlo

namespace Sample {

void Dish::fill(const QJsonObject &object)
{
    readJsonField(object, name, "name", true);
    readJsonField(object, id, "id", true);
    readJsonField(object, limit, "limit", false);
    readJsonField(object, weight, "weight", false);
    readJsonField(object, cooked, "cooked", false);
    readJsonField(object, kind, "kind", false);
    // With the key absent the reader is skipped, so the list keeps what it held before fill.
    if (object.contains(QLatin1String("tastes")))
        readJsonFlags(tastes, object, "tastes");
    if (object.contains(QLatin1String("path")))
        readJsonValueList(path, object, "path");
    if (object.contains(QLatin1String("sides")))
        readJsonObjectList(sides, object, "sides");
    readJsonField(object, &Dish::setSpicy, "spicy", this, false);
    readJsonField(object, &Dish::setColour, "colour", this, false);
}

QJsonObject Dish::save() const
{
    QJsonObject object;
    object.insert("name", name);
    object.insert("id", id);
    // qint64 holds the whole quint32 range, so 4294967295 is written as itself and not as -1.
    object.insert("limit", qint64(limit));
    object.insert("weight", weight);
    if (cooked.isValid())
        object.insert("cooked", cooked.toUTC().toString(Qt::ISODateWithMs));
    object.insert("kind", enumValueToKey(kind));
    writeJsonFlags(tastes, object, "tastes", false);
    writeJsonValueList(path, object, "path", path.size());
    if (!sides.isEmpty())
        writeJsonObjectList(sides, object, "sides", sides.size());
    // Tests the pointer, not the value: a set false is still written.
    if (spicy)
        object.insert("spicy", spicy->value);
    if (colour)
        object.insert("colour", colour->value.name(QColor::HexArgb));
    return object;
}

void Note::fill(const QJsonObject &object)
{
    readJsonField(object, text, "text", true);
}

} // namespace Sample
