#pragma once

#include "json/jsonconverters.h"
#include "json/jsonreport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>

// Reading a record's members in one pass over its object, where the readers of
// jsonreaders.h look each member up on its own.
namespace Quor::Ferlo {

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

// Whether a member found is there with a value other than null.
inline bool hasJsonValue(const QJsonValue &member)
{
    return !member.isUndefined() && !member.isNull();
}

// A member found (undefined when absent) into a plain field, as
// readJsonField(object, field, key, required) does with the member it looks up.
template<typename T>
void readJsonMember(const QJsonValue &member, T &field, bool required)
{
    if (member.isUndefined()) {
        if (!required)
            return;
        JsonReport::notExists();
        field = T();
        return;
    }
    field = fromJsonValue<T>(member);
}

} // namespace Quor::Ferlo
