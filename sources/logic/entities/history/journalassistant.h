#pragma once

#include "bam/history/journal.h"
#include "logic/entities/historyobject.h"

#include <QMap>
#include <QObject>
#include <QtQml/qqml.h>

namespace Quor::Ferlo::Synchronizer {
class PendingSession;
}

namespace Quor::Ferlo::Logic::Entities {

class JournalDSrcReader;

// The per-viewer object through which a journal page gets its records:
// sends the requests of its reader's writers as run items to the owner's
// journal unit. Child of its requester.
class JournalAssistant : public QObject, public Bam::IJournalRequester
{
    Q_OBJECT

public:
    // The session is accepted for symmetry with the chart assistants; unused.
    JournalAssistant(QObject *parent, IEntity *owner, Synchronizer::PendingSession *session, int unitClass);
    ~JournalAssistant() override;

    // One run item (action run, no address tag, a fresh request id) carrying
    // the request; nothing without an owner.
    void requestJournal(const Bam::JournalRequest &request) override;

    Q_INVOKABLE Quor::Ferlo::Logic::Entities::JournalDSrcReader *journalDS() const { return m_source; }
    // Replaces (and deletes) the reader.
    void setJournalDS(JournalDSrcReader *source);
    IEntity *owner() const { return m_owner; }
    int unitClass() const { return m_unitClass; }

private:
    IEntity *m_owner;
    int m_unitClass;
    JournalDSrcReader *m_source = nullptr;
};

// The journal store of a history entity: the reader of its journal unit,
// which hands answers to the assistant under the answer's tag, and the
// registry of its assistants by tag (last requester wins; an assistant
// dies with its requester and its tag is then dropped).
class JournalAssistantStorage : public QObject, public IJournalStore
{
    Q_OBJECT

public:
    explicit JournalAssistantStorage(QObject *parent = nullptr);
    ~JournalAssistantStorage() override;

    // Makes every history entity built from then on keep one of these.
    static void install();

    JournalAssistant *find(const QString &tag) const { return m_assistants.value(tag); }
    JournalAssistant *assistant(QObject *requester, IJournalAssistantMgr *manager, const QString &tag) override;
    JournalAssistant *createAssistant(QObject *parent, HistoryObject *owner) override;
    void updateCurrent(const IStoredValue &value, const QDateTime &time, const QString &tag) override;

    // Answers: the object payload goes to the assistant of the address's tag.
    void readSynItem(const Zenkot::SynItem &item) override;
    void readAckItem(const Zenkot::AckItem &item) override;

private:
    QMap<QString, JournalAssistant *> m_assistants;
    QMap<QString, QMetaObject::Connection> m_connections;
};

} // namespace Quor::Ferlo::Logic::Entities
