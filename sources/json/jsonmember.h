#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

namespace Quor::Ferlo {

// One member of an object by its key: the value, or an undefined value when
// the object has no such member. The same result as QJsonObject::value(key).
//
// The records of a project are read member by member, a handful of members
// per object and some hundred thousand objects per project; Qt's own lookup
// compares keys character by character through a UTF-8 decoder, which made
// the lookups the largest cost of reading a project after the parse itself.
// This one compares the stored key bytes directly and goes back to Qt's
// lookup for objects with many members.
QJsonValue jsonMember(const QJsonObject &object, QLatin1String key);

inline QJsonValue jsonMember(const QJsonObject &object, const char *key)
{
    return jsonMember(object, QLatin1String(key));
}

// What item i (0 <= i < size) of an array is, for the record list readers,
// without the QJsonValue that QJsonArray::at makes: an object (then object
// shares its storage, as QJsonValue::toObject would), null, or anything else
// (object left alone).
enum class JsonItemKind { Object, Null, Other };
JsonItemKind jsonArrayItem(const QJsonArray &array, qsizetype i, QJsonObject &object);

// Whether the object has the member (null included).
inline bool hasJsonMember(const QJsonObject &object, const char *key)
{
    return !jsonMember(object, QLatin1String(key)).isUndefined();
}

} // namespace Quor::Ferlo
