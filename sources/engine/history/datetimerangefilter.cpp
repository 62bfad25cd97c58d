/*
 * Holds the date limits and the on/off switch of a grid filter; both setters ignore a repeated
 * value and otherwise store first, then emit the shared stateChanged.
 */
#include "engine/history/datetimerangefilter.h"

namespace Quor::Ferlo::Engine {

DateTimeRangeFilter::DateTimeRangeFilter(QObject *parent)
    : TRangeFilter<QDateTime>(parent)
{
}

DateTimeRangeFilter::~DateTimeRangeFilter() = default;

QDateTimeRange DateTimeRangeFilter::selectedDateRange() const
{
    return QDateTimeRange(m_from, m_to, m_isNull);
}

void DateTimeRangeFilter::setSelectedDateRange(const QDateTimeRange &range)
{
    if (range.from() == m_from && range.to() == m_to)
        return;
    m_from = range.from();
    m_to = range.to();
    // The null test belongs to the range and must follow its ends, because accepted and isOpen use
    // it to recognise an absent date.
    m_isNull = range.nullTest();
    emit stateChanged();
}

void DateTimeRangeFilter::setEnabled(bool value)
{
    if (m_enabled == value)
        return;
    m_enabled = value;
    emit stateChanged();
}

} // namespace Quor::Ferlo::Engine
