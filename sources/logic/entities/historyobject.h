#pragma once

#include "logic/entities/ientity.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrlgeneric.h"

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

class HistoryObject;
class JournalAssistant;

// An entity whose event journal QML pages read through journal assistants,
// one per requesting page object.
class IJournalAssistantMgr
{
public:
    virtual ~IJournalAssistantMgr() = default;
    // The assistant of requester, made on first request.
    virtual JournalAssistant *assistant(QObject *requester) = 0;
    // A new assistant with that parent.
    virtual JournalAssistant *createAssistant(QObject *parent) = 0;
};

// The journal store of a history entity: the reader of its journal unit and
// the registry of its assistants. Supplied by the charts-and-history layer
// (HistoryObject::setJournalStoreCreator); a QObject child of its entity.
class IJournalStore : public Zenkot::JIItemReader
{
public:
    // The assistant registered for requester under tag, made with manager on
    // first use.
    virtual JournalAssistant *assistant(QObject *requester, IJournalAssistantMgr *manager, const QString &tag) = 0;
    // A new assistant of owner's journal with that parent.
    virtual JournalAssistant *createAssistant(QObject *parent, HistoryObject *owner) = 0;
    // A new current journal entry for the assistants under tag.
    virtual void updateCurrent(const IStoredValue &value, const QDateTime &time, const QString &tag) = 0;
};

// The project's event journal: the newest entry the controllers published
// ("current", class 3000001) and the journal store (class 3000002).
// Passive until its first user: then both are registered and the topics
// "Tolvex/State/<project>/History/#" asked for; the last user undoes it.
// Without a journal store only current is registered and assistant answers
// null (reported once). Decision: the store itself comes with the journal
// pages of the charts-and-history layer, which installs its creator; until
// then the entity carries the current entry alone.
class HistoryObject : public IEntity, public Zenkot::JIFRLHistoryJournal, public IJournalAssistantMgr
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *current READ currentChannel CONSTANT)

public:
    using JournalStoreCreator = std::function<IJournalStore *(HistoryObject *owner)>;

    HistoryObject(int id, const QString &name, Synchronizer::IKiroManager *manager);
    ~HistoryObject() override;

    // Installs (or, with an empty function, removes) the store creator used
    // by the entities built from then on.
    static void setJournalStoreCreator(JournalStoreCreator creator);

    // "Tolvex/State/<id>/<key>/#" per key.
    QStringList stateTopics(int id, const QStringList &keys) const override;
    int subscribe() override;
    int unsubscribe() override;
    Bam::EntityType::Enum entityType() const override { return Bam::EntityType::History; }

    Zenkot::FRLFUnit<QJsonObject, 1> *current() override { return &m_current; }
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::JournalAssistant *assistant(QObject *requester) override;
    JournalAssistant *createAssistant(QObject *parent) override;

    IStoredChannelProp *currentChannel() { return &m_current; }
    IJournalStore *journalStore() const { return m_store; }

private:
    Zenkot::FRLFUnit<QJsonObject, 1> m_current;
    IJournalStore *m_store = nullptr;
    bool m_missingStoreReported = false;
};

} // namespace Quor::Ferlo::Logic::Entities
