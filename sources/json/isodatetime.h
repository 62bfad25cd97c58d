#pragma once

#include <QDateTime>
#include <QString>

// Time stamps travel as ISO 8601 text with milliseconds, and every item and
// record carries one: these give the results of QDateTime's own ISO 8601
// conversions (Qt::ISODateWithMs) without its general parser and formatter for
// the forms the system writes, "yyyy-MM-ddTHH:mm:ss.zzz" with an optional "Z",
// and hand every other text or value to Qt.
namespace Quor::Ferlo {

// QDateTime::fromString(text, Qt::ISODateWithMs).
QDateTime isoDateTimeFromText(const QString &text);
// value.toString(Qt::ISODateWithMs).
QString isoDateTimeText(const QDateTime &value);
// The same text for a local or UTC time of the years 0 to 9999 into buffer
// (24 bytes at least), returning its length; -1 for any other value, whose
// text only Qt writes.
int writeIsoDateTime(char *buffer, const QDateTime &value);

} // namespace Quor::Ferlo
