#pragma once

#include "app/enumhelpers.h"
#include "json/jsonreaders.h"
#include "json/valueshell.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QSharedDataPointer>
#include <QString>
#include <QUuid>

#include <type_traits>

// Reading and writing of the single fields of the chart and journal records.
// Optional fields are QValueShell holders: a key that is present gives a new
// holder (replacing the old one), an absent key leaves the holder alone, and
// only a set holder is written.
namespace Quor::Ferlo::Bam {

template<typename T>
using OptionalField = QSharedDataPointer<QValueShell<T>>;

// The JSON form of one field value: date-times as ISO 8601 with milliseconds,
// UUIDs braced, enumerations by key, numbers and flags as they are.
template<typename T>
QJsonValue historyJsonValue(const T &value)
{
    if constexpr (std::is_same_v<T, QDateTime>)
        return value.toString(Qt::ISODateWithMs);
    else if constexpr (std::is_same_v<T, QUuid>)
        return value.toString();
    else if constexpr (std::is_enum_v<T>)
        return enumValueToKey(value);
    else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, QString> || std::is_same_v<T, QJsonObject>)
        return value;
    else
        return double(value);
}

template<typename T>
void readOptionalField(const QJsonObject &object, OptionalField<T> &field, const char *key)
{
    const QJsonValue value = jsonMember(object, key);
    if (!value.isUndefined())
        field = new QValueShell<T>(fromJsonValue<T>(value));
}

template<typename T>
void writeOptionalField(QJsonObject &object, const OptionalField<T> &field, const char *key)
{
    if (field)
        object.insert(QLatin1String(key), historyJsonValue(field->value));
}

template<typename T>
void writeField(QJsonObject &object, const T &value, const char *key)
{
    object.insert(QLatin1String(key), historyJsonValue(value));
}

// The warning of a payload key of the wrong JSON kind ("data is not object"),
// a read report (a ReadReports::Collector keeps it).
void reportWrongPayload(const QString &text);

} // namespace Quor::Ferlo::Bam
