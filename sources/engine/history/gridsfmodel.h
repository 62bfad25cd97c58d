#pragma once

#include <QSortFilterProxyModel>

namespace Quor::Ferlo::Engine {

// The common base of the grid pages' sort-filter proxies.
class GridSFModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit GridSFModel(QObject *parent = nullptr);
    ~GridSFModel() override;

    // The source's role whose name is name (Latin-1); 0 when none has it.
    int roleOfName(const QString &name) const;
};

} // namespace Quor::Ferlo::Engine
