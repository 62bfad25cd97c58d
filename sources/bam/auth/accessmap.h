#pragma once

#include "bam/auth/constrainttree.h"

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
// constraints document has ever been handed, afterwards the map's entry, or
// None when the map has none.
class AccessHolder
{
public:
    void setAccessRights(AccessMap &&map);
    AccessRights::Enum accessRights(qint32 locationID, qint32 entityID) const;
    bool hasMap() const { return m_handed; }

private:
    AccessMap m_map;
    bool m_handed = false;
};

} // namespace Quor::Ferlo::Auth
