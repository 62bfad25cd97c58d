/*
 * Filters and orders the rows of an alarms map grid for its table. Both filter setters change the
 * status set and emit a signal that the constructor tied to invalidate, so the base class calls
 * filterAcceptsRow and lessThan again. Those two work on source rows and indexes, while status and
 * accept take rows of the sorted view. With no grid as source, no row passes and accept does
 * nothing.
 */
#include "engine/history/alarmsmapgridsfmodel.h"

#include "engine/history/alarmsmapmodel.h"

namespace Quor::Ferlo::Engine {

namespace {

using Role = AlarmsMapGrid::Role;
using S = Logic::Entities::AlarmsMapStatus;

int compareText(const QVariant &left, const QVariant &right)
{
    return QString::localeAwareCompare(left.toString(), right.toString());
}

} // namespace

AlarmsMapGridSFModel::AlarmsMapGridSFModel(QObject *parent)
    : GridSFModel(parent), m_filterStatuses{S::Alarmed, S::Accepted}, m_filterDateTime(new DateTimeRangeFilter(this))
{
    connect(this, &AlarmsMapGridSFModel::filterStatusesChanged, this, &QSortFilterProxyModel::invalidate);
    connect(m_filterDateTime, &DateTimeRangeFilter::stateChanged, this, &QSortFilterProxyModel::invalidate);
    setSortRole(Role::AlarmStatusRole);
    // A column is its role's offset from Qt::UserRole, so AlarmStatusRole gives column 4. The
    // qualified call goes straight to the base and skips this class's layoutChanged signal.
    QSortFilterProxyModel::sort(Role::AlarmStatusRole - Qt::UserRole, Qt::AscendingOrder);
}

AlarmsMapGridSFModel::~AlarmsMapGridSFModel() = default;

void AlarmsMapGridSFModel::setFilterStatuses(const QSet<int> &statuses)
{
    if (statuses == m_filterStatuses)
        return;
    m_filterStatuses = statuses;
    emit filterStatusesChanged();
}

void AlarmsMapGridSFModel::invertFilter(int status)
{
    // remove reports whether the status was in the set, so this toggles it; the set changes either
    // way and the signal needs no test.
    if (!m_filterStatuses.remove(status))
        m_filterStatuses.insert(status);
    emit filterStatusesChanged();
}

void AlarmsMapGridSFModel::removeDateTime()
{
    m_filterDateTime->setEnabled(false);
}

void AlarmsMapGridSFModel::setSortRoleName(const QString &role)
{
    // A name the source lacks, or a missing source, gives role 0, for which lessThan falls back to
    // source row order.
    setSortRole(roleOfName(role));
}

void AlarmsMapGridSFModel::sort(int column, Qt::SortOrder order)
{
    QSortFilterProxyModel::sort(column, order);
    emit layoutChanged();
}

int AlarmsMapGridSFModel::status(int row) const
{
    return data(index(row, 0), Role::StatusRole).toInt();
}

void AlarmsMapGridSFModel::accept(int row)
{
    const AlarmsMapGrid *source = grid();
    if (!source)
        return;
    const QModelIndex at = index(row, 0);
    // The caller's row counts in the sorted view, so it must be mapped before rowAt can find the
    // alarm.
    Logic::Entities::AlarmsMapRow *alarm = at.isValid() ? source->rowAt(mapToSource(at).row()) : nullptr;
    // The new status comes back through the grid's cellsChanged.
    if (alarm)
        alarm->accept(QString());
}

AlarmsMapGrid *AlarmsMapGridSFModel::grid() const
{
    return qobject_cast<AlarmsMapGrid *>(sourceModel());
}

bool AlarmsMapGridSFModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const AlarmsMapGrid *source = grid();
    const Logic::Entities::AlarmsMapRow *row = source ? source->rowAt(sourceRow) : nullptr;
    return row && m_filterStatuses.contains(row->status());
}

bool AlarmsMapGridSFModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QAbstractItemModel *source = sourceModel();
    const int role = sortRole();
    const auto value = [&](const QModelIndex &at, int r) { return source->data(at, r); };
    switch (role) {
    case Role::LocationRole:
    case Role::EngineryTypeRole:
    case Role::EntityNameRole:
    case Role::UnitRole:
    case Role::AlarmDisplayNameRole:
    case Role::AcceptStatusRole:
    case Role::AcceptDisplayNameRole:
        return compareText(value(left, role), value(right, role)) < 0;
    case Role::AlarmTimestampRole:
    case Role::AcceptTimestampRole:
        return value(left, role).toDateTime() < value(right, role).toDateTime();
    case Role::AlarmStatusRole: {
        // Compares the status numbers rather than the shown texts, since Alarmed and Accepted
        // share one text and would otherwise mix.
        const int l = value(left, Role::StatusRole).toInt();
        const int r = value(right, Role::StatusRole).toInt();
        if (l != r)
            return l < r;
        // Rows of equal status go by location, then type, then name; the first text that differs
        // decides.
        for (int tie : {Role::LocationRole, Role::EngineryTypeRole, Role::EntityNameRole}) {
            const int order = compareText(value(left, tie), value(right, tie));
            if (order != 0)
                return order < 0;
        }
        return false;
    }
    default:
        return left.row() < right.row();
    }
}

} // namespace Quor::Ferlo::Engine
