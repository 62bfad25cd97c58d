#pragma once

#include "json/jsonconverters.h"
#include "json/jsonmember.h"
#include "json/valueshell.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// Readers of single members of a JSON object, used by the fill of every record.
// They decide what a missing member does; the conversion and the report of a
// wrongly typed or null member belong to fromJsonValue<T>. None throws.
//
// - missing and required: "not exists", the default-constructed T;
// - missing and optional: readJsonField leaves the field (or holder) alone;
//   readJsonValue hands the undefined value to the converter, which reports it;
// - present (null included): the converter's result, its fallback when the
//   kind is wrong. The fallback can differ from the default (NaN for qreal).
namespace Quor::Ferlo {

// Member names are ASCII literals of the code, looked up without building a
// QString (see jsonMember); absence is an undefined value (a stored member
// never is one), so each member is looked up once.

// Whether the object holds key with a value other than null: the test of an
// optional member that null switches off as much as absence does.
inline bool hasJsonValue(const QJsonObject &object, const char *key)
{
    const QJsonValue value = jsonMember(object, key);
    return !value.isUndefined() && !value.isNull();
}

// One member converted to T.
template<typename T>
T readJsonValue(const QJsonObject &object, const char *key, bool required)
{
    const QJsonValue value = jsonMember(object, key);
    if (required && value.isUndefined()) {
        JsonReport::notExists();
        return T();
    }
    return fromJsonValue<T>(value);
}

// One member into a plain field. An absent optional member leaves the field as
// it was; otherwise the field is always assigned.
template<typename T>
void readJsonField(const QJsonObject &object, T &field, const char *key, bool required)
{
    const QJsonValue value = jsonMember(object, key);
    if (value.isUndefined()) {
        if (!required)
            return;
        JsonReport::notExists();
        field = T();
        return;
    }
    field = fromJsonValue<T>(value);
}

// One optional member into a field holder: a present member gives the record a
// new QValueShell<T> (count 0) through its setter, which takes the one
// reference and releases the shell it held before. An absent optional member
// does not call the setter, so the holder keeps what it had.
template<typename C, typename T, typename R>
void readJsonField(const QJsonObject &object, void (C::*setter)(QValueShell<T> *), const char *key, R *record,
                   bool required)
{
    const QJsonValue value = jsonMember(object, key);
    if (!required && value.isUndefined())
        return;
    auto shell = std::make_unique<QValueShell<T>>();
    if (value.isUndefined()) {
        JsonReport::notExists();
        shell->value = T();
    } else {
        shell->value = fromJsonValue<T>(value);
    }
    (static_cast<C *>(record)->*setter)(shell.release());
}

} // namespace Quor::Ferlo
