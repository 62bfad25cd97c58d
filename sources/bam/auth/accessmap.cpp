/*
 * Flattens a constraints document and a project into one map of rights, and answers queries from
 * the map held. The constructor walks the project's subgineries and their engineries, looks each
 * up in the ConstraintTree, and uses the positions found there to fetch rights from the document.
 * AccessHolder keeps such a map together with m_best, an index derived from it, so a change to
 * m_map has to be followed by indexBest() or by clearing both.
 */
#include "bam/auth/accessmap.h"

#include "bam/projectindex.h"
#include "bam/root.h"

namespace Quor::Ferlo::Auth {

AccessMap::AccessMap(const ConstraintTree &tree, const QSharedDataPointer<Root> &constraints,
                     const Bam::Root &project, const Bam::ProjectIndex &index)
{
    // Without a document the map stays empty; a holder given this map then answers None, not
    // Editor.
    if (!constraints)
        return;
    const Root &document = *constraints.constData();
    for (const auto &subgineryPointer : project.subgineries) {
        const Bam::Subginery *subginery = subgineryPointer.constData();
        if (!subginery)
            continue;
        const auto locationIt = tree.locations().constFind(subginery->locationID);
        if (locationIt == tree.locations().cend())
            continue;
        // The position is valid only if tree was built from this same document. The tree leaves
        // out empty slots, so the record is not null.
        const LocationIDConstraint &location = *document.constraints.at(locationIt->index).constData();
        const Key subgineryKey(subginery->locationID, subginery->id);
        insert(subgineryKey, location.accessRights);

        const auto typeIt = locationIt->subgineryTypes.constFind(int(subginery->type));
        if (int(subginery->type) < 0 || typeIt == locationIt->subgineryTypes.cend())
            continue;
        const SubgineryTypeConstraint &subgineryType = *location.constraints.at(typeIt->index).constData();
        // Overwrites the location's right even when the new one is lower: location Editor, then
        // subginery type None, ends as None.
        insert(subgineryKey, subgineryType.accessRights);

        for (const auto &idShell : subginery->engineries) {
            if (!idShell)
                continue;
            const qint32 engineryID = idShell->value;
            const int position = index.engineryIndex(engineryID);
            if (position < 0 || position >= project.engineries.size())
                continue;
            const Bam::Enginery *enginery = project.engineries.at(position).constData();
            if (!enginery || int(enginery->type) < 0)
                continue;
            const auto engineryTypeIt = typeIt->engineryTypes.constFind(int(enginery->type));
            // Rights of the location or subginery are not inherited: without a constraint for its
            // type the enginery gets no key here, and an entry written by an earlier subginery
            // stays.
            if (engineryTypeIt == typeIt->engineryTypes.cend())
                continue;
            const EngineryTypeConstraint &engineryType =
                *subgineryType.constraints.at(engineryTypeIt->index).constData();
            const Key engineryKey(subginery->locationID, engineryID);
            insert(engineryKey, engineryType.accessRights);
            const auto idIt = engineryTypeIt->engineries.constFind(engineryID);
            if (idIt != engineryTypeIt->engineries.cend())
                insert(engineryKey, engineryType.constraints.at(*idIt).constData()->accessRights);
        }
    }
}

void AccessHolder::setAccessRights(AccessMap &&map)
{
    m_map = std::move(map);
    m_handed = true;
    indexBest();
}

void AccessHolder::swapAccessRights(Map &map)
{
    // The caller's plain map is exchanged with the base part of m_map; m_best still describes the
    // former map until it is rebuilt.
    static_cast<Map &>(m_map).swap(map);
    m_handed = true;
    indexBest();
}

void AccessHolder::clear()
{
    m_map.clear();
    m_best.clear();
    m_handed = false;
}

void AccessHolder::indexBest()
{
    m_best.clear();
    // Keys sort by location first, so one entity's entries lie apart. With (1, 7) Reviewer and (2,
    // 7) Editor, entity 7 ends as Editor.
    for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
        auto best = m_best.find(it.key().second);
        if (best == m_best.end())
            m_best.insert(it.key().second, it.value());
        else if (int(it.value()) > int(best.value()))
            best.value() = it.value();
    }
}

AccessRights::Enum AccessHolder::bestRight(qint32 entityID, bool *listed) const
{
    const auto found = m_best.constFind(entityID);
    // Set before the check for a held map: while none is held m_best is empty, so *listed is false
    // although the answer is Editor.
    if (listed)
        *listed = found != m_best.cend();
    if (!m_handed)
        return AccessRights::Editor;
    return found != m_best.cend() ? found.value() : AccessRights::None;
}

AccessRights::Enum AccessHolder::accessRights(qint32 locationID, qint32 entityID) const
{
    if (!m_handed)
        return AccessRights::Editor;
    return m_map.value(AccessMap::Key(locationID, entityID), AccessRights::None);
}

} // namespace Quor::Ferlo::Auth
