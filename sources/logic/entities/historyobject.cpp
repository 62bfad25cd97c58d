/*
 * Ties an entity's use count to its current-entry unit, its optional journal store and its state
 * topics. The constructor builds the store through the installed creator and forwards each
 * permanent change of the current entry to it. The first subscribe registers the readers and asks
 * for the topics; the last unsubscribe reverses this. Assistants are obtained from the store
 * alone.
 */
#include "logic/entities/historyobject.h"

#include "zenkot/classid.h"

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

const QStringList historyKeys{QStringLiteral("History")};

QMutex &creatorMutex()
{
    static QMutex mutex;
    return mutex;
}

HistoryObject::JournalStoreCreator &installedCreator()
{
    static HistoryObject::JournalStoreCreator creator;
    return creator;
}

} // namespace

HistoryObject::HistoryObject(int id, const QString &name, Synchronizer::IKiroManager *manager)
    : IEntity(id, QUuid::createUuid(), name, manager)
{
    m_current.setClassId(Zenkot::ClassId::History_Current);
    m_current.setParent(this);
    JournalStoreCreator creator;
    {
        // The lock covers only the copy. The creator runs unlocked, so it may itself call
        // setJournalStoreCreator without deadlocking on this non-recursive mutex.
        QMutexLocker lock(&creatorMutex());
        creator = installedCreator();
    }
    if (creator) {
        m_store = creator(this);
        if (m_store)
            m_store->setClassId(Zenkot::ClassId::History_Journal);
    }
    // Direct connection: the store is updated before the emit returns, in the emitting thread, so
    // stored() is read at the moment of the change.
    connect(
        &m_current, &IStoredChannel::permanent, &m_current,
        [this](bool, const QDateTime &time) {
            if (m_store)
                m_store->updateCurrent(m_current.stored(), time, QString());
        },
        Qt::DirectConnection);
}

HistoryObject::~HistoryObject()
{
    dropUsers();
}

void HistoryObject::setJournalStoreCreator(JournalStoreCreator creator)
{
    QMutexLocker lock(&creatorMutex());
    installedCreator() = std::move(creator);
}

QStringList HistoryObject::stateTopics(int id, const QStringList &keys) const
{
    QStringList topics;
    topics.reserve(keys.size());
    // The id is the project number handed in by subscribeTopics, not devId: 7 with "History" gives
    // "Tolvex/State/7/History/#".
    for (const QString &key : keys)
        topics.append(QStringLiteral("Tolvex/State/%1/%2/#").arg(id).arg(key));
    return topics;
}

int HistoryObject::subscribe()
{
    const int count = IEntity::subscribe();
    if (count == 1) {
        {
            // Readers go in before the topics are asked for, so the first values find them
            // registered. A null store is skipped by registerFUnit.
            QMutexLocker lock(variableMutex());
            registerFUnit(&m_current);
            registerFUnit(m_store);
        }
        subscribeTopics(historyKeys);
    }
    return count;
}

int HistoryObject::unsubscribe()
{
    const int count = IEntity::unsubscribe();
    if (count == 0) {
        unsubscribeTopics(historyKeys);
        QMutexLocker lock(variableMutex());
        unregisterFUnit(&m_current);
        unregisterFUnit(m_store);
    }
    return count;
}

JournalAssistant *HistoryObject::assistant(QObject *requester)
{
    if (!m_store) {
        if (!m_missingStoreReported) {
            m_missingStoreReported = true;
            qWarning() << "journal store not available";
        }
        return nullptr;
    }
    return m_store->assistant(requester, this, QString());
}

JournalAssistant *HistoryObject::createAssistant(QObject *parent)
{
    return m_store ? m_store->createAssistant(parent, this) : nullptr;
}

} // namespace Quor::Ferlo::Logic::Entities
