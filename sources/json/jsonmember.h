#pragma once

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

// The members of keys in one pass over the object: values[i] becomes the
// member of keys[i] (undefined when absent), as jsonMember gives it. keys are
// ASCII, distinct and in ascending byte order. Qt 5.15 keeps every object's
// keys sorted and distinct (the parser keeps the last of a repeated key), so
// both walk side by side. For an object whose keys are not all ASCII and
// strictly ascending it returns false and leaves values in no particular
// state: the caller then looks each key up alone, as jsonMember would.
bool jsonMembersInOrder(const QJsonObject &object, const QLatin1String *keys, qsizetype count, QJsonValue *values);

// Whether records read their members in one pass (the default) or by one
// lookup per member, the one pass's fallback; the tests compare the two.
void setJsonOnePassReading(bool enabled);
bool jsonOnePassReading();

// Whether the object has the member (null included).
inline bool hasJsonMember(const QJsonObject &object, const char *key)
{
    return !jsonMember(object, QLatin1String(key)).isUndefined();
}

} // namespace Quor::Ferlo
