#pragma once

#include "logic/entities/loopback/historyanswers.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo journal: the values the lighting couples publish, recorded as
// journal records, each published live as the history's current entry and
// answered to journal requests from a pool thread.
//
// Invariants: records are in time order; at most maxRecords are kept (the
// oldest go first, as from a controller's journal), so a console left on
// the demo for days does not grow with every tap; every append holds the
// store's mutex, and so does every read off the owner's thread.
class HistoryLbkResource : public LoopbackResource
{
public:
    static constexpr int maxRecords = 10000;

    HistoryLbkResource(QObject *parent, const LoopbackUnitMap &unitMap);
    ~HistoryLbkResource() override;

    // Nothing to fill: "autofilling disabled".
    void startAutofill(int intervalMs) override;
    void answerRequest(const QUuid &request, const QJsonObject &record) override;

    // Records {"value": value["value"]} of the unit classId of enginery
    // engineryId, stamped now, and publishes it (its id complemented) on
    // History_Current 120 ms later.
    void addRecord(int engineryId, int classId, const QJsonObject &value);

    JournalRecords records() const;
    const QSharedDataPointer<Bam::JournalRecord> &lastRecord() const { return m_lastRecord; }

private:
    qint64 m_nextRecordId = 0;
    QSharedDataPointer<Bam::JournalRecord> m_lastRecord;
    QSharedPointer<JournalStore> m_store;
};

} // namespace Quor::Ferlo::Logic::Entities
