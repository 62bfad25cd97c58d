#pragma once

#include "bam/auth/sender.h"
#include "logic/entities/loopback/historyanswers.h"

#include <QJsonValue>

namespace Quor::Ferlo::Logic::Entities {

// One record of the demo journal, as the site's controller writes it.
struct DemoJournalEntry
{
    int engineryId = 0;
    // The unit's class id; its key after the kind names the record's unit.
    int classId = 0;
    // The parameter of a keyed unit (a metric, an alarm, a form): the unit
    // reads "<unit>/<tag>".
    QString tag;
    // -1 a command, 1 an event, 2 an alarm.
    int eventType = -1;
    QJsonValue value;
    // Invalid: now, and published live. A time given is history: it enters
    // in time order and is not published.
    QDateTime time;
    QSharedDataPointer<Auth::Sender> sender;
};

// The demo journal: the values the demo couples publish, recorded as
// journal records, each published live as the history's current entry and
// answered to journal requests from a pool thread.
//
// Invariants: records are in time order; at most maxRecords are kept (the
// oldest go first, as from a controller's journal), so a console left on
// the demo for days does not grow with every tap; every change holds the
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
    void addEntry(const DemoJournalEntry &entry);

    JournalRecords records() const;
    // Who acted in the history the demo writes back at start: the site's operator.
    static QSharedDataPointer<Auth::Sender> historyOperator();
    const QSharedDataPointer<Bam::JournalRecord> &lastRecord() const { return m_lastRecord; }

private:
    qint64 m_nextRecordId = 0;
    QSharedDataPointer<Bam::JournalRecord> m_lastRecord;
    QSharedPointer<JournalStore> m_store;
};

} // namespace Quor::Ferlo::Logic::Entities
