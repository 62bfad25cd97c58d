/*
 * Keeps a journal table's filter state in one event kind and four sets, and offers QML both that
 * state and a few questions about single rows. A set can be replaced whole through its property,
 * filled from a plain QML list, or reduced by one value. Qt calls filterAcceptsRow() and
 * lessThan() while it builds the row mapping, so the filter members have to be up to date before
 * the mapping is invalidated.
 */
#pragma once

#include "engine/history/gridsfmodel.h"

#include <QSet>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Engine {

class HistoryGrid;

// The journal table's proxy over a history grid: filters by event kind,
// locations, names and types, sorts by the chosen column's role (newest first
// by default) and answers the table's per-row painting questions. Every
// filter change re-filters. Pairs the role's rule cannot order (a missing
// value, a role without a rule) keep their source order.
class HistoryGridSFModel : public GridSFModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HistoryGridSFModel)
    Q_PROPERTY(int filterEventType READ filterEventType WRITE setFilterEventType NOTIFY filterEventTypeChanged)
    Q_PROPERTY(QSet<qint32> filterLocations READ filterLocations WRITE setFilterLocations NOTIFY filterLocationsChanged)
    Q_PROPERTY(QSet<QString> filterEntityNames READ filterEntityNames WRITE setFilterEntityNames
                   NOTIFY filterEntityNamesChanged)
    Q_PROPERTY(QSet<qint32> filterEngineryTypes READ filterEngineryTypes WRITE setFilterEngineryTypes
                   NOTIFY filterEngineryTypesChanged)
    Q_PROPERTY(QSet<qint32> filterSubgineryTypes READ filterSubgineryTypes WRITE setFilterSubgineryTypes
                   NOTIFY filterSubgineryTypesChanged)

public:
    // ALL is 0 and COMMANDS is negative, so a test for an active filter has to compare with ALL; a
    // test for "greater than 0" would miss COMMANDS.
    enum Enum { COMMANDS = -1, ALL = 0, EVENTS = 1, ALARMS = 2 };
    Q_ENUM(Enum)

    explicit HistoryGridSFModel(QObject *parent = nullptr);
    ~HistoryGridSFModel() override;

    // The property is a plain int, so QML may assign a number as well as one of the enum names.
    int filterEventType() const { return m_filterEventType; }
    // QSet is implicitly shared: returning it by value makes no deep copy, and changing the
    // returned set leaves the filter as it was.
    QSet<qint32> filterLocations() const { return m_filterLocations; }
    QSet<QString> filterEntityNames() const { return m_filterEntityNames; }
    QSet<qint32> filterEngineryTypes() const { return m_filterEngineryTypes; }
    QSet<qint32> filterSubgineryTypes() const { return m_filterSubgineryTypes; }
    void setFilterEventType(int value);
    void setFilterLocations(const QSet<qint32> &value);
    void setFilterEntityNames(const QSet<QString> &value);
    void setFilterEngineryTypes(const QSet<qint32> &value);
    void setFilterSubgineryTypes(const QSet<qint32> &value);

    // The filter sets from QML lists.
    Q_INVOKABLE void setFilterLocationList(const QVariantList &values);
    Q_INVOKABLE void setFilterEntityNameList(const QVariantList &values);
    Q_INVOKABLE void setFilterEngineryTypeList(const QVariantList &values);
    Q_INVOKABLE void setFilterSubgineryTypeList(const QVariantList &values);

    Q_INVOKABLE void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    Q_INVOKABLE void setSortRoleName(const QString &role);
    Q_INVOKABLE void removeFilterLocation(int id);
    Q_INVOKABLE void removeFilterEntityNames(const QString &name);
    Q_INVOKABLE void removeFilterEngineryTypes(int type);
    Q_INVOKABLE void removeFilterSubgineryTypes(int type);
    Q_INVOKABLE bool isHidden(int row) const;
    Q_INVOKABLE bool isSubginery(int row) const;
    Q_INVOKABLE bool isInvalid(int row) const;

signals:
    void filterEventTypeChanged();
    void filterLocationsChanged();
    void filterEntityNamesChanged();
    void filterEngineryTypesChanged();
    void filterSubgineryTypesChanged();

protected:
    // sourceRow counts in the source model, not in the filtered table.
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    // Both indexes belong to the source model. For a descending sort Qt swaps the two arguments,
    // so the comparison itself need not look at the order. Two rows of which neither is less than
    // the other count as equal.
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool rowFlag(int row, int role) const;
    HistoryGrid *grid() const;

    int m_filterEventType = ALL;
    QSet<qint32> m_filterLocations;
    QSet<QString> m_filterEntityNames;
    QSet<qint32> m_filterEngineryTypes;
    QSet<qint32> m_filterSubgineryTypes;
};

} // namespace Quor::Ferlo::Engine
