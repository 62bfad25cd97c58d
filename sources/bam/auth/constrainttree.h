#pragma once

#include "bam/auth/constraints.h"

#include <QMap>
#include <QSharedDataPointer>

namespace Quor::Ferlo::Auth {

// Index over one constraints document: each level maps a key to the position
// of its constraint record in the parent's list, and to the next level. It
// holds positions, not rights, so it is only meaningful with the Root it was
// built from. Later records with a key already present replace the earlier
// node with its whole child map. Empty slots and keys of -1 (unknown kinds)
// are left out; the other records keep their positions.
class ConstraintTree
{
public:
    using EngineryIDLevel = QMap<qint32, int>;
    struct EngineryTypeNode
    {
        int index = 0;
        EngineryIDLevel engineries;
    };
    using EngineryTypeLevel = QMap<int, EngineryTypeNode>;
    struct SubgineryTypeNode
    {
        int index = 0;
        EngineryTypeLevel engineryTypes;
    };
    using SubgineryTypeLevel = QMap<int, SubgineryTypeNode>;
    struct LocationNode
    {
        int index = 0;
        SubgineryTypeLevel subgineryTypes;
    };
    using LocationLevel = QMap<qint32, LocationNode>;

    ConstraintTree() = default;
    explicit ConstraintTree(const QSharedDataPointer<Root> &root);

    const LocationLevel &locations() const { return m_locations; }

private:
    LocationLevel m_locations;
};

} // namespace Quor::Ferlo::Auth
