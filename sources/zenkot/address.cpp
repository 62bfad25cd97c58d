/*
 * Turns a function unit's address into JSON and back, and into a short text key and back. fill()
 * reads the members; save() and writeJson() produce the same set, one as an object and one as
 * text, so a member added to one belongs in the other too. fill() does not touch withPath, so a
 * path that was read is written again only if the caller sets that flag.
 */
#include "zenkot/address.h"

#include "app/enumhelpers.h"
#include "json/jsonreaders.h"
#include "json/jsontextwriter.h"
#include "zenkot/classid.h"

#include <QJsonArray>

namespace Quor::Ferlo::Zenkot {

void Address::fill(const QJsonObject &object)
{
    readJsonField(object, id, "id", true);
    readJsonField(object, classId, "class", true);
    if (object.contains(QLatin1String("tag")))
        tag = fromJsonValue<QString>(object.value(QLatin1String("tag")));
    if (hasJsonValue(object, "path"))
        readJsonValueList(path, object, "path");
}

QJsonObject Address::save() const
{
    QJsonObject object;
    object.insert(QLatin1String("id"), id);
    object.insert(QLatin1String("class"), classId);
    // Tests for null, not for empty: an empty but non-null tag is still written, as "".
    if (!tag.isNull())
        object.insert(QLatin1String("tag"), tag);
    if (withPath) {
        QJsonArray array;
        // A null entry becomes 0 instead of being skipped, so the owners after it keep their
        // positions.
        for (const auto &entry : path)
            array.append(entry ? entry->value : 0);
        object.insert(QLatin1String("path"), array);
    }
    return object;
}

// The members of save(), in its (sorted) order.
void Address::writeJson(JsonTextWriter &writer) const
{
    writer.beginObject();
    writer.key(QLatin1String("class"));
    writer.integer(classId);
    writer.key(QLatin1String("id"));
    writer.integer(id);
    if (withPath) {
        writer.key(QLatin1String("path"));
        writer.beginArray();
        for (const auto &entry : path)
            writer.integer(entry ? entry->value : 0);
        writer.endArray();
    }
    if (!tag.isNull()) {
        writer.key(QLatin1String("tag"));
        writer.string(tag);
    }
    writer.endObject();
}

QString addressKey(const Address &address)
{
    // Id 5, class key Foo_Bar and tag x give "5:Foo/Bar/x".
    QString key = enumValueToKey(ClassId::Enum(address.classId));
    key.replace(QLatin1Char('_'), QLatin1Char('/'));
    const QString text = QString::number(address.id) + QLatin1Char(':') + key;
    return address.tag.isNull() ? text : text + QLatin1Char('/') + address.tag;
}

bool parseAddressKey(const QString &text, qint32 &id, qint32 &classId, QString &tag)
{
    // Exactly one colon may occur, so a tag that contains one is refused.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    bool ok = false;
    id = parts[0].toInt(&ok, 10);
    if (!ok)
        return false;
    const QStringList classParts = parts[1].split(QLatin1Char('/'));
    if (classParts.size() != 2 && classParts.size() != 3)
        return false;
    classId = int(tryEnumKeyToValue<ClassId::Enum>(classParts[0] + QLatin1Char('_') + classParts[1], &ok));
    if (!ok)
        return false;
    // Without a third part, tag keeps what the caller passed in.
    if (classParts.size() == 3)
        tag = classParts[2];
    return true;
}

} // namespace Quor::Ferlo::Zenkot
