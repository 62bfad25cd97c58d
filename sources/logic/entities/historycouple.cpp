/*
 * Joins a journal unit to the resource that answers its requests: the unit's feedback signal is
 * passed on to answerRequest. The unit is registered on the first use, which the constructor takes
 * itself, and unregistered on the last.
 */
#include "logic/entities/historycouple.h"

#include "logic/entities/loopback/historylbkresource.h"
#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

HistoryCouple::HistoryCouple(int projectId, const QString &name, Synchronizer::IKiroManager *manager)
    : IEntity(projectId, QUuid::createUuid(), name, manager)
{
    m_journal.setClassId(Zenkot::ClassId::History_Journal);
    m_journal.setParent(this);
    connect(&m_journal, &Zenkot::LbkDataSetFUnit::feedback, this,
            [this](const QUuid &request, const QJsonObject &record) {
                if (m_resource)
                    m_resource->answerRequest(request, record);
            });
    m_resource = new HistoryLbkResource(
        this, {{0, {Zenkot::ClassId::History_Journal, Zenkot::ClassId::History_Journal}}});
    // Registration expects this mutex to be held. Subscribing comes last, so the resource exists
    // before the unit can be reached.
    QMutexLocker lock(variableMutex());
    subscribe();
}

HistoryCouple::~HistoryCouple()
{
    // Must run here, while virtual calls still reach this class's unsubscribe and the unit is
    // alive.
    dropUsers();
    delete m_resource;
    m_resource = nullptr;
}

int HistoryCouple::subscribe()
{
    const int count = IEntity::subscribe();
    if (count == 1)
        registerFUnit(&m_journal);
    return count;
}

int HistoryCouple::unsubscribe()
{
    const int count = IEntity::unsubscribe();
    if (count == 0)
        unregisterFUnit(&m_journal);
    return count;
}

} // namespace Quor::Ferlo::Logic::Entities
