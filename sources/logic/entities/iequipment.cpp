#include "logic/entities/iequipment.h"

#include "logic/entities/entitylist.h"

#include "synchronizer/ikiromanager.h"

#include <QMetaMethod>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

IEquipment::IEquipment(int id, const QUuid &uuid, const QString &name, Synchronizer::IKiroManager *session)
    : IEntity(id, uuid, name, session)
{
    static const int registered = qRegisterMetaType<const QObject *>("const QObject*");
    Q_UNUSED(registered)
}

void IEquipment::setValid(int key, bool valid)
{
    const auto found = std::find_if(m_validity.begin(), m_validity.end(),
                                    [key](const QPair<int, bool> &entry) { return entry.first == key; });
    if (found == m_validity.end() || found->second == valid)
        return;
    const bool before = m_invalidCount == 0;
    found->second = valid;
    m_invalidCount += valid ? -1 : 1;
    if (before != (m_invalidCount == 0))
        emit validChanged(this);
}

QMap<int, bool> IEquipment::validity() const
{
    QMap<int, bool> flags;
    for (const QPair<int, bool> &entry : m_validity)
        flags.insert(entry.first, entry.second);
    return flags;
}

void IEquipment::insertValidity(int key)
{
    for (const QPair<int, bool> &entry : qAsConst(m_validity)) {
        if (entry.first == key)
            return;
    }
    appendTight(m_validity, qMakePair(key, false));
    ++m_invalidCount;
}

void IEquipment::connectNotify(const QMetaMethod &signal)
{
    IEntity::connectNotify(signal);
    // The relay is made when the first listener comes and kept: only the few
    // objects a panel has shown ever get one. UniqueConnection makes it once
    // whatever thread connects; nothing is undone in disconnectNotify, where
    // Qt may hold this object's lock. Every connection to any signal of the
    // model passes here, so the signal is looked up once.
    static const QMetaMethod rightsSignal = QMetaMethod::fromSignal(&IEquipment::accessRightsChanged);
    if (session() && signal == rightsSignal)
        connect(session()->accessRightsNotifier(), &Synchronizer::AccessRightsNotifier::changed, this,
                &IEquipment::accessRightsChanged, Qt::UniqueConnection);
}

Auth::AccessRights::Enum IEquipment::accessRight(int scope) const
{
    return session() ? session()->accessRights({scope, id()}) : Auth::AccessRights::Editor;
}

Auth::AccessRights::Enum IEquipment::commandRight() const
{
    Auth::AccessRights::Enum right = Auth::AccessRights::Editor;
    if (session())
        session()->permitsCommand(id(), &right);
    return right;
}

} // namespace Quor::Ferlo::Logic::Entities
