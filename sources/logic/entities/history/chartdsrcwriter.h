#pragma once

#include "logic/entities/history/chartblocks.h"
#include "zenkot/units/storedvalue.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSharedPointer>
#include <QTimer>
#include <QUuid>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

class ChartDSrcReader;
class IChartView;

using ChartValue = StoredValueBase<double>;
using ChartPeriod = QPair<QDateTime, QDateTime>;

// range without the covered periods: the gaps, in time order. A covered
// period cuts only what it overlaps strictly, so touching periods leave the
// range whole and no empty gap arises.
QVector<ChartPeriod> subtractRanges(const ChartPeriod &range, const QVector<ChartPeriod> &covered);

// Live values not yet folded into blocks, by time; never empty. An entry
// without time (an empty first value) gives way to the first real one.
class TimeBlockLocal : public QObject
{
public:
    explicit TimeBlockLocal(const ChartValue &first);
    ~TimeBlockLocal() override;

    // An entry with the same time is replaced.
    void insert(const ChartValue &value);
    // Drops the entries before value's time, then inserts value.
    void trimBefore(const ChartValue &value);

    const ChartValue &first() const { return m_values.first(); }
    const ChartValue &last() const { return m_values.last(); }
    int size() const { return m_values.size(); }

private:
    // In time order; values mostly arrive at the end.
    QVector<ChartValue> m_values;
};

// The candles one chart view draws for one reader: the blocks received and
// made from live values, the tail up to the present, and the requests that
// fill what the view lacks. One request record per restart; answers are
// attributed to records by counting, so answers of a superseded restart are
// dropped while its record is pending.
class ChartDSrcWriter : public QObject
{
    Q_OBJECT

public:
    struct Pending
    {
        int awaiting = 1;
        QVector<ChartPeriod> covered; // requested, sorted and disjoint
        QDateTime lo;
        QDateTime hi;
    };

    // The parent is the view, an IChartView.
    ChartDSrcWriter(QObject *view, ChartDSrcReader *reader, const QUuid &key, const ChartValue &current);
    ~ChartDSrcWriter() override;

    // Follows the reader's pause and restarts live.
    void startLive();
    // Stops the timer, forgets the requests and stops following the pause.
    void halt();
    // Forgets the requests (the reader's reset).
    void clearPending();

    // One "candles" answer; time is the answer's time stamp.
    void updateHistory(const QJsonObject &data, const QDateTime &time);
    // One live value, already converted.
    void updateCurrent(const ChartValue &value);
    void recomputeBaselines();

    // The blocks and the tail, as the view draws them.
    const ChartBlocks &blocks() const { return m_blocks; }
    // The same as records, made again after each change (for callers that
    // want objects; the view reads blocks()).
    QSharedPointer<Bam::TimeBlocks> timeBlocks() const;
    qint64 blockMs() const { return m_blockMs; }
    int baselineType() const { return m_baselineType; }
    void setBaselineType(int type);
    QUuid key() const { return m_key; }

    int tickInterval() const { return m_tickInterval; }
    bool isTicking() const { return m_timer.isActive(); }
    qint64 clockOffset() const { return m_clockOffset; }
    QDateTime lastCut() const { return m_lastCut; }
    const QList<Pending> &pending() const { return m_pending; }
    const TimeBlockLocal &local() const { return *m_local; }

signals:
    void timeBlocksChanged();

public slots:
    void tickChart();
    void setPause(bool pause);
    void chartMoved(bool, bool);
    void intervalChanged(bool live);

private:
    IChartView *view() const;
    qint64 spanMs(int spans) const;
    double pixelFactor() const;
    qint64 candles(const ChartPeriod &period) const;
    void request(const ChartPeriod &period, qint64 count, bool open);
    void convert(ChartBlocks &answer) const;
    void closeLocal(const QDateTime &end, QDateTime from);
    void appendBlock(const QDateTime &time, const ChartValue &value);
    void setTail(const QDateTime &time);
    bool canFold(const QDateTime &until) const;
    ChartValue inUtc(ChartValue value);
    double baselineOf(double value) const;
    void stopTimer();
    void notifyReader();

    int m_baselineType = 0;
    QPointer<ChartDSrcReader> m_reader;
    QUuid m_key;
    bool m_paused = false;
    int m_tickInterval = 0;
    QTimer m_timer;
    qint64 m_clockOffset = 0;
    qint64 m_blockMs = 0;
    // Every time the writer keeps is UTC: stepping and comparing local times
    // asks the zone code each time.
    ChartAnswerReader m_blockReader;
    TimeBlockLocal *m_local = nullptr;
    ChartBlocks m_blocks;
    mutable QSharedPointer<Bam::TimeBlocks> m_records;
    mutable quint64 m_recordsRevision = 0;
    QList<Pending> m_pending;
    QDateTime m_lastCut;
    QMetaObject::Connection m_timeoutConnection;
    QMetaObject::Connection m_movedConnection;
    QMetaObject::Connection m_intervalConnection;
    QMetaObject::Connection m_pauseConnection;
};

} // namespace Quor::Ferlo::Logic::Entities
