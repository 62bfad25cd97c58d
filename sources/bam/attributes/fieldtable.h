#pragma once

#include "app/enumhelpers.h"
#include "json/jsonconverters.h"
#include "json/jsonerror.h"
#include "json/jsonlists.h"
#include "json/jsonmember.h"
#include "json/jsonreaders.h"
#include "json/valueshell.h"

#include <QColor>
#include <QFlags>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>

#include <cmath>
#include <functional>
#include <type_traits>
#include <vector>

// The field tables of the attribute, descriptor and nested records. Each record
// lists its own fields once, in reading order, with the key, the member and the
// kind of the field; reading and the record's description both walk that list,
// so a record never spells out its reading by hand.
//
// Kinds (what an absent or null key does):
// - required: absent reports "not exists" and gives the type's empty value;
// - optional: absent leaves the field; present with null reports the type;
// - optionalValue: absent leaves the shell pointer; present makes a new shell,
//   holding the converter's fallback when the value is mistyped or null;
// - nested, recordList, valueList, flagSet: absent or null leaves the field;
// - requiredNested: absent throws JsonError("not exists"), null leaves the field.
namespace Quor::Ferlo::Bam {

template<typename T>
using Shell = QSharedDataPointer<QValueShell<T>>;

template<typename C>
struct FieldSpec
{
    const char *key;
    std::function<void(C &, const QJsonObject &)> read;
    // Adds the field's current value to a description (see Attributes::describe).
    std::function<void(const C &, QJsonObject &)> show;
};

template<typename C>
using FieldTable = std::vector<FieldSpec<C>>;

template<typename C>
void readFields(C &record, const FieldTable<C> &table, const QJsonObject &object)
{
    for (const FieldSpec<C> &field : table)
        field.read(record, object);
}

template<typename C>
void showFields(const C &record, const FieldTable<C> &table, QJsonObject &out)
{
    for (const FieldSpec<C> &field : table)
        field.show(record, out);
}

namespace detail {

template<typename>
inline constexpr bool unsupportedField = false;

// Keeps a parameter out of template argument deduction.
template<typename T>
struct NonDeduced
{
    using type = T;
};

inline QString keyText(const char *key)
{
    return QString::fromLatin1(key);
}

// How a plain value shows in a description: numbers as numbers, a character
// as its code, enumerations by key, an unset address or invalid colour as null.
template<typename T>
QJsonValue viewOf(const T &value)
{
    if constexpr (std::is_same_v<T, bool>) {
        return value;
    } else if constexpr (std::is_same_v<T, char>) {
        return int(uchar(value));
    } else if constexpr (std::is_enum_v<T>) {
        const QString key = enumValueToKey(value);
        return key.isNull() ? QJsonValue(int(value)) : QJsonValue(key);
    } else if constexpr (std::is_integral_v<T>) {
        return double(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        return std::isnan(value) ? QJsonValue(QStringLiteral("nan")) : QJsonValue(double(value));
    } else if constexpr (std::is_same_v<T, QString>) {
        return value;
    } else if constexpr (std::is_same_v<T, QUrl>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, QHostAddress>) {
        return value.isNull() ? QJsonValue() : QJsonValue(value.toString());
    } else if constexpr (std::is_same_v<T, QColor>) {
        return value.isValid() ? QJsonValue(value.name(QColor::HexArgb)) : QJsonValue();
    } else {
        static_assert(unsupportedField<T>, "no description for this field type");
        return QJsonValue();
    }
}

template<typename N>
QJsonValue recordView(const QSharedDataPointer<N> &record)
{
    const N *data = record.constData();
    return data ? QJsonValue(data->describe()) : QJsonValue();
}

// A password or similar: read like any text, shown only as set or empty.
template<typename C>
FieldSpec<C> masked(FieldSpec<C> fieldSpec, QString C::*member)
{
    const char *key = fieldSpec.key;
    fieldSpec.show = [member, key](const C &record, QJsonObject &out) {
        out.insert(keyText(key), (record.*member).isEmpty() ? QString() : QStringLiteral("********"));
    };
    return fieldSpec;
}

} // namespace detail

// The field kinds, used inside FERLO_FIELD_TABLE.
namespace Fields {

template<typename C, typename T>
FieldSpec<C> required(T C::*member, const char *key)
{
    return {key, [member, key](C &record, const QJsonObject &object) { readJsonField(object, record.*member, key, true); },
            [member, key](const C &record, QJsonObject &out) {
                out.insert(detail::keyText(key), detail::viewOf(record.*member));
            }};
}

template<typename C, typename T>
FieldSpec<C> optional(T C::*member, const char *key)
{
    FieldSpec<C> fieldSpec = required(member, key);
    fieldSpec.read = [member, key](C &record, const QJsonObject &object) {
        readJsonField(object, record.*member, key, false);
    };
    return fieldSpec;
}

// Required only while the record says so (read after the fields it depends on).
template<typename C, typename T>
FieldSpec<C> requiredWhen(T C::*member, const char *key, bool (*condition)(const typename detail::NonDeduced<C>::type &))
{
    FieldSpec<C> fieldSpec = required(member, key);
    fieldSpec.read = [member, key, condition](C &record, const QJsonObject &object) {
        readJsonField(object, record.*member, key, condition(record));
    };
    return fieldSpec;
}


template<typename C>
FieldSpec<C> requiredSecret(QString C::*member, const char *key)
{
    return detail::masked(required(member, key), member);
}

template<typename C>
FieldSpec<C> optionalSecret(QString C::*member, const char *key)
{
    return detail::masked(optional(member, key), member);
}

template<typename C, typename T>
FieldSpec<C> optionalValue(Shell<T> C::*member, const char *key)
{
    return {key,
            [member, key](C &record, const QJsonObject &object) {
                if (!hasJsonMember(object, key))
                    return;
                record.*member = new QValueShell<T>(readJsonValue<T>(object, key, false));
            },
            [member, key](const C &record, QJsonObject &out) {
                if (const QValueShell<T> *shell = (record.*member).constData())
                    out.insert(detail::keyText(key), detail::viewOf(shell->value));
            }};
}

template<typename C, typename N>
FieldSpec<C> nested(QSharedDataPointer<N> C::*member, const char *key)
{
    return {key,
            [member, key](C &record, const QJsonObject &object) {
                if (!hasJsonValue(object, key))
                    return;
                record.*member = N::create(fromJsonValue<QJsonObject>(jsonMember(object, key)));
            },
            [member, key](const C &record, QJsonObject &out) {
                out.insert(detail::keyText(key), detail::recordView(record.*member));
            }};
}

// A nested record whose key must be there: its absence ends the record's
// reading with the exception (the keys after it are not read).
template<typename C, typename N>
FieldSpec<C> requiredNested(QSharedDataPointer<N> C::*member, const char *key)
{
    FieldSpec<C> fieldSpec = nested(member, key);
    const auto readNested = fieldSpec.read;
    fieldSpec.read = [readNested, key](C &record, const QJsonObject &object) {
        if (!hasJsonMember(object, key))
            throw JsonError(QStringLiteral("not exists"));
        readNested(record, object);
    };
    return fieldSpec;
}

template<typename C, typename N>
FieldSpec<C> recordList(JsonRecordList<N> C::*member, const char *key)
{
    return {key,
            [member, key](C &record, const QJsonObject &object) {
                if (hasJsonValue(object, key))
                    readJsonObjectList(record.*member, object, key);
            },
            [member, key](const C &record, QJsonObject &out) {
                QJsonArray array;
                for (const QSharedDataPointer<N> &entry : record.*member)
                    array.append(detail::recordView(entry));
                out.insert(detail::keyText(key), array);
            }};
}

template<typename C, typename T>
FieldSpec<C> valueList(JsonValueList<T> C::*member, const char *key)
{
    return {key,
            [member, key](C &record, const QJsonObject &object) {
                if (hasJsonValue(object, key))
                    readJsonValueList(record.*member, object, key);
            },
            [member, key](const C &record, QJsonObject &out) {
                QJsonArray array;
                for (const Shell<T> &entry : record.*member)
                    array.append(entry ? detail::viewOf(entry.constData()->value) : QJsonValue());
                out.insert(detail::keyText(key), array);
            }};
}

template<typename C, typename E>
FieldSpec<C> flagSet(QFlags<E> C::*member, const char *key)
{
    return {key,
            [member, key](C &record, const QJsonObject &object) {
                if (hasJsonValue(object, key))
                    readJsonFlags(record.*member, object, key);
            },
            [member, key](const C &record, QJsonObject &out) { writeJsonFlags(record.*member, out, key, true); }};
}

} // namespace Fields

} // namespace Quor::Ferlo::Bam

// Defines Class::ownFields() from the listed field specs; inside the list the
// record is called C: FERLO_FIELD_TABLE(PowerDesc, required(&C::power, "power")).
#define FERLO_FIELD_TABLE(Class, ...)                                                                              \
    const ::Quor::Ferlo::Bam::FieldTable<Class> &Class::ownFields()                                                \
    {                                                                                                              \
        using C = Class;                                                                                           \
        using namespace ::Quor::Ferlo::Bam::Fields;                                                                \
        static const ::Quor::Ferlo::Bam::FieldTable<Class> table{__VA_ARGS__};                                     \
        return table;                                                                                              \
    }
