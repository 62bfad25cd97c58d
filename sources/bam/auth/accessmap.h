#pragma once

#include "bam/auth/constrainttree.h"

#include <QHash>
#include <QMap>
#include <QPair>
#include <QSharedDataPointer>

namespace Quor::Ferlo::Bam {
class ProjectIndex;
class Root;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Auth {

// The right of every constrained location and piece of equipment of one
// loaded project, keyed by (location id, entity id); subginery and enginery
// ids share one key space. A plain value, computed from scratch at every
// evaluation.
class AccessMap : public QMap<QPair<qint32, qint32>, AccessRights::Enum>
{
public:
    using Key = QPair<qint32, qint32>;

    AccessMap() = default;
    // Within one subginery the more specific constraint wins; across
    // subgineries of one location the later one in the project's list
    // decides. Empty slots of the project's lists are passed over.
    AccessMap(const ConstraintTree &tree, const QSharedDataPointer<Root> &constraints, const Bam::Root &project,
              const Bam::ProjectIndex &index);
};

// What the live project answers for a piece of equipment: Editor while no
// constraints document has ever been handed (or since clear), afterwards the
// map's entry, or None when the map has none.
class AccessHolder
{
public:
    using Map = QMap<QPair<qint32, qint32>, AccessRights::Enum>;

    void setAccessRights(AccessMap &&map);
    // Exchanges map with the held one (an empty one when none was held);
    // a map is held from now on.
    void swapAccessRights(Map &map);
    // Back to holding no map.
    void clear();
    AccessRights::Enum accessRights(qint32 locationID, qint32 entityID) const;
    bool hasMap() const { return m_handed; }
    // The best right the held map gives entityID over all its locations.
    // *listed (when given) tells whether any key names the entity; an entity
    // no key names answers None, and Editor while no map is held.
    AccessRights::Enum bestRight(qint32 entityID, bool *listed = nullptr) const;

private:
    void indexBest();

    AccessMap m_map;
    QHash<qint32, AccessRights::Enum> m_best;
    bool m_handed = false;
};

} // namespace Quor::Ferlo::Auth
