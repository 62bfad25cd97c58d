/*
 * Counts an entity's users, records the readers it registered with the session's variable manager,
 * and builds the addressed items it sends. An override of subscribe typically acts at count 1,
 * calling registerFUnit, which ends in registerReader, and subscribeTopics; the counterparts run
 * at count 0. m_readers remembers key and reader, so removal can check that the manager still
 * holds the same reader. Outgoing items get their address here and leave through the session.
 */
#include "logic/entities/ientity.h"

#include "logic/entities/entitylist.h"

#include "synchronizer/ikiromanager.h"
#include "synchronizer/mqttmanagerobject.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"
#include "zenkot/units/jiitemreader.h"

#include <QMutexLocker>

#include <utility>

namespace Quor::Ferlo::Logic::Entities {

IEntity::IEntity(int id, const QUuid &uuid, const QString &name, Synchronizer::IKiroManager *session)
    : QObject(nullptr)
    , m_uuid(uuid)
    , m_id(id)
    , m_projectName(name)
    , m_session(session)
{
    Q_ASSERT(session);
}

IEntity::~IEntity()
{
    // Derived overrides are out of reach by now, so only leftover readers can be removed here;
    // topics must already have been released through dropUsers in the derived destructor.
    if (m_readers.isEmpty() || !m_session)
        return;
    QMutexLocker lock(variableMutex());
    unregisterReaders();
    m_useCount = 0;
}

QString IEntity::name() const
{
    return m_projectName.isEmpty() ? QStringLiteral("Id:%1").arg(m_id) : m_projectName;
}

void IEntity::dropUsers()
{
    if (m_useCount <= 0 || !m_session)
        return;
    // Held across the whole loop; overrides that lock it again rely on the mutex being recursive.
    // With a count of 2 the first pass gives 1 and the second 0, where the override releases its
    // units. Each override must call the base, or the loop would not end.
    QMutexLocker lock(variableMutex());
    while (m_useCount > 0)
        unsubscribe();
}

QStringList IEntity::stateTopics(int, const QStringList &) const
{
    return {};
}

int IEntity::subscribe()
{
    return ++m_useCount;
}

int IEntity::unsubscribe()
{
    // Calls must pair up: from 0 this returns -1, and the next subscribe then returns 0 instead of
    // the 1 on which overrides register.
    return --m_useCount;
}

QString IEntity::entityName() const
{
    return QString();
}

int IEntity::devId() const
{
    return m_id;
}

QVector<int> IEntity::ownerPath() const
{
    QVector<int> path;
    // The strong pointer keeps each owner alive while its id is read. The walk ends at an entity
    // with no owner or one whose owner is already gone, so the chain must not form a loop.
    QSharedPointer<IEntity> current = owner();
    while (current) {
        path.append(current->devId());
        current = current->owner();
    }
    return path;
}

Synchronizer::VariableManager *IEntity::variableManager() const
{
    return m_session ? m_session->variableManager() : nullptr;
}

QRecursiveMutex *IEntity::variableMutex() const
{
    return m_session ? m_session->variableManager()->mutex() : nullptr;
}

void IEntity::registerReader(int classId, Zenkot::JIItemReader *reader)
{
    Synchronizer::VariableManager *manager = variableManager();
    if (!manager || !reader)
        return;
    // The key is stored as computed now, because devId is virtual and may answer differently
    // later.
    const QPair<int, int> key(devId(), classId);
    // A key somebody else holds stays theirs and is not ours to remove.
    if (!manager->insertReader(key, reader))
        return;
    // One entry per key: registering an accepted key again swaps the reader in place rather than
    // adding a second entry.
    const int held = registrationOf(key);
    if (held >= 0)
        m_readers[held].reader = reader;
    else
        appendTight(m_readers, Registration{key, reader});
}

int IEntity::registrationOf(const QPair<int, int> &key) const
{
    for (int i = 0; i < m_readers.size(); ++i) {
        if (m_readers.at(i).key == key)
            return i;
    }
    return -1;
}

void IEntity::unregisterReader(int classId)
{
    if (!variableManager())
        return;
    // Looks the key up with the present devId. If that has changed since registration nothing is
    // found, and the entry stays until unregisterReaders, which uses the stored keys.
    removeReaderIfOwn({devId(), classId});
}

void IEntity::removeReaderIfOwn(const QPair<int, int> &key)
{
    const int held = registrationOf(key);
    if (held < 0)
        return;
    Synchronizer::VariableManager *manager = variableManager();
    // The manager may hold another reader under this key by now; that one stays, and only our
    // record is dropped.
    if (manager->reader(key) == m_readers.at(held).reader)
        manager->removeReader(key);
    m_readers.remove(held);
}

void IEntity::unregisterReaders()
{
    Synchronizer::VariableManager *manager = variableManager();
    if (!manager)
        return;
    // The list is emptied before the first removal, so a nested call finds nothing left to remove.
    const QVector<Registration> held = std::exchange(m_readers, {});
    for (const Registration &registration : held) {
        if (manager->reader(registration.key) == registration.reader)
            manager->removeReader(registration.key);
    }
}

void IEntity::registerFUnit(Zenkot::JIItemReader *unit)
{
    if (unit)
        registerReader(unit->classId(), unit);
}

void IEntity::unregisterFUnit(Zenkot::JIItemReader *unit)
{
    if (unit)
        unregisterReader(unit->classId());
}

QStringList IEntity::subscribeTopics(const QStringList &suffixes)
{
    const QSharedPointer<Synchronizer::MQTTManagerObject> manager = m_session ? m_session->mqttManager() : nullptr;
    if (!manager)
        return {};
    const QStringList topics = stateTopics(manager->projectId(), suffixes);
    if (!topics.isEmpty())
        manager->subscribeRemote(topics);
    return topics;
}

void IEntity::unsubscribeTopics(const QStringList &suffixes)
{
    const QSharedPointer<Synchronizer::MQTTManagerObject> manager = m_session ? m_session->mqttManager() : nullptr;
    if (!manager)
        return;
    const QStringList topics = stateTopics(manager->projectId(), suffixes);
    if (!topics.isEmpty())
        manager->unsubscribeRemote(topics);
}

void IEntity::unsubscribeTopicList(const QStringList &topics)
{
    const QSharedPointer<Synchronizer::MQTTManagerObject> manager = m_session ? m_session->mqttManager() : nullptr;
    if (manager && !topics.isEmpty())
        manager->unsubscribeRemote(topics);
}

Zenkot::Address *IEntity::address(int classId, bool withPath) const
{
    auto *address = new Zenkot::Address(devId(), classId);
    address->withPath = withPath;
    if (withPath) {
        const QVector<int> path = ownerPath();
        address->path.reserve(path.size());
        for (int id : path)
            address->path.append(QSharedDataPointer<QValueShell<qint32>>(new QValueShell<qint32>(id)));
    }
    return address;
}

Zenkot::Address *IEntity::taggedAddress(int classId, const QString &tag, bool withPath) const
{
    Zenkot::Address *tagged = address(classId, withPath);
    tagged->tag = tag;
    return tagged;
}

void IEntity::send(QVector<Zenkot::SynItem *> &items)
{
    // The items leave the caller's hands in either case. Without a session they are deleted here,
    // and the vector is cleared so that no dangling pointers remain.
    if (!m_session) {
        qDeleteAll(items);
        items.clear();
        return;
    }
    m_session->send(items);
}

void IEntity::requestValues(const int *classIds, int count)
{
    QVector<Zenkot::SynItem *> items;
    // A negative count reserves nothing and skips the loop, so an empty list is sent, as for 0.
    items.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i) {
        auto *item = new Zenkot::SynItem(nullptr, qint64(0));
        item->action = Zenkot::Action::get;
        item->setAddress(address(classIds[i], true));
        items.append(item);
    }
    send(items);
}

void IEntity::publish(int classId, const QUuid *requestId, qint64 delayMs, Zenkot::SynDataBase *data,
                      bool inconsistent)
{
    auto *item = new Zenkot::SynItem(requestId, delayMs);
    item->action = Zenkot::Action::state;
    if (inconsistent)
        item->flags |= Zenkot::ActionMode::inconsistent;
    // State items and acknowledgements carry no owner path, unlike the get items of requestValues.
    item->setAddress(address(classId, false));
    item->setData(data);
    QVector<Zenkot::SynItem *> items{item};
    send(items);
}

void IEntity::sendAck(int classId, const QUuid *requestId, qint64 delayMs)
{
    auto *ack = new Zenkot::AckItem(requestId, delayMs);
    ack->setAddress(address(classId, false));
    // Acknowledgements bypass send, so the case without a session needs its own cleanup.
    if (!m_session) {
        delete ack;
        return;
    }
    m_session->sendAck({ack});
}

} // namespace Quor::Ferlo::Logic::Entities
