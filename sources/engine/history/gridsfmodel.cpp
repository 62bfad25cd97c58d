/*
 * Gives the grid proxies a lookup from a role's name to its number by walking the source model's
 * role table.
 */
#include "engine/history/gridsfmodel.h"

namespace Quor::Ferlo::Engine {

GridSFModel::GridSFModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

GridSFModel::~GridSFModel() = default;

int GridSFModel::roleOfName(const QString &name) const
{
    const QByteArray wanted = name.toLatin1();
    const QHash<int, QByteArray> names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value() == wanted)
            return it.key();
    // 0 is also Qt::DisplayRole, so a caller cannot tell a miss from that role.
    return 0;
}

} // namespace Quor::Ferlo::Engine
