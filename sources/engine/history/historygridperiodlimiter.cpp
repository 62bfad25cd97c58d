/*
 * Holds an edited time period and tells listeners about it only when it is applied. Each setter
 * goes through assign, which remembers the last applied value of a field while the edited one
 * differs from it. apply() looks at those remembered values to decide whether to emit
 * intervalChanged. The clock behind the default period is shared by all instances.
 */
#include "engine/history/historygridperiodlimiter.h"

namespace Quor::Ferlo::Engine {

namespace {

std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> installed;
    return installed;
}

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

} // namespace

HistoryGridPeriodLimiter::HistoryGridPeriodLimiter(QObject *parent) : QObject(parent)
{
    // The fields are set directly, not through the setters, so the initial period counts as
    // already applied.
    const QDateTimeRange period = defaultPeriod(now());
    m_from = period.from();
    m_to = period.to();
    connect(this, &HistoryGridPeriodLimiter::toChanged, this, &HistoryGridPeriodLimiter::rangeChanged);
    connect(this, &HistoryGridPeriodLimiter::fromChanged, this, &HistoryGridPeriodLimiter::rangeChanged);
}

HistoryGridPeriodLimiter::~HistoryGridPeriodLimiter() = default;

QDateTimeRange HistoryGridPeriodLimiter::defaultPeriod(const QDateTime &now)
{
    // Always moves to a later whole second: 12:00:00.250 gives 12:00:01, and 12:00:00.000 does
    // too. Going back 3601 seconds then starts the period at 11:00:00.
    const QDateTime end = now.addMSecs(1000 - now.time().msec());
    return QDateTimeRange(end.addMSecs(-3601000), end);
}

void HistoryGridPeriodLimiter::setClock(std::function<QDateTime()> installed)
{
    clock() = std::move(installed);
}

// Marks the field dirty with its applied value, or clean when set back to it.
template<typename T>
bool HistoryGridPeriodLimiter::assign(T &field, std::optional<T> &applied, const T &value)
{
    if (field == value)
        return false;
    // Only the first edit stores the old value: A to B remembers A, B to C still remembers A, and
    // going back to A clears it.
    if (!applied)
        applied = field;
    else if (*applied == value)
        applied.reset();
    field = value;
    return true;
}

void HistoryGridPeriodLimiter::setFrom(const QDateTime &value)
{
    if (assign(m_from, m_appliedFrom, value))
        emit fromChanged();
}

void HistoryGridPeriodLimiter::setTo(const QDateTime &value)
{
    if (assign(m_to, m_appliedTo, value))
        emit toChanged();
}

void HistoryGridPeriodLimiter::setIsActive(bool value)
{
    if (assign(m_isActive, m_appliedIsActive, value))
        emit isActiveChanged();
}

void HistoryGridPeriodLimiter::setRange(const QDateTimeRange &range)
{
    if (range.from() == m_from && range.to() == m_to)
        return;
    setFrom(range.from());
    setTo(range.to());
}

void HistoryGridPeriodLimiter::resetRange()
{
    const QDateTimeRange period = defaultPeriod(now());
    setFrom(period.from());
    setTo(period.to());
}

void HistoryGridPeriodLimiter::apply()
{
    if (!m_appliedFrom && !m_appliedTo && !m_appliedIsActive)
        return;
    // Cleared before the signal, so a receiver that edits the period starts from the new applied
    // state.
    m_appliedFrom.reset();
    m_appliedTo.reset();
    m_appliedIsActive.reset();
    emit intervalChanged();
}

} // namespace Quor::Ferlo::Engine
