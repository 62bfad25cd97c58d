#pragma once

#include <QDateTime>
#include <QJsonValue>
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

// Local wall-clock times to instants, for long runs of nearby times (the
// blocks of a chart answer, a stream of live values). Every local conversion
// of QDateTime asks the C library's zone code; this one asks it once and then
// reuses the zone's offset while it provably holds: for local times within a
// day and a half of the last asked one, when the offset is the same three
// days either side (so no change of offset, and no second local reading of
// the same time, lies near). Results equal Qt's own conversions.
class LocalTimeConverter
{
public:
    // The instant (ms since the epoch) of a local time given as milliseconds
    // since 1970-01-01T00:00 local; false when Qt holds that local time invalid.
    bool toEpochMSecs(qint64 localMSecs, qint64 *epochMSecs);
    // The same instant as a UTC time; an invalid value stays invalid.
    QDateTime toUtc(const QDateTime &value);
    // The ISO 8601 text of a JSON string as isoDateTimeFromText reads it,
    // as UTC; invalid for a text that does not parse or a value that is no
    // string.
    QDateTime utcFromJson(const QJsonValue &value);
    // The same instant in milliseconds since the epoch; false where
    // utcFromJson gives an invalid time.
    bool epochMSecsFromJson(const QJsonValue &value, qint64 *epochMSecs);

private:
    qint64 m_from = 0;
    qint64 m_to = -1; // local range where m_offset holds; empty at first
    qint64 m_offset = 0;
    // The date of the last text read and its midnight as wall-clock
    // milliseconds: a run of time stamps mostly shares its day.
    char m_dayText[10] = {};
    qint64 m_dayMSecs = 0;
    bool m_hasDay = false;
};

} // namespace Quor::Ferlo
