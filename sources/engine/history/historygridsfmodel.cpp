/*
 * Filters and sorts the rows of a HistoryGrid for display. Filter setters and removers emit a
 * change signal only on a real change, and the constructor ties those signals to invalidate(),
 * which filters and sorts again. Both filterAcceptsRow and lessThan read HistoryGridRow objects
 * directly from the grid instead of going through data(), so the source model must be a
 * HistoryGrid for any row to appear.
 */
#include "engine/history/historygridsfmodel.h"

#include "engine/history/historygrid.h"

namespace Quor::Ferlo::Engine {

namespace {

using Role = HistoryGrid::Role;

// Subginery rows list after enginery rows of the same type number.
constexpr int subgineryTypeShift = 128;

// Needs only operator<, so it serves numbers and QDateTime alike, and returns -1, 0 or 1.
template<typename T>
int compare(const T &left, const T &right)
{
    return left < right ? -1 : right < left ? 1 : 0;
}

int compareText(const QString &left, const QString &right)
{
    return QString::localeAwareCompare(left, right);
}

// The same folding as in RowBuilder::build, so it changes nothing for ids that were stored there.
qint64 idKey(qint64 id)
{
    return id < 0 ? ~id : id;
}

// Sorting needs the shift because both kinds of row share this role: enginery type 5 has key 5 and
// subginery type 5 has key 133. HistoryGrid::data returns the numbers unshifted.
int engineryTypeKey(const HistoryGridRow &row)
{
    return row.isSubginery ? row.subgineryType + subgineryTypeShift : row.engineryType;
}

// The order of two rows by role; false in ok for a role without a rule.
int compareRows(const HistoryGridRow &l, const HistoryGridRow &r, int role, bool &ok)
{
    ok = true;
    switch (role) {
    case Role::IdRole: return compare(idKey(l.id), idKey(r.id));
    case Role::TimestampRole: return compare(l.timestamp, r.timestamp);
    case Role::EventTypeRole: return compare(l.eventType, r.eventType);
    case Role::SubgineryTypeRole: return compare(l.subgineryType, r.subgineryType);
    case Role::UnitRole: return compareText(l.unit, r.unit);
    case Role::ValueRole: return compareText(l.value, r.value);
    case Role::LocationRole: return compareText(l.location, r.location);
    case Role::EntityNameRole: return compareText(l.entityName, r.entityName);
    case Role::DisplayNameRole: return compareText(l.displayName, r.displayName);
    case Role::EngineryTypeRole: return compare(engineryTypeKey(l), engineryTypeKey(r));
    default: break;
    }
    ok = false;
    return 0;
}

// Duplicates collapse, and an entry that does not convert to a number is stored as 0.
QSet<qint32> intSet(const QVariantList &values)
{
    QSet<qint32> out;
    for (const QVariant &value : values)
        out.insert(value.toInt());
    return out;
}

template<typename T, typename Signal>
void assign(HistoryGridSFModel *model, T &field, const T &value, Signal changed)
{
    // Leaving early on an equal value spares the whole model a new filter and sort pass.
    if (field == value)
        return;
    field = value;
    emit(model->*changed)();
}

template<typename T, typename Signal>
void removeFrom(HistoryGridSFModel *model, QSet<T> &set, const T &value, Signal changed)
{
    // QSet::remove reports whether the value was there, so removing an absent one emits nothing.
    // Removing the last value empties the set, which lifts that restriction instead of hiding
    // every row.
    if (set.remove(value))
        emit(model->*changed)();
}

} // namespace

HistoryGridSFModel::HistoryGridSFModel(QObject *parent)
    : GridSFModel(parent)
{
    // A new filter property needs its signal in this list, or changing it will not refresh the
    // rows.
    for (auto signal : {&HistoryGridSFModel::filterEventTypeChanged, &HistoryGridSFModel::filterLocationsChanged,
                        &HistoryGridSFModel::filterEntityNamesChanged, &HistoryGridSFModel::filterEngineryTypesChanged,
                        &HistoryGridSFModel::filterSubgineryTypesChanged})
        connect(this, signal, this, &QSortFilterProxyModel::invalidate);
    setSortRole(Role::TimestampRole);
    // Newest records come first. The qualified call skips the override below and its extra signal.
    // The column only switches sorting on, since lessThan goes by the sort role and never looks at
    // the column.
    QSortFilterProxyModel::sort(2, Qt::DescendingOrder);
}

HistoryGridSFModel::~HistoryGridSFModel() = default;

void HistoryGridSFModel::setFilterEventType(int value)
{
    assign(this, m_filterEventType, value, &HistoryGridSFModel::filterEventTypeChanged);
}

void HistoryGridSFModel::setFilterLocations(const QSet<qint32> &value)
{
    assign(this, m_filterLocations, value, &HistoryGridSFModel::filterLocationsChanged);
}

void HistoryGridSFModel::setFilterEntityNames(const QSet<QString> &value)
{
    assign(this, m_filterEntityNames, value, &HistoryGridSFModel::filterEntityNamesChanged);
}

void HistoryGridSFModel::setFilterEngineryTypes(const QSet<qint32> &value)
{
    assign(this, m_filterEngineryTypes, value, &HistoryGridSFModel::filterEngineryTypesChanged);
}

void HistoryGridSFModel::setFilterSubgineryTypes(const QSet<qint32> &value)
{
    assign(this, m_filterSubgineryTypes, value, &HistoryGridSFModel::filterSubgineryTypesChanged);
}

void HistoryGridSFModel::setFilterLocationList(const QVariantList &values)
{
    setFilterLocations(intSet(values));
}

void HistoryGridSFModel::setFilterEntityNameList(const QVariantList &values)
{
    QSet<QString> names;
    for (const QVariant &value : values)
        names.insert(value.toString());
    setFilterEntityNames(names);
}

void HistoryGridSFModel::setFilterEngineryTypeList(const QVariantList &values)
{
    setFilterEngineryTypes(intSet(values));
}

void HistoryGridSFModel::setFilterSubgineryTypeList(const QVariantList &values)
{
    setFilterSubgineryTypes(intSet(values));
}

void HistoryGridSFModel::removeFilterLocation(int id)
{
    removeFrom(this, m_filterLocations, qint32(id), &HistoryGridSFModel::filterLocationsChanged);
}

void HistoryGridSFModel::removeFilterEntityNames(const QString &name)
{
    removeFrom(this, m_filterEntityNames, name, &HistoryGridSFModel::filterEntityNamesChanged);
}

void HistoryGridSFModel::removeFilterEngineryTypes(int type)
{
    removeFrom(this, m_filterEngineryTypes, qint32(type), &HistoryGridSFModel::filterEngineryTypesChanged);
}

void HistoryGridSFModel::removeFilterSubgineryTypes(int type)
{
    removeFrom(this, m_filterSubgineryTypes, qint32(type), &HistoryGridSFModel::filterSubgineryTypesChanged);
}

void HistoryGridSFModel::sort(int column, Qt::SortOrder order)
{
    QSortFilterProxyModel::sort(column, order);
    // The base class can return early when column and order are unchanged; this signal reaches
    // listeners in that case as well.
    emit layoutChanged();
}

void HistoryGridSFModel::setSortRoleName(const QString &role)
{
    // If the name leads to a role that compareRows has no rule for, lessThan falls back to source
    // row positions.
    setSortRole(roleOfName(role));
}

// Takes a row of this model, not of the grid. A missing value reads as false.
bool HistoryGridSFModel::rowFlag(int row, int role) const
{
    return data(index(row, 0), role).toBool();
}

bool HistoryGridSFModel::isHidden(int row) const
{
    return rowFlag(row, Role::IsHiddenRole);
}

bool HistoryGridSFModel::isSubginery(int row) const
{
    return rowFlag(row, Role::IsSubgineryRole);
}

bool HistoryGridSFModel::isInvalid(int row) const
{
    return rowFlag(row, Role::InvalidRole);
}

HistoryGrid *HistoryGridSFModel::grid() const
{
    // Null when there is no source model or it is of another type.
    return qobject_cast<HistoryGrid *>(sourceModel());
}

// A row must pass every filter, and an empty set means no restriction. Rows marked hidden are not
// rejected here; isHidden() lets the view treat them.
bool HistoryGridSFModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const HistoryGrid *source = grid();
    const HistoryGridRow *row = source ? source->rowAt(sourceRow) : nullptr;
    // Null entries stand for dropped records, and this is where they are kept out of the view.
    if (!row)
        return false;
    // COMMANDS covers the two event types -1 and -2, ALL skips the check, and any other filter
    // value must match exactly.
    if (m_filterEventType == COMMANDS) {
        if (row->eventType != -1 && row->eventType != -2)
            return false;
    } else if (m_filterEventType != ALL && row->eventType != m_filterEventType) {
        return false;
    }
    // One shared location is enough. A row without locations, such as one whose target was not
    // found, fails as soon as this filter is set.
    if (!m_filterLocations.isEmpty()
        && std::none_of(row->locations.cbegin(), row->locations.cend(),
                        [this](int id) { return m_filterLocations.contains(id); }))
        return false;
    if (!m_filterEntityNames.isEmpty() && !m_filterEntityNames.contains(row->entityName))
        return false;
    // Compares the stored field, which stays -1 for subginery rows, and not the value that data()
    // returns for the role. The subginery filter below applies to both kinds of row, as engineries
    // carry a subginery type too.
    if (!m_filterEngineryTypes.isEmpty() && !m_filterEngineryTypes.contains(row->engineryType))
        return false;
    return m_filterSubgineryTypes.isEmpty() || m_filterSubgineryTypes.contains(row->subgineryType);
}

bool HistoryGridSFModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const HistoryGrid *source = grid();
    const HistoryGridRow *l = source ? source->rowAt(left.row()) : nullptr;
    const HistoryGridRow *r = source ? source->rowAt(right.row()) : nullptr;
    bool ok = false;
    const int order = l && r ? compareRows(*l, *r, sortRole(), ok) : 0;
    // Without a rule for the role, or with a null row, the source positions decide, which still
    // gives a consistent order. Rows that compare equal are not less than each other in either
    // direction.
    return ok ? order < 0 : left.row() < right.row();
}

} // namespace Quor::Ferlo::Engine
