/*
 * Gives the generic range its null test for date-times, so that a null end leaves that side open.
 */
#include "app/datetimerange.h"

namespace {
bool isNullDateTime(const QDateTime &value)
{
    return value.isNull();
}
} // namespace

QDateTimeRange::QDateTimeRange(const QDateTime &from, const QDateTime &to)
    : ValueRange<QDateTime>(from, to, &isNullDateTime)
{
}

QDateTimeRange QDateTimeRange::createNew(const QDateTime &from, const QDateTime &to) const
{
    return QDateTimeRange(from, to);
}

bool QDateTimeRange::inRange(const QDateTime &value) const
{
    // Validity is tested first, since a range open on both sides contains every value.
    return value.isValid() && !m_isNull(value) && contains(value);
}
