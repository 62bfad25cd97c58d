#pragma once

#include "app/utilities.h"
#include "app/enumhelpers.h"
#include "json/jsonconverters.h"
#include "json/jsonmember.h"
#include "json/jsontextwriter.h"
#include "json/valueshell.h"

#include <QFlags>
#include <QJsonArray>
#include <QJsonObject>
#include <QSharedDataPointer>
#include <QVector>

#include <algorithm>
#include <memory>

// Multi-valued fields of records and their JSON arrays:
// - a flag set QFlags<E> travels as the keys of its set bits, in ascending bit order;
// - a value list of QValueShell<T> holders (small integers) as numbers;
// - a record list of QSharedDataPointer<T> as the records' objects, null for a null entry.
//
// The readers treat the key as required ("not exists", then "invalid type of
// QJsonArray", and nothing read) and never clear the container first: what they
// read follows what it held. A record whose key is optional tests for it
// before calling. Problems are reported by the converters; nothing here throws,
// though a record's fill may.
namespace Quor::Ferlo {

template<typename T>
using JsonValueList = QVector<QSharedDataPointer<QValueShell<T>>>;

template<typename T>
using JsonRecordList = QVector<QSharedDataPointer<T>>;

namespace detail {

inline QJsonArray readJsonArray(const QJsonObject &object, const char *key)
{
    return fromJsonValue<QJsonArray>(readJsonRawValue(object, key, true));
}

// A list writer never reads past the list, whatever count it is given.
template<typename List>
int writableCount(const List &list, int count)
{
    Q_ASSERT(count <= list.size());
    return std::clamp(count, 0, int(list.size()));
}

} // namespace detail

// ORs the value of every key listed under key into flags. A key that E does
// not declare is reported ("unknown key %1 of %2") and skipped: it adds no
// bits. A non-string item is reported as "invalid type of QString" and then,
// as the empty key, the same way.
template<typename E>
void readJsonFlags(QFlags<E> &flags, const QJsonObject &object, const char *key)
{
    const QJsonArray array = ::Quor::Ferlo::detail::readJsonArray(object, key);
    const QMetaEnum meta = ::Quor::Ferlo::detail::enumMeta<E>();
    for (const QJsonValue &item : array) {
        const QString name = fromJsonValue<QString>(item);
        // Looked up as int: -1 is no value of most flag enumerations, so it
        // never becomes an E.
        bool known = false;
        const int value = ::Quor::Ferlo::detail::enumKeyLookup<E>(name, &known);
        if (!known) {
            ::Quor::Ferlo::detail::reportUnknownKey(name, meta);
            continue;
        }
        flags |= QFlags<E>(QFlag(value));
    }
}

// Writes the keys of the set bits under key, bit 0 first. A set bit that has
// no key of its own is left out. An empty result is written only when
// writeEmpty asks for it; otherwise the target keeps what it had.
template<typename E>
void writeJsonFlags(const QFlags<E> &flags, QJsonObject &object, const char *key, bool writeEmpty)
{
    const auto bits = quint32(typename QFlags<E>::Int(flags));
    const QMetaEnum meta = ::Quor::Ferlo::detail::enumMeta<E>();
    QJsonArray array;
    for (unsigned int bit = 0; bit < 32; ++bit) {
        const int single = pow2Round(bit);
        if (!(bits & quint32(single)))
            continue;
        const char *name = meta.valueToKey(single);
        if (name)
            array.append(QString::fromLatin1(name));
    }
    if (!array.isEmpty() || writeEmpty)
        object.insert(QString::fromUtf8(key), array);
}

// The same straight into JSON text, as the member key of the object being written.
template<typename E>
void writeJsonFlags(const QFlags<E> &flags, JsonTextWriter &writer, const char *key, bool writeEmpty)
{
    const auto bits = quint32(typename QFlags<E>::Int(flags));
    if (!bits && !writeEmpty)
        return;
    const QMetaEnum meta = ::Quor::Ferlo::detail::enumMeta<E>();
    const char *names[32];
    int count = 0;
    for (unsigned int bit = 0; bit < 32; ++bit) {
        const int single = pow2Round(bit);
        if (!(bits & quint32(single)))
            continue;
        if (const char *name = meta.valueToKey(single))
            names[count++] = name;
    }
    if (!count && !writeEmpty)
        return;
    writer.key(QLatin1String(key));
    writer.beginArray();
    for (int i = 0; i < count; ++i)
        writer.string(QLatin1String(names[i]));
    writer.endArray();
}

// Appends one holder per array item, each with fromJsonValue<T> of the item
// (a non-number gives 0 after the converter's report).
template<typename T>
void readJsonValueList(JsonValueList<T> &list, const QJsonArray &array)
{
    if (list.isEmpty())
        list.reserve(array.size());
    for (const QJsonValue &item : array)
        list.append(QSharedDataPointer<QValueShell<T>>(readValueShell(fromJsonValue<T>(item))));
}

template<typename T>
void readJsonValueList(JsonValueList<T> &list, const QJsonObject &object, const char *key)
{
    readJsonValueList(list, ::Quor::Ferlo::detail::readJsonArray(object, key));
}

// Writes the values of the first count entries as numbers, also when none.
template<typename T>
void writeJsonValueList(const JsonValueList<T> &list, QJsonObject &object, const char *key, int count)
{
    QJsonArray array;
    const int n = ::Quor::Ferlo::detail::writableCount(list, count);
    for (int i = 0; i < n; ++i) {
        const QValueShell<T> *shell = list.at(i).constData();
        array.append(shell ? QJsonValue(qint64(shell->value)) : QJsonValue());
    }
    object.insert(QString::fromUtf8(key), array);
}

// One entry of a record list: null for a JSON null, otherwise a new T filled
// from the item (from an empty object, after "invalid type of QJsonObject",
// when the item is not an object). A throwing fill drops the record.
template<typename T>
QSharedDataPointer<T> readJsonObjectEntry(const QJsonValue &item)
{
    if (item.isNull())
        return QSharedDataPointer<T>();
    auto record = std::make_unique<T>();
    record->fill(fromJsonValue<QJsonObject>(item));
    return QSharedDataPointer<T>(record.release());
}

// Item i of array as readJsonObjectEntry reads it; an object item is read
// through scratch, without a QJsonValue of its own.
template<typename T>
QSharedDataPointer<T> readJsonObjectItem(const QJsonArray &array, int i, QJsonObject &scratch)
{
    switch (jsonArrayItem(array, i, scratch)) {
    case JsonItemKind::Null:
        return QSharedDataPointer<T>();
    case JsonItemKind::Object: {
        auto record = std::make_unique<T>();
        record->fill(scratch);
        return QSharedDataPointer<T>(record.release());
    }
    case JsonItemKind::Other:
        break;
    }
    return readJsonObjectEntry<T>(array.at(i));
}

// Appends one entry per array item: null for a JSON null, otherwise a new T
// filled from the item (from an empty object, after "invalid type of
// QJsonObject", when the item is not an object). If a fill throws, the
// entries read before stay and the record under construction is dropped.
template<typename T>
void readJsonObjectList(JsonRecordList<T> &list, const QJsonArray &array)
{
    if (list.isEmpty())
        list.reserve(array.size());
    QJsonObject scratch;
    for (int i = 0; i < array.size(); ++i)
        list.append(readJsonObjectItem<T>(array, i, scratch));
}

template<typename T>
void readJsonObjectList(JsonRecordList<T> &list, const QJsonObject &object, const char *key)
{
    readJsonObjectList(list, ::Quor::Ferlo::detail::readJsonArray(object, key));
}

// Writes the first count entries (each record's save, null for a null entry)
// under key, also when none.
template<typename T>
void writeJsonObjectList(const JsonRecordList<T> &list, QJsonObject &object, const char *key, int count)
{
    QJsonArray array;
    const int n = ::Quor::Ferlo::detail::writableCount(list, count);
    for (int i = 0; i < n; ++i) {
        const T *record = list.at(i).constData();
        array.append(record ? QJsonValue(record->save()) : QJsonValue());
    }
    object.insert(QString::fromUtf8(key), array);
}

} // namespace Quor::Ferlo
