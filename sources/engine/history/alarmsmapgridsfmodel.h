#pragma once

#include "engine/history/datetimerangefilter.h"
#include "engine/history/gridsfmodel.h"

#include <QSet>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Engine {

class AlarmsMapGrid;

// The alarms map table's proxy: the rows whose status is in the chosen set
// (Alarmed and Accepted at first), sorted by the chosen column with fixed
// tie-breaks for the status column; accepts a row's alarm. Pairs the role's
// rule cannot order keep their source order.
class AlarmsMapGridSFModel : public GridSFModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AlarmsMapGridSFModel)
    Q_PROPERTY(QSet<int> filterStatuses READ filterStatuses WRITE setFilterStatuses NOTIFY filterStatusesChanged)
    Q_PROPERTY(Quor::Ferlo::Engine::DateTimeRangeFilter *filterDateTime READ filterDateTime CONSTANT)

public:
    explicit AlarmsMapGridSFModel(QObject *parent = nullptr);
    ~AlarmsMapGridSFModel() override;

    QSet<int> filterStatuses() const { return m_filterStatuses; }
    void setFilterStatuses(const QSet<int> &statuses);
    DateTimeRangeFilter *filterDateTime() const { return m_filterDateTime; }

    Q_INVOKABLE void removeDateTime();
    Q_INVOKABLE void setSortRoleName(const QString &role);
    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    Q_INVOKABLE int status(int row) const;
    Q_INVOKABLE void accept(int row);
    Q_INVOKABLE void invertFilter(int status);
    // Whether rows of the status are shown (the page's check boxes).
    Q_INVOKABLE bool showsStatus(int status) const { return m_filterStatuses.contains(status); }

signals:
    void filterStatusesChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    AlarmsMapGrid *grid() const;

    QSet<int> m_filterStatuses;
    DateTimeRangeFilter *m_filterDateTime;
};

} // namespace Quor::Ferlo::Engine
