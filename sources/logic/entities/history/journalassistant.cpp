/*
 * Connects a history entity's journal unit with the viewers that show it. A writer's request
 * reaches JournalAssistant through its reader and leaves through the owner as a run item. Coming
 * back, the store looks up the assistant by tag and emits the data on its reader's proxy; without
 * an assistant or a reader the data is dropped. Assistants belong to their requesters, so the
 * store follows destroyed() to keep dead pointers out of its tag map.
 */
#include "logic/entities/history/journalassistant.h"

#include "logic/entities/history/journaldatasource.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/pendingsession.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// A journal request is a read, though it travels as a run item: where items
// carry the read mark, the rights check lets it pass for a Reviewer. Items
// without the mark are sent as they are.
template<typename Item>
auto markAsRead(Item &item, int) -> decltype(item.query = true, void())
{
    item.query = true;
}

// Taken for items without a query member, where the overload above drops out by substitution. The
// call passes 0, an int, so the overload above wins whenever both fit.
template<typename Item>
void markAsRead(Item &, long)
{
}

} // namespace

JournalAssistant::JournalAssistant(QObject *parent, IEntity *owner, Synchronizer::PendingSession *, int unitClass)
    : QObject(parent), m_owner(owner), m_unitClass(unitClass), m_source(new JournalDSrcReader(this))
{
}

JournalAssistant::~JournalAssistant()
{
    delete m_source;
    m_source = nullptr;
}

void JournalAssistant::setJournalDS(JournalDSrcReader *source)
{
    if (source == m_source)
        return;
    // The held reader is owned whatever its parent is. The new one is not reparented, yet it finds
    // its requester through its parent, so it must be built as a child of this assistant.
    delete m_source;
    m_source = source;
}

void JournalAssistant::requestJournal(const Bam::JournalRequest &request)
{
    if (!m_owner)
        return;
    auto *item = new Zenkot::SynItem(nullptr, QDateTime::currentDateTime());
    item->setAddress(m_owner->address(m_unitClass, true));
    item->action = Zenkot::Action::run;
    item->setData(new Zenkot::AtomData<QJsonObject>(request.save()));
    markAsRead(*item, 0);
    QVector<Zenkot::SynItem *> items{item};
    m_owner->send(items);
}

JournalAssistantStorage::JournalAssistantStorage(QObject *parent) : QObject(parent) {}

JournalAssistantStorage::~JournalAssistantStorage()
{
    // The handlers capture this store and touch m_assistants, and an assistant parented to a
    // requester can outlive the store.
    for (const QMetaObject::Connection &connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_assistants.clear();
}

void JournalAssistantStorage::install()
{
    HistoryObject::setJournalStoreCreator([](HistoryObject *owner) { return new JournalAssistantStorage(owner); });
}

JournalAssistant *JournalAssistantStorage::assistant(QObject *requester, IJournalAssistantMgr *manager,
                                                     const QString &tag)
{
    if (requester == this || !manager)
        return nullptr;
    QObject *parent = requester ? requester : this;
    // The same requester gets its assistant back; a different one ends it, so pointers the earlier
    // requester kept become invalid.
    if (JournalAssistant *known = m_assistants.value(tag)) {
        if (known->parent() == parent)
            return known;
        delete known; // its destroyed() handler drops the tag
    }
    // The manager makes it for the parent it is given.
    JournalAssistant *made = manager->createAssistant(parent);
    if (!made)
        return nullptr;
    m_assistants.insert(tag, made);
    disconnect(m_connections.value(tag));
    m_connections.insert(tag, connect(
                                  made, &QObject::destroyed, this,
                                  [this, tag, made] {
                                      // Compares before removing, so only the entry for this very
                                      // assistant goes. The assistant's own destructor has already
                                      // run here, so made serves as a bare address.
                                      if (m_assistants.value(tag) == made)
                                          m_assistants.remove(tag);
                                  },
                                  Qt::DirectConnection));
    return made;
}

JournalAssistant *JournalAssistantStorage::createAssistant(QObject *parent, HistoryObject *owner)
{
    auto *session = owner ? dynamic_cast<Synchronizer::PendingSession *>(owner->session()) : nullptr;
    // A class id of 0 falls back to History_Journal; a null owner gives an assistant that sends
    // nothing.
    return new JournalAssistant(parent, owner, session, classId() ? classId() : int(Zenkot::ClassId::History_Journal));
}

void JournalAssistantStorage::updateCurrent(const IStoredValue &value, const QDateTime &time, const QString &tag)
{
    JournalAssistant *assistant = m_assistants.value(tag);
    if (!assistant || !assistant->journalDS())
        return;
    const QVariant variant = value.toVariant();
    if (!variant.canConvert<QJsonObject>())
        return;
    emit assistant->journalDS()->proxy()->updateCurrent(variant.value<QJsonObject>(), time, value.isEmpty());
}

void JournalAssistantStorage::readSynItem(const Zenkot::SynItem &item)
{
    // An item without an address is treated as one with an empty tag.
    const QString tag = item.address() ? item.address()->tag : QString();
    JournalAssistant *assistant = m_assistants.value(tag);
    if (!assistant || !assistant->journalDS())
        return;
    const auto *answer = item.dataAs<Zenkot::AtomData<QJsonObject>>();
    if (!answer)
        return;
    Bam::emitJournalHistory(answer->value, item.timestamp, assistant->journalDS()->proxy());
}

void JournalAssistantStorage::readAckItem(const Zenkot::AckItem &) {}

} // namespace Quor::Ferlo::Logic::Entities
