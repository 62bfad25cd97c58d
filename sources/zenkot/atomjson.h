#pragma once

#include "app/genericsurface.h"
#include "app/rgbtypes.h"
#include "app/testinfo.h"
#include "json/jsontextwriter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

// The JSON forms in which the atom payloads write their value; the inverse of
// the framework's fromJsonValue<T> for the same types.
namespace Quor::Ferlo::Zenkot {

QJsonValue atomToJson(const QJsonArray &value);
QJsonValue atomToJson(const QJsonValue &value);
QJsonValue atomToJson(const QJsonObject &value);
// Only the members that are set; colours as "#AARRGGBB" in upper case, the
// signature as a one-character string.
QJsonValue atomToJson(const QGenericSurface &value);
QJsonValue atomToJson(const QUrl &value);
QJsonValue atomToJson(const QString &value);
// {"red", "green", "blue"} on the 0..10000 scale, unclamped.
QJsonValue atomToJson(const QRGBBase &value);
// As stored, ISO 8601 with milliseconds; an invalid date-time gives "".
QJsonValue atomToJson(const QDateTime &value);
// {"red", "green", "blue", "white"}.
QJsonValue atomToJson(const QRGBWhite &value);
// "timestamp" and "result" always; the durations only when positive.
QJsonValue atomToJson(const QTestInfo &value);
QJsonValue atomToJson(qint8 value);
QJsonValue atomToJson(bool value);
QJsonValue atomToJson(double value);
QJsonValue atomToJson(quint8 value);
QJsonValue atomToJson(qint32 value);
QJsonValue atomToJson(quint32 value);
QJsonValue atomToJson(qint16 value);
QJsonValue atomToJson(quint16 value);

// The same values written straight into JSON text; the scalars without a
// QJsonValue in between.
template<typename T>
void writeAtom(JsonTextWriter &writer, const T &value)
{
    writer.value(atomToJson(value));
}
inline void writeAtom(JsonTextWriter &writer, const QString &value) { writer.string(value); }
inline void writeAtom(JsonTextWriter &writer, const QDateTime &value) { writer.dateTime(value); }
inline void writeAtom(JsonTextWriter &writer, bool value) { writer.boolean(value); }
inline void writeAtom(JsonTextWriter &writer, qint8 value) { writer.integer(value); }
inline void writeAtom(JsonTextWriter &writer, quint8 value) { writer.integer(value); }
inline void writeAtom(JsonTextWriter &writer, qint16 value) { writer.integer(value); }
inline void writeAtom(JsonTextWriter &writer, quint16 value) { writer.integer(value); }
inline void writeAtom(JsonTextWriter &writer, qint32 value) { writer.integer(value); }
inline void writeAtom(JsonTextWriter &writer, quint32 value) { writer.integer(value); }

} // namespace Quor::Ferlo::Zenkot
