#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QObject>

// A closed interval; an end that the null test calls null leaves that side open.
// Construction swaps reversed ends when both are present.
template<typename T>
class ValueRange
{
public:
    using NullTest = bool (*)(const T &);

    static bool neverNull(const T &) { return false; }

    ValueRange() = default;
    ValueRange(const T &from, const T &to, NullTest isNull)
        : m_from(from), m_to(to), m_isNull(isNull)
    {
        if (!m_isNull(m_from) && !m_isNull(m_to) && m_to < m_from)
            std::swap(m_from, m_to);
    }

    bool contains(const T &value) const
    {
        return (m_isNull(m_from) || value == m_from || m_from < value)
            && (m_isNull(m_to) || value == m_to || value < m_to);
    }

    NullTest nullTest() const { return m_isNull; }

protected:
    T m_from{};
    T m_to{};
    NullTest m_isNull = &ValueRange::neverNull;
};

// A period with optional open ends; the period filter of the history views.
class QDateTimeRange : public ValueRange<QDateTime>
{
    Q_GADGET
    Q_PROPERTY(QDateTime from READ from WRITE setDateFrom)
    Q_PROPERTY(QDateTime to READ to WRITE setDateTo)

public:
    QDateTimeRange() = default;
    QDateTimeRange(const QDateTime &from, const QDateTime &to);
    QDateTimeRange(const QDateTime &from, const QDateTime &to, NullTest isNull)
        : ValueRange<QDateTime>(from, to, isNull)
    {
    }

    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }

    // Assign one end as given: no normalisation.
    Q_INVOKABLE void setDateFrom(const QDateTime &value) { m_from = value; }
    Q_INVOKABLE void setDateTo(const QDateTime &value) { m_to = value; }
    Q_INVOKABLE QDateTimeRange createNew(const QDateTime &from, const QDateTime &to) const;
    // Both ends inclusive; an invalid or null date-time is never in range.
    Q_INVOKABLE bool inRange(const QDateTime &value) const;
};

Q_DECLARE_METATYPE(QDateTimeRange)
