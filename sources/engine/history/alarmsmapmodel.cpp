/*
 * Presents one alarms-map object as a list model and swaps that list when the page turns to
 * another object. init builds a grid, which copies the row pointers present, and then connects the
 * object's signals: rowsChanged appends new pointers, cellsChanged announces edited cells. Values
 * are read from the rows on each data call, so an edit needs only the announcement. Once the
 * source is destroyed, rowAt yields null and the cells go empty, though the row count stays.
 */
#include "engine/history/alarmsmapmodel.h"

#include "engine/langpack.h"

namespace Quor::Ferlo::Engine {

namespace {

using Logic::Entities::AlarmsMapObject;
using Logic::Entities::AlarmsMapRow;
using S = Logic::Entities::AlarmsMapStatus;

} // namespace

AlarmsMapGrid::AlarmsMapGrid(QObject *parent, AlarmsMapObject *source)
    : QAbstractListModel(parent), m_source(source)
{
    // The size of this table also serves as columnCount, so a new role must get a name here, in
    // step with the enum, to keep column k at role 256 + k.
    m_roleNames = {
        {LocationRole, "LOCATION"},           {EngineryTypeRole, "ENGINERYTYPE"},
        {EntityNameRole, "ENTITYNAME"},       {UnitRole, "UNIT"},
        {AlarmStatusRole, "ALARMSTATUS"},     {AlarmTimestampRole, "ALARMTIMESTAMP"},
        {AlarmDisplayNameRole, "ALARMDISPLAYNAME"}, {AcceptStatusRole, "ACCEPTSTATUS"},
        {AcceptTimestampRole, "ACCEPTTIMESTAMP"},   {AcceptDisplayNameRole, "ACCEPTDISPLAYNAME"},
        {StatusRole, "STATUS"},
    };
    const QVector<AlarmsMapRow *> rows = source ? source->rows() : QVector<AlarmsMapRow *>();
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, rows.size() - 1);
        m_rows = rows;
        endInsertRows();
    }
}

AlarmsMapGrid::~AlarmsMapGrid() = default;

int AlarmsMapGrid::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int AlarmsMapGrid::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_roleNames.size();
}

AlarmsMapRow *AlarmsMapGrid::rowAt(int row) const
{
    // The source owns the rows: they go with it.
    return m_source && row >= 0 && row < m_rows.size() ? m_rows.at(row) : nullptr;
}

QString AlarmsMapGrid::alarmStatusText(int status)
{
    switch (status) {
    // Acceptance does not alter this column: both read as alarmed, and acceptStatusText tells them
    // apart.
    case S::Alarmed:
    case S::Accepted:
        return Langpack::textOf("enumAlertStatusAlarmed");
    case S::Invalid:
        return Langpack::textOf("generalValueStatusInvalid");
    case S::Empty:
        return Langpack::textOf("generalValueStatusEmpty");
    case S::Unaccepted:
    case S::Normal:
        return Langpack::textOf("enumAlertStatusNormal");
    default:
        return QString();
    }
}

QString AlarmsMapGrid::acceptStatusText(int status, qint64 missedCount)
{
    switch (status) {
    case S::Alarmed:
        return Langpack::textOf("acceptStatusNotAccepted");
    case S::Accepted:
        return Langpack::textOf("acceptStatusAccepted");
    case S::Unaccepted:
        if (missedCount <= 0)
            return Langpack::textOf("acceptStatusMissed");
        // The number shown is one above the count passed in: 0 gives the bare text, 2 gives the
        // text followed by 3.
        return QStringLiteral("%1: %2").arg(Langpack::textOf("acceptStatusMissed")).arg(missedCount + 1);
    default:
        return QString();
    }
}

QVariant AlarmsMapGrid::data(const QModelIndex &index, int role) const
{
    const AlarmsMapRow *row = rowAt(index.row());
    if (!row)
        return QVariant();
    switch (role) {
    case LocationRole: return row->locationName();
    case EngineryTypeRole: return row->type();
    case EntityNameRole: return row->engineryName();
    case UnitRole: return row->unit();
    case AlarmStatusRole: return alarmStatusText(row->status());
    case AlarmTimestampRole: return row->alarmTime();
    case AlarmDisplayNameRole: return row->alarmSender();
    case AcceptStatusRole: return acceptStatusText(row->status(), row->alarmCount());
    case AcceptTimestampRole: return row->acceptTime();
    case AcceptDisplayNameRole: return row->acceptor();
    case StatusRole: return row->status();
    default: return QVariant();
    }
}

void AlarmsMapGrid::rowsChanged()
{
    const QVector<AlarmsMapRow *> rows = m_source ? m_source->rows() : QVector<AlarmsMapRow *>();
    // Only the tail past the held rows is taken: with 3 held and 5 in the source, rows 3 to 4 are
    // inserted. A source that has not grown leaves the model untouched.
    const int held = m_rows.size();
    if (rows.size() <= held)
        return;
    beginInsertRows(QModelIndex(), held, rows.size() - 1);
    m_rows += rows.mid(held);
    endInsertRows();
}

void AlarmsMapGrid::cellsChanged(int row, const QSet<int> &columns)
{
    for (int column : columns) {
        // createIndex does no range check, so row and columns must already fit the grid.
        // dataChanged without a role list tells listeners that any role may have changed.
        const QModelIndex at = createIndex(row, column);
        emit dataChanged(at, at);
    }
    emit layoutChanged();
}

AlarmsMapModel::AlarmsMapModel(QQuickItem *parent)
    : QQuickItem(parent)
{
}

AlarmsMapModel::~AlarmsMapModel() = default;

void AlarmsMapModel::dropGrid()
{
    if (!m_grid)
        return;
    disconnect(m_rowsConnection);
    disconnect(m_cellsConnection);
    delete m_grid;
    m_grid = nullptr;
}

void AlarmsMapModel::init(QObject *object)
{
    auto *source = qobject_cast<AlarmsMapObject *>(object);
    if (m_grid && m_grid->source() == source)
        return;
    dropGrid();
    // The constructor takes the rows already there, so the connections below only have to bring
    // later ones. A null or foreign object gives an empty grid.
    m_grid = new AlarmsMapGrid(this, source);
    if (source) {
        m_rowsConnection = connect(source, &AlarmsMapObject::rowsChanged, m_grid, &AlarmsMapGrid::rowsChanged);
        m_cellsConnection = connect(source, &AlarmsMapObject::cellsChanged, m_grid, &AlarmsMapGrid::cellsChanged);
    }
    emit gridChanged();
}

void AlarmsMapModel::exit(QObject *object)
{
    // A late exit for an earlier object drops nothing: after init(A), init(B), exit(A) the grid
    // over B stays.
    if (m_grid && m_grid->source() == qobject_cast<AlarmsMapObject *>(object))
        dropGrid();
    emit gridChanged();
}

} // namespace Quor::Ferlo::Engine
