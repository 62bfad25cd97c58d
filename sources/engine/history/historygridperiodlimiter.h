#pragma once

#include "app/datetimerange.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqml.h>

#include <functional>
#include <optional>

namespace Quor::Ferlo::Engine {

// The journal period the user edits: edits collect without effect until
// apply(), which announces them with intervalChanged() only when something
// differs from the last applied state (edits undone count as unchanged).
class HistoryGridPeriodLimiter : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryGridPeriodLimiter)
    QML_UNCREATABLE("")
    Q_PROPERTY(QDateTime from READ from WRITE setFrom NOTIFY fromChanged)
    Q_PROPERTY(QDateTime to READ to WRITE setTo NOTIFY toChanged)
    Q_PROPERTY(QDateTimeRange range READ range WRITE setRange NOTIFY rangeChanged)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)

public:
    explicit HistoryGridPeriodLimiter(QObject *parent = nullptr);
    ~HistoryGridPeriodLimiter() override;

    QDateTime from() const { return m_from; }
    QDateTime to() const { return m_to; }
    bool isActive() const { return m_isActive; }
    QDateTimeRange range() const { return QDateTimeRange(m_from, m_to); }
    void setFrom(const QDateTime &value);
    void setTo(const QDateTime &value);
    void setIsActive(bool value);
    void setRange(const QDateTimeRange &range);

    // The hour up to the next whole second after now.
    Q_INVOKABLE void resetRange();
    Q_INVOKABLE void apply();

    // The default period ending at the next whole second after now.
    static QDateTimeRange defaultPeriod(const QDateTime &now);
    // Tests set the clock; an empty function restores the local time.
    static void setClock(std::function<QDateTime()> clock);

signals:
    void fromChanged();
    void toChanged();
    void rangeChanged();
    void isActiveChanged();
    void intervalChanged();

private:
    template<typename T>
    bool assign(T &field, std::optional<T> &applied, const T &value);

    std::optional<QDateTime> m_appliedFrom;
    std::optional<QDateTime> m_appliedTo;
    std::optional<bool> m_appliedIsActive;
    QDateTime m_from;
    QDateTime m_to;
    bool m_isActive = false;
};

} // namespace Quor::Ferlo::Engine
