#pragma once

#include "bam/history/journal.h"
#include "system/chartproxies.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QUuid>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

class JournalDSrcReader;
class JournalDSrcWriter;

// A journal record handle; records are shared between the writer and the
// rows a grid builds from them.
using JournalRecordHandle = QSharedDataPointer<Bam::JournalRecord>;
using JournalRecordVector = QVector<JournalRecordHandle>;

// What a journal writer asks of the model it serves: the period it shows.
class IJournalModel
{
public:
    virtual ~IJournalModel() = default;
    virtual QDateTime from() const = 0;
    virtual QDateTime to() const = 0;
    // True: page through from .. to; false: the latest records.
    virtual bool isActive() const = 0;
};

// The wait timer of a journal writer; tests install one that records calls.
class IJournalWaitTimer
{
public:
    virtual ~IJournalWaitTimer() = default;
    // Starts a timer whose events go to target; its id, 0 when none started.
    virtual int start(QObject *target, int ms) = 0;
    virtual void stop(QObject *target, int id) = 0;
};

// Everything that arrives for one journal assistant: answer pages and live
// records, handed to the writers of the models registered with it.
class JournalDSrcReader : public QObject
{
    Q_OBJECT

public:
    // parent: the journal assistant (an IJournalRequester).
    explicit JournalDSrcReader(QObject *parent);
    ~JournalDSrcReader() override;

    // The writer for model (an IJournalModel, the writer's parent); null when
    // model is registered already or is no journal model.
    JournalDSrcWriter *addModel(QObject *model);
    // Forgets model; its writer is deleted later. False when not registered.
    bool removeModel(QObject *model);

    System::JsonJournalProxy *proxy() { return &m_proxy; }
    Bam::IJournalRequester *requester() const;
    JournalDSrcWriter *writer(const QUuid &key) const { return m_writers.value(key); }
    // Files the writer of model under a new key (a new query), so answers
    // to the old key reach no writer.
    void rekey(QObject *model, const QUuid &key);

public slots:
    // A null key reaches every writer, a known key its writer, others none.
    void updateHistory(const QJsonArray &records, const QDateTime &time, const QUuid &key);
    void updateCurrent(const QJsonObject &record, const QDateTime &time, bool empty);

private:
    System::JsonJournalProxy m_proxy;
    QMap<QObject *, QUuid> m_modelKeys;
    QMap<QUuid, JournalDSrcWriter *> m_writers;
};

// The records of one model's journal period, kept in time order. Pages
// through a period (pageQueryLimit per request) or asks the latest
// rawQueryLimit records, merges answers and live records, and announces
// each change of its record vector.
class JournalDSrcWriter : public QObject
{
    Q_OBJECT

public:
    static constexpr int awaitingFirst = 2147483647;
    static constexpr int timedOut = -2147483647 - 1;

    JournalDSrcWriter(QObject *model, JournalDSrcReader *reader, const QUuid &key);
    ~JournalDSrcWriter() override;

    void updateHistory(const QJsonArray &records);
    void updateCurrent(const QJsonObject &record);
    QSharedPointer<JournalRecordVector> records() const { return m_records; }
    QUuid key() const { return m_key; }
    bool isPaging() const { return m_paging; }
    bool isWaiting() const { return m_timerId > 0; }

    // Installs the timer writers use from then on (null: Qt's coarse timer);
    // not owned.
    static void setWaitTimer(IJournalWaitTimer *timer);
    // A record's id with negative ids complemented; -1 without payload.
    static qint64 normalisedId(const Bam::JournalRecord &record);

signals:
    // inserted: count records now stand at first..; else the count records
    // there were removed, or (first -1, count 0) all were replaced.
    void recordsChanged(bool inserted, int first, int count);
    // Positive while an answer is awaited, 0 when done, timedOut after a timeout.
    void countDownChanged(int countDown);

public slots:
    void intervalChanged();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    IJournalModel *model() const;
    void request(const QDateTime &from, const QDateTime &to, int limit, int offset, bool last);
    void startWait(int countDown);
    void stopWait();
    void merge(JournalRecordVector &page);

    int m_timerId = -1;
    bool m_paging = false;
    QUuid m_key;
    JournalDSrcReader *m_reader;
    QSharedPointer<JournalRecordVector> m_records;
    QMetaObject::Connection m_intervalConnection;
};

} // namespace Quor::Ferlo::Logic::Entities
