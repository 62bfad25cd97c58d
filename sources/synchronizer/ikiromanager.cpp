/*
 * Answers rights queries from one holder and announces its changes. The holder is changed before
 * the signal goes out, so a directly connected slot already reads the new rights.
 */
#include "synchronizer/ikiromanager.h"

#include "synchronizer/mqttmanagerobject.h"

namespace Quor::Ferlo::Synchronizer {

IKiroManager::IKiroManager() = default;

IKiroManager::~IKiroManager() = default;

Auth::AccessRights::Enum IKiroManager::accessRights(const QPair<int, int> &key) const
{
    return m_accessRights.accessRights(key.first, key.second);
}

void IKiroManager::setAccessRights(AccessMap &&map)
{
    m_accessRights.swapAccessRights(map);
    emit m_rightsNotifier.changed();
}

void IKiroManager::clearAccessRights()
{
    m_accessRights.clear();
    emit m_rightsNotifier.changed();
}

bool IKiroManager::permitsCommand(int entityId, Auth::AccessRights::Enum *right) const
{
    bool listed = false;
    Auth::AccessRights::Enum best = m_accessRights.bestRight(entityId, &listed);
    // Raising the right to Editor here also makes the final comparison pass, so unchecked entities
    // need no separate return.
    if (!m_accessRights.hasMap() || !listed)
        best = Auth::AccessRights::Editor;
    if (right)
        *right = best;
    return best >= Auth::AccessRights::Editor;
}

} // namespace Quor::Ferlo::Synchronizer
