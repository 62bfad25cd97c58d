#pragma once

#include <QDebug>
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
    const QMetaObject *meta = qt_getEnumMetaObject(E());
    return meta->enumerator(meta->indexOfEnumerator("Enum"));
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

// The report of a key that E does not declare.
inline void reportUnknownKey(const QString &key, const QMetaEnum &meta)
{
    QMessageLogger(nullptr, 0, nullptr).critical()
        << QString("unknown key %1 of %2").arg(key, QLatin1String(meta.scope()));
}

} // namespace detail

// Key to value; an undeclared key logs "unknown key %1 of %2" at critical level and yields -1.
template<typename E>
E enumKeyToValue(const QString &key)
{
    const QMetaEnum meta = detail::enumMeta<E>();
    bool ok = false;
    const int value = meta.keyToValue(key.toUtf8().constData(), &ok);
    if (!ok)
        detail::reportUnknownKey(key, meta);
    return E(value);
}

// Key to value without a message; ok tells whether the key was found.
template<typename E>
E tryEnumKeyToValue(const QString &key, bool *ok)
{
    const QMetaEnum meta = detail::enumMeta<E>();
    return E(meta.keyToValue(key.toUtf8().constData(), ok));
}

// Value to key; a value without a key (or a combination of flags) gives a null string.
template<typename E>
QString enumValueToKey(const E &value)
{
    const QMetaEnum meta = detail::enumMeta<E>();
    const char *key = meta.valueToKey(detail::enumAsInt(value));
    return key ? QString::fromLatin1(key) : QString();
}

} // namespace Quor::Ferlo
