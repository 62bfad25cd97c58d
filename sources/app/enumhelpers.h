#pragma once

#include "app/readreports.h"

#include <QDebug>
#include <QHash>
#include <QMetaEnum>
#include <QString>

#include <type_traits>

// Enumerations travel outside the process by key. Each is a gadget class with
// one plain enumeration named Enum registered with Q_ENUM; the helpers take
// that nested type. Keys compare case-sensitively; "Class::Key" with the
// class's full name, or "::Key", also matches.
namespace Quor::Ferlo {

namespace detail {

template<typename E>
QMetaEnum enumMeta()
{
    // Looked up once per enumeration: every key read passes here.
    static const QMetaEnum enumerator = [] {
        const QMetaObject *meta = qt_getEnumMetaObject(E());
        return meta->enumerator(meta->indexOfEnumerator("Enum"));
    }();
    return enumerator;
}

// QMetaEnum::keyToValue of key in UTF-8; short ASCII keys (all the protocol's)
// go through a buffer on the stack.
inline int keyToValue(const QMetaEnum &meta, const QString &key, bool *ok)
{
    char buffer[64];
    const int size = key.size();
    if (size < int(sizeof buffer)) {
        const QChar *text = key.constData();
        int i = 0;
        for (; i < size && text[i].unicode() - 1u < 0x7Fu; ++i)
            buffer[i] = char(text[i].unicode());
        if (i == size) {
            buffer[size] = 0;
            return meta.keyToValue(buffer, ok);
        }
    }
    return meta.keyToValue(key.toUtf8().constData(), ok);
}

template<typename E>
int enumAsInt(E value)
{
    // Narrow underlying types (an 8-bit flag) widen without sign extension.
    using U = std::underlying_type_t<E>;
    if constexpr (sizeof(U) < sizeof(int))
        return int(std::make_unsigned_t<U>(value));
    else
        return int(value);
}

// The plain keys of E and their values, built once: QMetaEnum::keyToValue
// compares the key with every key of E in turn, and some enumerations have
// hundreds.
template<typename E>
const QHash<QString, int> &enumKeys()
{
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> map;
        const QMetaEnum meta = enumMeta<E>();
        for (int i = meta.keyCount() - 1; i >= 0; --i) // the first of equal keys wins, as in keyToValue
            map.insert(QString::fromLatin1(meta.key(i)), meta.value(i));
        return map;
    }();
    return keys;
}

// keyToValue of E, through the table for a plain key.
template<typename E>
int enumKeyLookup(const QString &key, bool *ok)
{
    const QHash<QString, int> &keys = enumKeys<E>();
    const auto found = keys.constFind(key);
    if (found != keys.constEnd()) {
        *ok = true;
        return *found;
    }
    return keyToValue(enumMeta<E>(), key, ok); // scoped keys ("Class::Key") and misses
}

// The report of a key that E does not declare.
inline void reportUnknownKey(const QString &key, const QMetaEnum &meta)
{
    ReadReports::report(QString("unknown key %1 of %2").arg(key, QLatin1String(meta.scope())));
}

} // namespace detail

// Key to value; an undeclared key logs "unknown key %1 of %2" at critical level and yields -1.
template<typename E>
E enumKeyToValue(const QString &key)
{
    bool ok = false;
    const int value = ::Quor::Ferlo::detail::enumKeyLookup<E>(key, &ok);
    if (!ok)
        ::Quor::Ferlo::detail::reportUnknownKey(key, ::Quor::Ferlo::detail::enumMeta<E>());
    return E(value);
}

// Key to value without a message; ok tells whether the key was found.
template<typename E>
E tryEnumKeyToValue(const QString &key, bool *ok)
{
    bool found = false;
    const int value = ::Quor::Ferlo::detail::enumKeyLookup<E>(key, &found);
    if (ok)
        *ok = found;
    return E(value);
}

// Value to key; a value without a key (or a combination of flags) gives a null string.
template<typename E>
QString enumValueToKey(const E &value)
{
    const QMetaEnum meta = ::Quor::Ferlo::detail::enumMeta<E>();
    const char *key = meta.valueToKey(::Quor::Ferlo::detail::enumAsInt(value));
    return key ? QString::fromLatin1(key) : QString();
}

} // namespace Quor::Ferlo
