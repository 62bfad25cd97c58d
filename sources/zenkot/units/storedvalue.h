#pragma once

#include "zenkot/units/idxval.h"
#include "zenkot/units/storetype.h"

#include <QDateTime>
#include <QFlags>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaType>
#include <QVariant>
#include <QVector>

#include <type_traits>
#include <utility>

namespace Quor::Ferlo {

// The quality of a value: whether anything arrived, whether it is valid,
// whether the controller marked it inconsistent, and when it was stamped.
// Writers stamp first (setStamp) and assign the typed value right after.
class IStoredValueBase
{
public:
    virtual ~IStoredValueBase();

    // Back to empty: IsEmpty, consistent, null time stamp, default value.
    virtual void reset();
    // The typed value (and any history) back to its default; the quality stays.
    virtual void clearValue() = 0;
    virtual QVariant toVariant() const = 0;

    // Value, history and request-pending flag are left alone.
    void setStamp(const QDateTime &time, bool valid, bool inconsistent);
    // IsInvalid; value, time stamp and flags unchanged (an item without payload).
    void invalidate() { m_state = StoreType::IsInvalid; }

    StoreType::Enum state() const { return m_state; }
    bool isEmpty() const { return m_state == StoreType::IsEmpty; }
    bool isInvalid() const { return m_state == StoreType::IsInvalid; }
    bool isValid() const { return m_state == StoreType::IsValid; }
    bool isInconsistent() const { return m_inconsistent; }
    QDateTime timestamp() const { return m_timestamp; }

private:
    StoreType::Enum m_state = StoreType::IsEmpty;
    bool m_inconsistent = false;
    QDateTime m_timestamp;
};

// Adds whether the channel has acknowledged requests that are not yet
// confirmed; the channel keeps it (set on the first pending request, cleared
// when the last one is released).
class IStoredValueWeak : public IStoredValueBase
{
public:
    void reset() override;

    bool isRequestPending() const { return m_requestPending; }
    void setRequestPending() { m_requestPending = true; }
    void clearRequestPending() { m_requestPending = false; }

private:
    bool m_requestPending = false;
};

// A value with a history for the hold-and-confirm cycle of its channel.
class IStoredValue : public IStoredValueWeak
{
public:
    // The current value goes to the end of the history.
    virtual void pushHistory() = 0;
    // With a history, the value takes the entry at index when there is one
    // (0: from before the first preliminary write; -1 keeps the value); the
    // history is emptied in every case.
    virtual void settleHistory(int index) = 0;
};

namespace StoredVariant {

template<typename T, typename = void>
struct HasEquals : std::false_type
{
};
template<typename T>
struct HasEquals<T, std::void_t<decltype(std::declval<const T &>() == std::declval<const T &>())>> : std::true_type
{
};

// Registers T under its declared meta-type name once, with an equality
// comparator when T has one, so that a channel's cached QVariant compares by
// content and not by the bytes of the holder.
template<typename T>
int registerOnce()
{
    static const int id = [] {
        const int typeId = qRegisterMetaType<T>();
        if constexpr (HasEquals<T>::value && !QMetaTypeId2<T>::IsBuiltIn) {
            if (!QMetaType::hasRegisteredComparators(typeId))
                QMetaType::registerEqualsComparator<T>();
        }
        return typeId;
    }();
    return id;
}

template<typename T>
struct IsFlags : std::false_type
{
};
template<typename E>
struct IsFlags<QFlags<E>> : std::true_type
{
};

template<typename T>
struct IsIdxValVector : std::false_type
{
};
template<typename T>
struct IsIdxValVector<QVector<IdxVal<T>>> : std::true_type
{
};

// Enumerations travel as their number, flag sets as their mask, indexed
// vectors as [{"idx", "val"}, ...]; every other type wraps itself under its
// registered meta-type (scalars keep their exact type).
template<typename T>
QVariant convert(const T &value)
{
    if constexpr (std::is_enum_v<T>) {
        return QVariant(int(value));
    } else if constexpr (IsFlags<T>::value) {
        return QVariant(uint(typename T::Int(value)));
    } else if constexpr (IsIdxValVector<T>::value) {
        QJsonArray array;
        for (const auto &pair : value) {
            QJsonObject entry{{QStringLiteral("idx"), int(pair.index)}};
            if constexpr (std::is_same_v<std::decay_t<decltype(pair.value)>, bool>)
                entry.insert(QStringLiteral("val"), pair.value);
            else
                entry.insert(QStringLiteral("val"), int(pair.value));
            array.append(entry);
        }
        return QVariant(array);
    } else {
        registerOnce<T>();
        return QVariant::fromValue(value);
    }
}

} // namespace StoredVariant

template<typename T>
class StoredValue : public IStoredValue
{
public:
    void clearValue() override
    {
        value = T();
        history.clear();
    }
    QVariant toVariant() const override { return StoredVariant::convert(value); }
    void pushHistory() override { history.append(value); }
    void settleHistory(int index) override
    {
        if (history.isEmpty())
            return;
        if (index >= 0 && index < history.size())
            value = history.at(index);
        history.clear();
    }

    T value = T();
    QVector<T> history;
};

// A typed value with quality and no history: a transient value that is built,
// stamped and passed on. Instances: double and unsigned int.
template<typename T>
class StoredValueBase : public IStoredValueBase
{
    static_assert(std::is_arithmetic_v<T>, "StoredValueBase holds numbers");

public:
    void clearValue() override { value = 0; }
    QVariant toVariant() const override { return QVariant::fromValue(value); }

    T value = 0;
};

extern template class StoredValueBase<double>;
extern template class StoredValueBase<unsigned int>;

} // namespace Quor::Ferlo
