#include "synchronizer/ikiromanager.h"

#include "synchronizer/mqttmanagerobject.h"

namespace Quor::Ferlo::Synchronizer {

IKiroManager::IKiroManager() = default;

IKiroManager::~IKiroManager() = default;

Auth::AccessRights::Enum IKiroManager::accessRights(const QPair<int, int> &key) const
{
    if (!m_accessRights)
        return Auth::AccessRights::Editor;
    return m_accessRights->value(key, Auth::AccessRights::None);
}

void IKiroManager::setAccessRights(AccessMap &&map)
{
    if (!m_accessRights)
        m_accessRights.reset(new AccessMap);
    m_accessRights->swap(map);
}

void IKiroManager::clearAccessRights()
{
    m_accessRights.reset();
}

} // namespace Quor::Ferlo::Synchronizer
