// The journal table's proxy over 100,000 grid rows: filtered by a set of
// two locations and sorted by time stamp, newest first; measured next to a
// plain QSortFilterProxyModel over the same grid sorting by the time-stamp
// role and filtering the location text by a fixed string. Target: no
// slower than the plain proxy. The two run in alternation, pair by pair
// (../common/pairedruns.h). Reported, not asserted.
//
//   bench_journalproxy [--pairs N]
#include "../common/pairedruns.h"
#include "engine/history/historygrid.h"
#include "engine/history/historygridsfmodel.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSortFilterProxyModel>

#include <cstdio>

using namespace Quor::Ferlo::Engine;

namespace {

constexpr int rowCount = 100000;
constexpr int locationCount = 20;

void fill(HistoryGrid &grid)
{
    QRandomGenerator random(42);
    const QDateTime origin(QDate(2024, 1, 1), QTime(0, 0));
    QVector<HistoryGridRow *> rows;
    rows.reserve(rowCount);
    for (int i = 0; i < rowCount; ++i) {
        auto *row = new HistoryGridRow;
        const int location = int(random.bounded(locationCount));
        row->id = i;
        row->eventType = -1;
        row->timestamp = origin.addMSecs(qint64(random.bounded(86400000)));
        row->location = QStringLiteral("Room %1").arg(location, 2, 10, QLatin1Char('0'));
        row->locations = {1, 100 + location};
        row->entityName = QStringLiteral("Lamp %1").arg(i % 500);
        row->unit = QStringLiteral("On");
        row->value = QStringLiteral("true");
        rows.append(row);
    }
    grid.addRows(0, rows);
}

void ours(HistoryGrid &grid, int *shown)
{
    HistoryGridSFModel model;
    model.setFilterLocations({107, 113});
    model.setSourceModel(&grid);
    model.setSortRoleName(QStringLiteral("TIMESTAMP"));
    model.sort(2, Qt::DescendingOrder);
    *shown = model.rowCount();
}

void baseline(HistoryGrid &grid, int *shown)
{
    QSortFilterProxyModel model;
    model.setFilterRole(HistoryGrid::LocationRole);
    model.setFilterRegularExpression(QStringLiteral("^Room (07|13)$"));
    model.setSourceModel(&grid);
    model.setSortRole(HistoryGrid::TimestampRole);
    model.sort(2, Qt::DescendingOrder);
    *shown = model.rowCount();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    HistoryGrid grid(nullptr, nullptr);
    fill(grid);
    int plainRows = 0;
    int ourRows = 0;
    const auto pairs = PairedRuns::measure([&] { ours(grid, &ourRows); }, [&] { baseline(grid, &plainRows); },
                                           PairedRuns::pairsArgument(argc, argv, 15));
    std::printf("journal proxy rows: %d ours, %d plain proxy\n", ourRows, plainRows);
    PairedRuns::print("journalproxy", pairs);
    return ourRows == plainRows ? 0 : 1;
}
