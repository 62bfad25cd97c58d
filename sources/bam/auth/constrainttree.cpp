/*
 * Builds the lookup index in one pass of four nested loops, one for each level of the constraints
 * document. A node is filled with its children first and then inserted into its parent's map,
 * which stores a copy, so children added after the insert would be lost.
 */
#include "bam/auth/constrainttree.h"

namespace Quor::Ferlo::Auth {

ConstraintTree::ConstraintTree(const QSharedDataPointer<Root> &root)
{
    if (!root)
        return;
    const auto &locations = root.constData()->constraints;
    for (int i = 0; i < locations.size(); ++i) {
        const LocationIDConstraint *location = locations.at(i).constData();
        if (!location)
            continue;
        // The index counts empty slots too: in a list of null, A, B, record B gets 2, as AccessMap
        // uses it on the unfiltered list.
        LocationNode locationNode{i, {}};
        const auto &subginerySlots = location->constraints;
        for (int j = 0; j < subginerySlots.size(); ++j) {
            const SubgineryTypeConstraint *subginery = subginerySlots.at(j).constData();
            if (!subginery || subginery->subgineryType < 0)
                continue;
            SubgineryTypeNode subgineryNode{j, {}};
            const auto &engineryTypeSlots = subginery->constraints;
            for (int k = 0; k < engineryTypeSlots.size(); ++k) {
                const EngineryTypeConstraint *engineryType = engineryTypeSlots.at(k).constData();
                if (!engineryType || engineryType->engineryType < 0)
                    continue;
                EngineryTypeNode engineryTypeNode{k, {}};
                const auto &engineryIdSlots = engineryType->constraints;
                for (int m = 0; m < engineryIdSlots.size(); ++m) {
                    if (const EngineryIDConstraint *enginery = engineryIdSlots.at(m).constData())
                        engineryTypeNode.engineries.insert(enginery->engineryID, m);
                }
                subgineryNode.engineryTypes.insert(int(engineryType->engineryType), engineryTypeNode);
            }
            locationNode.subgineryTypes.insert(int(subginery->subgineryType), subgineryNode);
        }
        // Nodes are replaced, not merged: if slots 0 and 3 both name location 5, only slot 3 and
        // its children remain.
        m_locations.insert(location->locationID, locationNode);
    }
}

} // namespace Quor::Ferlo::Auth
