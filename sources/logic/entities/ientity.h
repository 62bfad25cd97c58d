#pragma once

#include "bam/entitykinds.h"

#include <QMap>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVector>
#include <QWeakPointer>

class QRecursiveMutex;

namespace Quor::Ferlo::Synchronizer {
class IKiroManager;
class VariableManager;
} // namespace Quor::Ferlo::Synchronizer

namespace Quor::Ferlo::Zenkot {
class Address;
class JIItemReader;
class SynDataBase;
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Logic::Entities {

// The root of every live object and couple: its identity in the project, its
// place in the hardware owner chain, the session every message goes through,
// and the use count that decides while which registrations exist.
//
// Invariants:
// - The session is never null and outlives the entity (the session owns the
//   model); registrations live in the session's variable manager.
// - A registration made through this entity exists only while the entity
//   does: the destructor removes what is still registered, so a later
//   delivery for its keys is parked, never handed to a destroyed reader. A
//   key another entity registered first is never removed by this one.
// - The owner is held weakly: a manager holds its providers, so a strong
//   pointer back would keep both alive for ever.
// Threads: one thread (the model's). The registration helpers take no lock:
// callers hold variableMutex(); the destructor takes it itself.
class IEntity : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IEntity")
    Q_CLASSINFO("QML.UncreatableReason", "IEntity uncreatable")
    Q_PROPERTY(int devId READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString entityName READ entityName CONSTANT)
    Q_PROPERTY(QString projectName READ projectName CONSTANT)
    Q_PROPERTY(int devOwnerId READ devOwnerId CONSTANT)

public:
    IEntity(int id, const QUuid &uuid, const QString &name, Synchronizer::IKiroManager *session);
    ~IEntity() override;

    // The MQTT state topics this entity wants; none by default.
    virtual QStringList stateTopics(int projectNumber, const QStringList &suffixes) const;
    // Counts a user and returns the new count (no clamping either way).
    // Overrides register their readers on the step 0 -> 1 and unregister
    // them on 1 -> 0, calling the base first.
    virtual int subscribe();
    virtual int unsubscribe();
    virtual Bam::EntityType::Enum entityType() const = 0;
    virtual QString entityName() const;
    // The id the entity's units are addressed and registered with.
    virtual int devId() const;

    int useCount() const { return m_useCount; }
    // The record's id, whatever devId answers.
    int id() const { return m_id; }
    QUuid uuid() const { return m_uuid; }
    // The record's name, or "Id:<id>" when it is empty.
    QString name() const;
    QString projectName() const { return m_projectName; }

    int devOwnerId() const { return m_devOwnerId; }
    void setDevOwnerId(int id) { m_devOwnerId = id; }
    QSharedPointer<IEntity> owner() const { return m_owner.toStrongRef(); }
    void setOwner(const QSharedPointer<IEntity> &owner) { m_owner = owner; }
    // The devIds of the owner chain, nearest owner first.
    QVector<int> ownerPath() const;

    Synchronizer::IKiroManager *session() const { return m_session; }
    Synchronizer::VariableManager *variableManager() const;
    QRecursiveMutex *variableMutex() const;

    // Registration under (devId, classId); the callers hold variableMutex().
    void registerReader(int classId, Zenkot::JIItemReader *reader);
    void unregisterReader(int classId);
    // The same with the unit's own class id.
    void registerFUnit(Zenkot::JIItemReader *unit);
    void unregisterFUnit(Zenkot::JIItemReader *unit);
    // Removes every reader this entity still holds, under the keys it
    // registered them with, whatever devId answers by now.
    void unregisterReaders();
    // Asks the peer for the entity's state topics with these suffixes (none:
    // everything below); nothing without a topic manager. Returns the topics
    // asked for.
    QStringList subscribeTopics(const QStringList &suffixes);
    void unsubscribeTopics(const QStringList &suffixes);
    // Gives back topics asked for earlier, as they were asked (the project
    // number or the settings may have changed since).
    void unsubscribeTopicList(const QStringList &topics);

    // A new address (count 0) of the unit classId of this entity; withPath
    // adds the owner path (written also when empty).
    Zenkot::Address *address(int classId, bool withPath) const;
    Zenkot::Address *taggedAddress(int classId, const QString &tag, bool withPath) const;
    // Hands the items to the session, which takes them over.
    void send(QVector<Zenkot::SynItem *> &items);
    // One get item per class id, in order, sent at once (also when none).
    void requestValues(const int *classIds, int count);
    // One state item of classId; a null requestId makes a fresh id, a given
    // one is used as it is. The payload (may be null) passes to the item.
    void publish(int classId, const QUuid *requestId, qint64 delayMs, Zenkot::SynDataBase *data,
                 bool inconsistent);
    // One acknowledgement (no error) of classId.
    void sendAck(int classId, const QUuid *requestId, qint64 delayMs);

protected:
    // For the most-derived destructors: unsubscribes (through the virtual
    // overrides, so every unit and topic is released) until the count is 0,
    // while the units still exist.
    void dropUsers();

private:
    struct Registration
    {
        QPair<int, int> key;
        Zenkot::JIItemReader *reader;
    };

    void removeReaderIfOwn(const QPair<int, int> &key);
    int registrationOf(const QPair<int, int> &key) const;

    int m_useCount = 0;
    QUuid m_uuid;
    int m_id;
    QString m_projectName;
    int m_devOwnerId = -1;
    // Held weakly by decision: the owner (a manager, a server) is kept alive
    // by the factory, and a strong pointer here would make every provider
    // keep its manager and every manager its server after the model lets go.
    QWeakPointer<IEntity> m_owner;
    Synchronizer::IKiroManager *m_session;
    // Readers this entity registered and still holds, one per key: a few
    // per entity, so a list (a map per entity weighs more than its units).
    QVector<Registration> m_readers;
};

} // namespace Quor::Ferlo::Logic::Entities
