#pragma once

#include "app/genericsurface.h"
#include "app/rgbtypes.h"
#include "app/testinfo.h"
#include "app/enumhelpers.h"
#include "json/jsonreport.h"

#include <QColor>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVector3D>

namespace Quor::Ferlo {

// Converts one JSON value to T. Never throws: a value of the wrong JSON kind
// (null and undefined included, except for QJsonValue) logs "invalid type of "
// with T's name and gives T's fallback; text that does not parse gives the
// type's null value silently.
//
// There is no generic body: every type read from JSON has an explicit
// specialisation, declared next to the type (the enumerations of the project
// and protocol areas declare theirs with their enumerations, usually through
// enumFromJsonValue). Using a type without one fails at link time.
template<typename T>
T fromJsonValue(const QJsonValue &value);

// Integers up to 32 bits go through one signed 32-bit conversion: a whole
// number in that range is kept, any other number gives 0 silently; the result
// is then narrowed by keeping its low bits (8 and 16 bits). quint32 also
// accepts whole numbers up to 4294967295, so that every value it can hold
// reads back; -1 still reads as 4294967295. qint64 takes its full range
// exactly (an integer beyond 2^53 included); any other number gives 0.
template<> bool fromJsonValue<bool>(const QJsonValue &value);
template<> quint8 fromJsonValue<quint8>(const QJsonValue &value);
template<> quint16 fromJsonValue<quint16>(const QJsonValue &value);
template<> quint32 fromJsonValue<quint32>(const QJsonValue &value);
template<> qint8 fromJsonValue<qint8>(const QJsonValue &value);
template<> qint16 fromJsonValue<qint16>(const QJsonValue &value);
template<> qint32 fromJsonValue<qint32>(const QJsonValue &value);
template<> qint64 fromJsonValue<qint64>(const QJsonValue &value);
// Fallback: a quiet NaN.
template<> qreal fromJsonValue<qreal>(const QJsonValue &value);
// A string: its first UTF-8 byte, 0 when empty. Fallback: the character '0'.
template<> char fromJsonValue<char>(const QJsonValue &value);
template<> QString fromJsonValue<QString>(const QJsonValue &value);
// The text of a string value where Qt keeps it as ASCII bytes (its parser
// does so for every ASCII text), read in place; a null view otherwise. Valid
// while the value lives.
QLatin1String jsonAsciiText(const QJsonValue &value);
// Parsed in tolerant mode.
template<> QUrl fromJsonValue<QUrl>(const QJsonValue &value);
template<> QUuid fromJsonValue<QUuid>(const QJsonValue &value);
// ISO 8601 with milliseconds, converted to local time.
template<> QDateTime fromJsonValue<QDateTime>(const QJsonValue &value);
template<> QHostAddress fromJsonValue<QHostAddress>(const QJsonValue &value);
// Unchecked: the value itself, null or undefined included, without a message.
template<> QJsonValue fromJsonValue<QJsonValue>(const QJsonValue &value);
template<> QJsonArray fromJsonValue<QJsonArray>(const QJsonValue &value);
template<> QJsonObject fromJsonValue<QJsonObject>(const QJsonValue &value);
// An object with the required keys "x", "y", "z".
template<> QVector3D fromJsonValue<QVector3D>(const QJsonValue &value);
// A colour name or "#" form, or an object: "isDouble" (required), then "a",
// "b", "g", "r" as fractions when it is true, else as 0..255 integers.
template<> QColor fromJsonValue<QColor>(const QJsonValue &value);
// Objects with the required keys "blue", "green", "red" (and "white").
template<> QRGBBase fromJsonValue<QRGBBase>(const QJsonValue &value);
template<> QRGBWhite fromJsonValue<QRGBWhite>(const QJsonValue &value);
// A key of QTestResult; fallback Unknown, reported as "QTestResult:Enum".
template<> QTestResult::Enum fromJsonValue<QTestResult::Enum>(const QJsonValue &value);
// "result" and "timestamp" required; "ratedDuration" and "duration" -1 when absent.
template<> QTestInfo fromJsonValue<QTestInfo>(const QJsonValue &value);
// Each of "fillColor", "edgeColor", "useLight", "writeToDepth", "signature"
// that the object holds is set (to the converter's fallback when mistyped);
// the others stay unset.
template<> QGenericSurface fromJsonValue<QGenericSurface>(const QJsonValue &value);

// The common body of the enumeration converters: a string is looked up as a
// key of E (an undeclared key logs "unknown key %1 of %2" and gives -1); any
// other kind logs "invalid type of " + typeName and gives the enumeration's
// own fallback. Numbers are never taken, even when they equal a value.
//
//   template<> Bam::AlarmType::Enum fromJsonValue<Bam::AlarmType::Enum>(const QJsonValue &value)
//   { return enumFromJsonValue(value, "AlarmType::Enum", Bam::AlarmType::GeneralPurpose); }
template<typename E>
E enumFromJsonValue(const QJsonValue &value, const char *typeName, E fallback)
{
    if (value.isString())
        return enumKeyToValue<E>(value.toString());
    JsonReport::invalidType(typeName);
    return fallback;
}

// The raw member under key (UTF-8). A required key that the object lacks logs
// "not exists" and gives a null value; an absent optional key gives the
// undefined value silently.
QJsonValue readJsonRawValue(const QJsonObject &object, const char *key, bool required);

} // namespace Quor::Ferlo
