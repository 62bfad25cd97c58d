#pragma once

#include "zenkot/atomdata.h"
#include "zenkot/bundleitem.h"
#include "zenkot/enumdata.h"
#include "zenkot/nvaldata.h"

#include <QJsonObject>
#include <QMetaType>
#include <QObject>
#include <QSharedDataPointer>
#include <QVariant>
#include <QVector>

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace Quor::Ferlo::Logic::HardwareControls {

// Saving an inspector page by difference: each helper reads the edited value
// from an editor property, compares it with the device's current value and,
// only when they differ, appends one set item carrying the edit. A property
// that is missing, does not convert or does not fit the type appends nothing
// and is reported: the type's default (or a wrapped number) must never reach
// a device as if the user had chosen it.

namespace WriteBack {

void reportUnreadable(const QObject *editor, const char *property, const char *typeName);
void reportOutOfRange(const QObject *editor, const char *property, const char *typeName, const QVariant &value);

// The editor's property as T; empty (and reported) when it cannot be read.
template<typename T>
std::optional<T> editedValue(const QObject *editor, const char *property)
{
    const char *typeName = QMetaType::typeName(qMetaTypeId<T>());
    if (!editor) {
        reportUnreadable(editor, property, typeName);
        return std::nullopt;
    }
    QVariant value = editor->property(property);
    const int target = qMetaTypeId<T>();
    if (value.isValid() && value.userType() == target)
        return value.value<T>();
    if constexpr (std::is_enum_v<T>) {
        // QML stores enumerations as numbers.
        bool ok = false;
        const int number = value.toInt(&ok);
        if (value.isValid() && ok)
            return T(number);
    } else {
        if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
            // QVariant wraps a number the type cannot hold (300 as a byte
            // is 44): such an edit is refused, not sent.
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (value.isValid() && ok
                && !(std::isfinite(number) && std::round(number) >= double(std::numeric_limits<T>::min())
                     && std::round(number) <= double(std::numeric_limits<T>::max()))) {
                reportOutOfRange(editor, property, typeName, value);
                return std::nullopt;
            }
        }
        if (value.isValid() && value.canConvert(target) && value.convert(target))
            return value.value<T>();
    }
    reportUnreadable(editor, property, typeName);
    return std::nullopt;
}

template<typename T>
bool sameValue(const T &edited, const T &current)
{
    if constexpr (std::is_floating_point_v<T>)
        return !std::isnan(edited) && !std::isnan(current) && edited == current;
    else
        return edited == current;
}

// The set item for address, holding data; the item shares the address.
Zenkot::SynItem *makeSetItem(Zenkot::Address *address, Zenkot::SynDataBase *data);

// Releases an address no item took.
void releaseAddress(Zenkot::Address *address);

} // namespace WriteBack

template<typename T>
void appendIfChanged(T current, QObject *editor, const char *property, QVector<Zenkot::SynItem *> &bundle,
                     Zenkot::Address *address)
{
    const std::optional<T> edited = WriteBack::editedValue<T>(editor, property);
    if (!edited || WriteBack::sameValue(*edited, current)) {
        WriteBack::releaseAddress(address);
        return;
    }
    bundle.append(WriteBack::makeSetItem(address, new Zenkot::AtomData<T>(*edited)));
}

template<typename E>
void appendEnumIfChanged(E current, QObject *editor, const char *property, QVector<Zenkot::SynItem *> &bundle,
                         Zenkot::Address *address, const QString &keyPrefix)
{
    const std::optional<E> edited = WriteBack::editedValue<E>(editor, property);
    if (!edited || int(*edited) == int(current)) {
        WriteBack::releaseAddress(address);
        return;
    }
    bundle.append(WriteBack::makeSetItem(address, new Zenkot::EnumData<E>(*edited, keyPrefix)));
}

// isNone(edited) true: the item carries no value ({"value": null}).
template<typename Predicate>
void appendNValIfChanged(quint8 current, QObject *editor, const char *property, QVector<Zenkot::SynItem *> &bundle,
                         Zenkot::Address *address, Predicate isNone)
{
    const std::optional<quint8> edited = WriteBack::editedValue<quint8>(editor, property);
    if (!edited || *edited == current) {
        WriteBack::releaseAddress(address);
        return;
    }
    auto *data = new Zenkot::NValData<quint8>();
    if (!isNone(*edited))
        data->value = new QValueShell<quint8>(*edited);
    bundle.append(WriteBack::makeSetItem(address, data));
}

} // namespace Quor::Ferlo::Logic::HardwareControls
