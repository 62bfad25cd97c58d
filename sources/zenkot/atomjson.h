#pragma once

#include "app/genericsurface.h"
#include "app/rgbtypes.h"
#include "app/testinfo.h"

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

} // namespace Quor::Ferlo::Zenkot
