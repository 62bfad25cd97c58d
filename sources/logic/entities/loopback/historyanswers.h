#pragma once

#include "bam/history/journal.h"
#include "logic/entities/loopback/loopbackresource.h"

#include <QJsonObject>
#include <QRunnable>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// Marks a missing value inside the chart computation; never written.
constexpr qint32 NO_VALUE = -991999399;

using JournalRecords = JsonRecordList<Bam::JournalRecord>;
using JournalStore = LoopbackStore<JournalRecords>;

// The demo answers to chart and journal requests, computed from a
// resource's series or records.
namespace HistoryAnswers {

// The samples of a series in [from, to], and the one before from.
struct Window
{
    HistorySamples::Series samples;
    bool hadPrevious = false;
    HistorySamples::Sample previous;
};

// Found by bisection; visits counts the samples looked at, when given.
Window window(const HistorySamples::Series &series, const QDateTime &from, const QDateTime &to,
              qint64 *visits = nullptr);

// The answer to a chart request at now; take gives the window of [from, to]
// (read under whatever lock guards the series). "candles": time blocks; a
// request that lacks "count" or "isOpen", has "count" below 1 or a bucket
// shorter than 1 ms is answered with an empty object. "raw": the samples of
// [startTime, endTime] as CSV text ("time;value", then one line per sample:
// its ISO time and its stored number, empty when invalid); a period that
// ends before it starts is answered with an empty object. Any other
// algorithm likewise.
QJsonObject chartAnswer(const QJsonObject &request, const QDateTime &now,
                        const std::function<Window(const QDateTime &, const QDateTime &)> &take);
// The CSV text of a raw answer.
QString rawText(const HistorySamples::Series &samples);

// The records with start <= time <= end (a missing or invalid bound leaves
// that side open), in time order, found by bisection.
JournalRecords journalRange(const Bam::JournalRequest &request, const JournalRecords &records);
// The page of range the request asks for: "offset" records skipped, then at
// most "limit" (the last "limit" with "last"); without them the whole range.
// A server that ignored them would have a paging client ask for ever.
JournalRecords journalPage(const Bam::JournalRequest &request, const JournalRecords &range);
// The answer carrying those records and the request's key.
QJsonObject journalAnswer(const Bam::JournalRequest &request, const JournalRecords &range);

} // namespace HistoryAnswers

// Runs a chart or journal job on the global pool (priority 0); the pool
// deletes it after its run.
void startHistoryJob(QRunnable *job);

// A demo chart answer in the making: computed on a pool thread from the
// resource's series, delivered by the owner on its thread 1 ms later: an
// acknowledgement (10 ms) and a state item carrying the answer (40 ms), or,
// for the framed protocol, one variable with the answer's JSON text.
// Deleted by the pool after its run; a delivery whose resource is gone by
// then is dropped with what it holds.
class ChartDataSet : public QRunnable
{
public:
    ChartDataSet(const QSharedPointer<SeriesStore> &store, int unit, bool useJsonPackets, const QUuid &request,
                 const QJsonObject &record);

    void run() override;

private:
    QSharedPointer<SeriesStore> m_store;
    int m_unit;
    bool m_useJsonPackets;
    QUuid m_request;
    QJsonObject m_record;
};

// The same for a journal request; always answered with Zenkot items.
class JournalDataSet : public QRunnable
{
public:
    JournalDataSet(const QSharedPointer<JournalStore> &store, int unit, const QUuid &request,
                   const QJsonObject &record);

    void run() override;

private:
    QSharedPointer<JournalStore> m_store;
    int m_unit;
    QUuid m_request;
    QJsonObject m_record;
};

} // namespace Quor::Ferlo::Logic::Entities
