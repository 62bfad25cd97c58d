#include "logic/entities/iequipment.h"

#include "synchronizer/ikiromanager.h"

namespace Quor::Ferlo::Logic::Entities {

IEquipment::IEquipment(int id, const QUuid &uuid, const QString &name, Synchronizer::IKiroManager *session)
    : IEntity(id, uuid, name, session)
{
    static const int registered = qRegisterMetaType<const QObject *>("const QObject*");
    Q_UNUSED(registered)
}

void IEquipment::setValid(int key, bool valid)
{
    const auto found = m_validity.find(key);
    if (found == m_validity.end() || found.value() == valid)
        return;
    const bool before = m_invalidCount == 0;
    found.value() = valid;
    m_invalidCount += valid ? -1 : 1;
    if (before != (m_invalidCount == 0))
        emit validChanged(this);
}

void IEquipment::insertValidity(int key)
{
    if (m_validity.contains(key))
        return;
    m_validity.insert(key, false);
    ++m_invalidCount;
}

Auth::AccessRights::Enum IEquipment::accessRight(int scope) const
{
    return session() ? session()->accessRights({scope, id()}) : Auth::AccessRights::Editor;
}

} // namespace Quor::Ferlo::Logic::Entities
