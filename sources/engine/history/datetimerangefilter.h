#pragma once

#include "app/datetimerange.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Engine {

// A yes/no test over values of T.
template<typename T>
class TFilter : public QObject
{
public:
    explicit TFilter(QObject *parent = nullptr) : QObject(parent) {}
    virtual bool accepted(const T &value) const = 0;
};

// A closed range of T; an end that the null test calls absent leaves that
// side open, and an absent value is never accepted.
template<typename T>
class TRangeFilter : public TFilter<T>
{
public:
    using NullTest = bool (*)(const T &);

    explicit TRangeFilter(QObject *parent = nullptr) : TFilter<T>(parent) {}

    bool accepted(const T &value) const override
    {
        if (m_isNull(value))
            return false;
        return (isOpen(m_from) || !(value < m_from)) && (isOpen(m_to) || !(m_to < value));
    }

protected:
    static bool neverNull(const T &) { return false; }
    // An end never set bounds nothing, whatever the null test says.
    bool isOpen(const T &end) const { return m_isNull(end) || end == T{}; }

    T m_from{};
    T m_to{};
    NullTest m_isNull = &TRangeFilter::neverNull;
};

// The date filter of the grid pages. Whether it is in force is the caller's
// choice: accepted() does not look at enabled.
class DateTimeRangeFilter : public TRangeFilter<QDateTime>
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DateTimeRangeFilter)
    Q_PROPERTY(QDateTimeRange selectedDateRange READ selectedDateRange WRITE setSelectedDateRange NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY stateChanged)

public:
    explicit DateTimeRangeFilter(QObject *parent = nullptr);
    ~DateTimeRangeFilter() override;

    QDateTimeRange selectedDateRange() const;
    void setSelectedDateRange(const QDateTimeRange &range);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool value);

    Q_INVOKABLE bool accepted(const QDateTime &value) const override { return TRangeFilter::accepted(value); }

signals:
    void stateChanged();

private:
    bool m_enabled = false;
};

} // namespace Quor::Ferlo::Engine
