#pragma once

#include "app/enumhelpers.h"
#include "json/jsonconverters.h"
#include "json/jsonerror.h"
#include "json/jsonlists.h"
#include "json/jsonmember.h"
#include "json/jsonmembers.h"
#include "json/jsonreaders.h"
#include "json/valueshell.h"

#include <QColor>
#include <QFlags>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QSharedDataPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVarLengthArray>
#include <QVector3D>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>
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
    // Reads the field from its member, found in the object beforehand
    // (undefined when the object has none).
    std::function<void(C &, const QJsonObject &, const QJsonValue &)> read;
    // Adds the field's current value to a description (see Attributes::describe).
    std::function<void(const C &, QJsonObject &)> show;

    FieldSpec(const char *fieldKey, std::function<void(C &, const QJsonObject &, const QJsonValue &)> reader,
              std::function<void(const C &, QJsonObject &)> shower)
        : key(fieldKey), read(std::move(reader)), show(std::move(shower))
    {
    }

    // A field of a base record, as a field of the derived one.
    template<typename B, typename = std::enable_if_t<std::is_base_of_v<B, C> && !std::is_same_v<B, C>>>
    FieldSpec(const FieldSpec<B> &base) : key(base.key), read(base.read), show(base.show)
    {
    }
};

// The fields of a record in reading order, with their keys sorted once so
// that an object's members are matched in one pass (see readFields).
template<typename C>
class FieldTable
{
public:
    FieldTable() = default;
    FieldTable(std::initializer_list<FieldSpec<C>> fields) : FieldTable(std::vector<FieldSpec<C>>(fields)) {}
    // The fields shared with other records first, then the record's own.
    template<typename B>
    FieldTable(const std::vector<FieldSpec<B>> &shared, std::initializer_list<FieldSpec<C>> own)
        : FieldTable(joined(shared, own))
    {
    }
    explicit FieldTable(std::vector<FieldSpec<C>> fields)
        : m_fields(std::move(fields))
    {
        for (const FieldSpec<C> &field : m_fields)
            m_keys.push_back(QLatin1String(field.key));
        std::sort(m_keys.begin(), m_keys.end(), [](QLatin1String a, QLatin1String b) {
            return std::string_view(a.data(), size_t(a.size())) < std::string_view(b.data(), size_t(b.size()));
        });
        m_keys.erase(std::unique(m_keys.begin(), m_keys.end()), m_keys.end());
        for (const FieldSpec<C> &field : m_fields)
            m_slots.push_back(int(std::lower_bound(m_keys.begin(), m_keys.end(), QLatin1String(field.key),
                                                   [](QLatin1String a, QLatin1String b) {
                                                       return std::string_view(a.data(), size_t(a.size()))
                                                              < std::string_view(b.data(), size_t(b.size()));
                                                   })
                                  - m_keys.begin()));
    }

    auto begin() const { return m_fields.begin(); }
    auto end() const { return m_fields.end(); }
    size_t size() const { return m_fields.size(); }
    const FieldSpec<C> &at(size_t i) const { return m_fields[i]; }

    // The distinct keys in ascending byte order, and where each field's is.
    const std::vector<QLatin1String> &sortedKeys() const { return m_keys; }
    int slot(size_t field) const { return m_slots[field]; }
    // The members of the last object read in one pass (see jsonMembersInOrder).
    JsonMemberShape &shape() const { return m_shape; }

private:
    template<typename B>
    static std::vector<FieldSpec<C>> joined(const std::vector<FieldSpec<B>> &shared,
                                            std::initializer_list<FieldSpec<C>> own)
    {
        std::vector<FieldSpec<C>> fields(shared.begin(), shared.end());
        fields.insert(fields.end(), own.begin(), own.end());
        return fields;
    }

    std::vector<FieldSpec<C>> m_fields;
    std::vector<QLatin1String> m_keys;
    std::vector<int> m_slots;
    mutable JsonMemberShape m_shape;
};

// Finds the members of all fields first, in one pass over the object where
// its keys allow (else one lookup per key), then reads the fields in table
// order: the same values, and so the same records and warnings, either way.
template<typename C>
void readFields(C &record, const FieldTable<C> &table, const QJsonObject &object)
{
    const std::vector<QLatin1String> &keys = table.sortedKeys();
    JsonMemberValues members(qsizetype(keys.size()));
    if (!jsonOnePassReading()
        || !jsonMembersInOrder(object, keys.data(), qsizetype(keys.size()), members.data(), &table.shape())) {
        for (size_t k = 0; k < keys.size(); ++k)
            members[qsizetype(k)] = jsonMember(object, keys[k]);
    }
    for (size_t i = 0; i < table.size(); ++i)
        table.at(i).read(record, object, members[table.slot(i)]);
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
    } else if constexpr (std::is_same_v<T, QUuid>) {
        return value.toString();
    } else if constexpr (std::is_same_v<T, QVector3D>) {
        return QJsonObject{{QStringLiteral("x"), value.x()}, {QStringLiteral("y"), value.y()},
                           {QStringLiteral("z"), value.z()}};
    } else {
        static_assert(unsupportedField<T>, "no description for this field type");
        return QJsonValue();
    }
}

template<typename N, typename = void>
struct Describable : std::false_type
{
};

template<typename N>
struct Describable<N, std::void_t<decltype(std::declval<const N &>().describe())>> : std::true_type
{
};

template<typename N, typename = void>
struct Tabled : std::false_type
{
};

template<typename N>
struct Tabled<N, std::void_t<decltype(N::ownFields())>> : std::true_type
{
};

// A record without a description of its own shows its table's fields.
template<typename N>
QJsonValue recordView(const QSharedDataPointer<N> &record)
{
    const N *data = record.constData();
    if (!data)
        return QJsonValue();
    if constexpr (Describable<N>::value) {
        return data->describe();
    } else {
        static_assert(Tabled<N>::value, "no description for this record");
        QJsonObject out;
        for (const auto &field : N::ownFields())
            field.show(*data, out);
        return out;
    }
}

// The value of a key of E given as ASCII text where the document keeps it,
// without making a QString: false when the text is not stored so or is no
// plain key of E, which the caller then reads the usual way.
template<typename E>
bool storedEnumKey(const QJsonValue &value, E &out)
{
    const QLatin1String text = jsonAsciiText(value);
    if (text.isNull())
        return false;
    // Keyed by views of the meta-object's own key texts, which live as long
    // as the program: a lookup makes no QByteArray (fromRawData allocates).
    static const QHash<QLatin1String, int> keys = [] {
        QHash<QLatin1String, int> map;
        const QMetaEnum meta = ::Quor::Ferlo::detail::enumMeta<E>();
        for (int i = meta.keyCount() - 1; i >= 0; --i) // the first of equal keys wins, as in enumKeys
            map.insert(QLatin1String(meta.key(i)), meta.value(i));
        return map;
    }();
    const auto found = keys.constFind(text);
    if (found == keys.constEnd())
        return false;
    out = E(*found);
    return true;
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
    return {key,
            [member](C &record, const QJsonObject &, const QJsonValue &value) {
                readJsonMember(value, record.*member, true);
            },
            [member, key](const C &record, QJsonObject &out) {
                out.insert(detail::keyText(key), detail::viewOf(record.*member));
            }};
}

template<typename C, typename T>
FieldSpec<C> optional(T C::*member, const char *key)
{
    FieldSpec<C> fieldSpec = required(member, key);
    fieldSpec.read = [member](C &record, const QJsonObject &, const QJsonValue &value) {
        readJsonMember(value, record.*member, false);
    };
    return fieldSpec;
}

// Required only while the record says so (read after the fields it depends on).
template<typename C, typename T>
FieldSpec<C> requiredWhen(T C::*member, const char *key, bool (*condition)(const typename detail::NonDeduced<C>::type &))
{
    FieldSpec<C> fieldSpec = required(member, key);
    fieldSpec.read = [member, condition](C &record, const QJsonObject &, const QJsonValue &value) {
        readJsonMember(value, record.*member, condition(record));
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
            [member](C &record, const QJsonObject &, const QJsonValue &value) {
                if (!value.isUndefined())
                    record.*member = readValueShell(fromJsonValue<T>(value));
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
            [member](C &record, const QJsonObject &, const QJsonValue &value) {
                if (hasJsonValue(value))
                    record.*member = N::create(fromJsonValue<QJsonObject>(value));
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
    fieldSpec.read = [readNested](C &record, const QJsonObject &object, const QJsonValue &value) {
        if (value.isUndefined())
            throw JsonError(QStringLiteral("not exists"));
        readNested(record, object, value);
    };
    return fieldSpec;
}

template<typename C, typename N>
FieldSpec<C> recordList(JsonRecordList<N> C::*member, const char *key)
{
    return {key,
            [member](C &record, const QJsonObject &, const QJsonValue &value) {
                if (hasJsonValue(value))
                    readJsonObjectList(record.*member, fromJsonValue<QJsonArray>(value));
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
            [member](C &record, const QJsonObject &, const QJsonValue &value) {
                if (hasJsonValue(value))
                    readJsonValueList(record.*member, fromJsonValue<QJsonArray>(value));
            },
            [member, key](const C &record, QJsonObject &out) {
                QJsonArray array;
                for (const Shell<T> &entry : record.*member)
                    array.append(entry ? detail::viewOf(entry.constData()->value) : QJsonValue());
                out.insert(detail::keyText(key), array);
            }};
}

// An enumeration given by its key string, required: an absent or non-string
// key is reported and looked up as the empty key.
template<typename C, typename E>
FieldSpec<C> enumKey(E C::*member, const char *key)
{
    return {key,
            [member](C &record, const QJsonObject &, const QJsonValue &value) {
                if (detail::storedEnumKey(value, record.*member))
                    return;
                QString text;
                readJsonMember(value, text, true);
                record.*member = enumKeyToValue<E>(text);
            },
            [member, key](const C &record, QJsonObject &out) {
                out.insert(detail::keyText(key), detail::viewOf(record.*member));
            }};
}

// A field read by the record's own function from its member (undefined when
// absent), and shown by its own function, if any.
template<typename C>
FieldSpec<C> custom(const char *key, void (*read)(typename detail::NonDeduced<C>::type &, const QJsonValue &),
                    void (*show)(const typename detail::NonDeduced<C>::type &, QJsonObject &) = nullptr)
{
    return {key, [read](C &record, const QJsonObject &, const QJsonValue &value) { read(record, value); },
            [show](const C &record, QJsonObject &out) {
                if (show)
                    show(record, out);
            }};
}

template<typename C, typename E>
FieldSpec<C> flagSet(QFlags<E> C::*member, const char *key)
{
    return {key,
            [member, key](C &record, const QJsonObject &object, const QJsonValue &value) {
                if (hasJsonValue(value))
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

// The same after fields shared with other records (a vector of field specs
// of the record or of one of its bases): FERLO_FIELD_TABLE_AFTER(Label, nodeFields(), required(...)).
#define FERLO_FIELD_TABLE_AFTER(Class, shared, ...)                                                                \
    const ::Quor::Ferlo::Bam::FieldTable<Class> &Class::ownFields()                                                \
    {                                                                                                              \
        using C = Class;                                                                                           \
        using namespace ::Quor::Ferlo::Bam::Fields;                                                                \
        static const ::Quor::Ferlo::Bam::FieldTable<Class> table(shared, {__VA_ARGS__});                           \
        return table;                                                                                              \
    }

// Class::fill as one pass through Class::ownFields().
#define FERLO_FILL_BY_TABLE(Class)                                                                                 \
    void Class::fill(const QJsonObject &object)                                                                    \
    {                                                                                                              \
        ::Quor::Ferlo::Bam::readFields(*this, ownFields(), object);                                                \
    }
