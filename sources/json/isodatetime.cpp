/*
 * Converts between ISO 8601 text, QDateTime and milliseconds since the epoch, with hand-written
 * paths for the fixed 19 and 23 character forms and Qt for the rest. Local times are first turned
 * into wall-clock milliseconds, counted as if the clock showed UTC, and toEpochMSecs then takes
 * off the zone's offset. LocalTimeConverter keeps two independent caches, the offset with its
 * range and the last day read. Its conversions update them, so threads must not share a converter
 * without locking.
 */
#include "json/isodatetime.h"
#include "json/jsonstorage_p.h"

#include <cstring>

namespace Quor::Ferlo {

namespace {

// The value of count decimal digits at text, or -1 when one is not a digit.
int digits(const QChar *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // Unsigned, so a character below '0' wraps to a huge number and one comparison rejects
        // both sides.
        const unsigned digit = text[i].unicode() - unsigned('0');
        if (digit > 9)
            return -1;
        value = value * 10 + int(digit);
    }
    return value;
}

// Fills from the right, so short values get leading zeros: 7 with count 3 gives "007". Returns the
// position after the last digit, where the next part goes.
char *writeDigits(char *out, int value, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + count;
}

int asciiDigits(const char *text, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned digit = unsigned(uchar(text[i])) - unsigned('0');
        if (digit > 9)
            return -1;
        value = value * 10 + int(digit);
    }
    return value;
}

constexpr qint64 msPerDay = 86400000;
constexpr qint64 unixEpochJulianDay = 2440588;

// 1970-01-02 01:00 gives 86400000 + 3600000 = 90000000, whatever zone the time is in.
qint64 wallClockMSecs(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - unixEpochJulianDay) * msPerDay + time.msecsSinceStartOfDay();
}

int localOffsetMSecsAt(qint64 epochMSecs)
{
    return QDateTime::fromMSecsSinceEpoch(epochMSecs, Qt::LocalTime).offsetFromUtc() * 1000;
}

} // namespace

QDateTime isoDateTimeFromText(const QString &text)
{
    // yyyy-MM-ddTHH:mm:ss[.zzz][Z]
    const QChar *c = text.constData();
    int size = text.size();
    const bool utc = size > 0 && c[size - 1] == QLatin1Char('Z');
    if (utc)
        --size;
    // Without the Z, 19 characters end at the seconds and 23 include ".zzz". The length is tested
    // before any fixed position is read.
    const bool withMs = size == 23;
    if ((size == 19 || withMs) && c[4] == QLatin1Char('-') && c[7] == QLatin1Char('-') && c[10] == QLatin1Char('T')
        && c[13] == QLatin1Char(':') && c[16] == QLatin1Char(':') && (!withMs || c[19] == QLatin1Char('.'))) {
        const int year = digits(c, 4), month = digits(c + 5, 2), day = digits(c + 8, 2);
        const int hour = digits(c + 11, 2), minute = digits(c + 14, 2), second = digits(c + 17, 2);
        const int ms = withMs ? digits(c + 20, 3) : 0;
        // Hour 24 (the next midnight) and anything odd take Qt's own way.
        if (year >= 0 && month >= 0 && day >= 0 && hour >= 0 && hour < 24 && minute >= 0 && second >= 0 && ms >= 0) {
            const QDate date(year, month, day);
            const QTime time(hour, minute, second, ms);
            // Month 13 or second 60 passes the digit test but fails here and goes on to Qt's
            // parser.
            if (date.isValid() && time.isValid())
                return QDateTime(date, time, utc ? Qt::UTC : Qt::LocalTime);
        }
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

bool LocalTimeConverter::toEpochMSecs(qint64 localMSecs, qint64 *epochMSecs)
{
    // m_offset is local minus UTC, 7200000 for a zone two hours ahead. The initial range 0 to -1
    // holds no value, so the first call asks Qt.
    if (localMSecs >= m_from && localMSecs <= m_to) {
        *epochMSecs = localMSecs - m_offset;
        return true;
    }
    // Rounds down for times before 1970, where plain division would round towards zero: -1 gives
    // day -1, and dayMSecs becomes 86399999, the last millisecond of 1969-12-31.
    const qint64 julianDay = unixEpochJulianDay + (localMSecs >= 0 ? localMSecs / msPerDay
                                                                     : -((-localMSecs + msPerDay - 1) / msPerDay));
    const qint64 dayMSecs = localMSecs - (julianDay - unixEpochJulianDay) * msPerDay;
    const QDateTime local(QDate::fromJulianDay(julianDay), QTime::fromMSecsSinceStartOfDay(int(dayMSecs)),
                          Qt::LocalTime);
    if (!local.isValid())
        return false;
    const qint64 epoch = local.toMSecsSinceEpoch();
    const qint64 offset = localMSecs - epoch;
    // Offsets change by at most a day, so a day and a half of margin keeps any
    // other local reading of these times out of range.
    constexpr qint64 probe = 3 * msPerDay;
    constexpr qint64 margin = msPerDay + msPerDay / 2;
    // Samples the offset three days and a day and a half to either side. With a clock change two
    // days ahead, the last probe differs and nothing is cached.
    if (localOffsetMSecsAt(epoch - probe) == offset && localOffsetMSecsAt(epoch - margin) == offset
        && localOffsetMSecsAt(epoch + margin) == offset && localOffsetMSecsAt(epoch + probe) == offset) {
        m_offset = offset;
        m_from = localMSecs - margin;
        m_to = localMSecs + margin;
    } else {
        // Empties the range, so the next call asks Qt again. The instant just found is still
        // returned.
        m_from = 0;
        m_to = -1;
    }
    *epochMSecs = epoch;
    return true;
}

QDateTime LocalTimeConverter::toUtc(const QDateTime &value)
{
    if (!value.isValid())
        return value;
    switch (value.timeSpec()) {
    case Qt::UTC:
        return value;
    case Qt::LocalTime: {
        qint64 epoch = 0;
        // When toEpochMSecs refuses the local time, Qt's own conversion decides.
        return toEpochMSecs(wallClockMSecs(value.date(), value.time()), &epoch)
                   ? QDateTime::fromMSecsSinceEpoch(epoch, Qt::UTC)
                   : value.toUTC();
    }
    default:
        return value.toUTC();
    }
}

QDateTime LocalTimeConverter::utcFromJson(const QJsonValue &value)
{
    qint64 epoch = 0;
    return epochMSecsFromJson(value, &epoch) ? QDateTime::fromMSecsSinceEpoch(epoch, Qt::UTC) : QDateTime();
}

bool LocalTimeConverter::epochMSecsFromJson(const QJsonValue &value, qint64 *epochMSecs)
{
    if (!value.isString())
        return false;
    const QLatin1String text = detail::storedAsciiText(value);
    const char *c = text.data();
    int size = int(text.size());
    const bool utc = size > 0 && c[size - 1] == 'Z';
    if (utc)
        --size;
    const bool withMs = size == 23;
    if (c && (size == 19 || withMs) && c[4] == '-' && c[7] == '-' && c[10] == 'T' && c[13] == ':' && c[16] == ':'
        && (!withMs || c[19] == '.')) {
        // The first ten bytes are the date. If they match the last one read, the calendar check
        // and day arithmetic are skipped.
        bool dayRead = m_hasDay && std::memcmp(c, m_dayText, sizeof(m_dayText)) == 0;
        if (!dayRead) {
            const int year = asciiDigits(c, 4), month = asciiDigits(c + 5, 2), day = asciiDigits(c + 8, 2);
            const QDate date(year, month, day);
            // The cache changes only for a real date, so m_hasDay vouches for both m_dayText and
            // m_dayMSecs.
            if (year >= 0 && month >= 0 && day >= 0 && date.isValid()) {
                std::memcpy(m_dayText, c, sizeof(m_dayText));
                m_dayMSecs = wallClockMSecs(date, QTime(0, 0));
                m_hasDay = dayRead = true;
            }
        }
        const int hour = asciiDigits(c + 11, 2), minute = asciiDigits(c + 14, 2), second = asciiDigits(c + 17, 2);
        const int ms = withMs ? asciiDigits(c + 20, 3) : 0;
        // Hour 24 (the next midnight) and anything odd take Qt's own way.
        if (dayRead && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 && ms >= 0) {
            // 10:30:15.250 adds 37815250 to the day's midnight. That midnight is free of any zone,
            // so texts with and without Z share the cached day.
            const qint64 wall = m_dayMSecs + ((hour * 60 + minute) * 60 + second) * 1000 + ms;
            if (utc) {
                *epochMSecs = wall;
                return true;
            }
            return toEpochMSecs(wall, epochMSecs);
        }
    }
    // Other forms, such as a text with a numeric offset, are read as a full QString and leave the
    // day cache alone.
    const QDateTime parsed = isoDateTimeFromText(value.toString());
    if (!parsed.isValid())
        return false;
    *epochMSecs = parsed.toMSecsSinceEpoch();
    return true;
}

int writeIsoDateTime(char *buffer, const QDateTime &value)
{
    const Qt::TimeSpec zone = value.timeSpec();
    if ((zone != Qt::LocalTime && zone != Qt::UTC) || !value.isValid())
        return -1;
    const QDate date = value.date();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // The year field has four digits, and writeDigits would silently drop a fifth.
    if (year < 0 || year > 9999)
        return -1;
    const QTime time = value.time();
    char *out = writeDigits(buffer, year, 4);
    *out++ = '-';
    out = writeDigits(out, month, 2);
    *out++ = '-';
    out = writeDigits(out, day, 2);
    *out++ = 'T';
    out = writeDigits(out, time.hour(), 2);
    *out++ = ':';
    out = writeDigits(out, time.minute(), 2);
    *out++ = ':';
    out = writeDigits(out, time.second(), 2);
    *out++ = '.';
    out = writeDigits(out, time.msec(), 3);
    if (zone == Qt::UTC)
        *out++ = 'Z';
    return int(out - buffer);
}

QString isoDateTimeText(const QDateTime &value)
{
    // 23 characters plus the Z fill the buffer exactly. There is no terminating zero, so the
    // length must be passed on.
    char buffer[24];
    const int length = writeIsoDateTime(buffer, value);
    return length < 0 ? value.toString(Qt::ISODateWithMs) : QString::fromLatin1(buffer, length);
}

} // namespace Quor::Ferlo
