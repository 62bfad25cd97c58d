#pragma once

#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonreaders.h"

#include <QUuid>

namespace Quor::Ferlo::Bam {

// The one-pass field list of a record (bam/attributes/fieldtable.h).
template<typename C>
class FieldTable;

// A project record with an id. No clone of its own: the concrete records add
// JsonObject<T>.
class BamNode : public JsonItem
{
public:
    void fill(const QJsonObject &object) override;

    qint32 id = 0; // "id", required
};

// A project record with an id and a key.
class BamKeyedNode : public BamNode
{
public:
    void fill(const QJsonObject &object) override;

    QUuid key; // "key", required
};

namespace detail {
// The value of an optional member, undefined when it is absent or null.
inline QJsonValue optionalJsonValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = jsonMember(object, key);
    return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
}
} // namespace detail

// The optional parts of the project document: read when key holds a value
// other than null, left as they are otherwise. A nested record is a new one
// (from an empty object when the value is no object).
template<typename T>
void readOptionalRecord(QSharedDataPointer<T> &record, const QJsonObject &object, const char *key)
{
    const QJsonValue value = detail::optionalJsonValue(object, key);
    if (!value.isUndefined())
        record = readJsonObjectEntry<T>(value);
}

template<typename T>
void readOptionalRecords(JsonRecordList<T> &list, const QJsonObject &object, const char *key)
{
    const QJsonValue value = detail::optionalJsonValue(object, key);
    if (!value.isUndefined())
        readJsonObjectList(list, fromJsonValue<QJsonArray>(value));
}

template<typename T>
void readOptionalValues(JsonValueList<T> &list, const QJsonObject &object, const char *key)
{
    const QJsonValue value = detail::optionalJsonValue(object, key);
    if (!value.isUndefined())
        readJsonValueList(list, fromJsonValue<QJsonArray>(value));
}

} // namespace Quor::Ferlo::Bam
