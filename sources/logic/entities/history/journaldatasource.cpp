/*
 * Fetches journal records for the models of one assistant and keeps each model's records in time
 * order. The reader maps a model to its key and the key to its writer, and both maps have to
 * change together. A writer starts over in intervalChanged(): it empties its records, sends a
 * request and starts a wait. Each answer goes through updateHistory() into merge(), and in paging
 * mode a full page triggers the next request. Live records take the same merge, but only outside
 * paging mode.
 */
#include "logic/entities/history/journaldatasource.h"

#include "logic/entities/history/journalsettings.h"

#include <QJsonObject>
#include <QTimerEvent>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

namespace {

class QtWaitTimer : public IJournalWaitTimer
{
public:
    int start(QObject *target, int ms) override { return target->startTimer(ms, Qt::CoarseTimer); }
    void stop(QObject *target, int id) override { target->killTimer(id); }
};

// Returned by reference so that setWaitTimer() can assign through it; null selects the Qt timer in
// waitTimer().
IJournalWaitTimer *&installedTimer()
{
    static IJournalWaitTimer *timer = nullptr;
    return timer;
}

IJournalWaitTimer *waitTimer()
{
    static QtWaitTimer qtTimer;
    // Looked up at each call, so a wait is stopped on the timer installed at that moment. Change
    // the installed timer only while no writer is waiting.
    return installedTimer() ? installedTimer() : &qtTimer;
}

const Bam::JournalEquipmentRecordData *payloadOf(const Bam::JournalRecord &record)
{
    return dynamic_cast<const Bam::JournalEquipmentRecordData *>(record.data());
}

bool earlierRecord(const JournalRecordHandle &a, const JournalRecordHandle &b)
{
    // Compares time alone, so records of equal time form one run that lower_bound and upper_bound
    // enclose; sameRecord() then tells them apart by id.
    return a->time < b->time;
}

// Equal times and equal normalised ids; a record without payload is no one.
bool sameRecord(const Bam::JournalRecord &a, const Bam::JournalRecord &b)
{
    const qint64 idA = JournalDSrcWriter::normalisedId(a);
    return idA >= 0 && a.time == b.time && idA == JournalDSrcWriter::normalisedId(b);
}

} // namespace

// --- reader ---------------------------------------------------------------

JournalDSrcReader::JournalDSrcReader(QObject *parent) : QObject(parent), m_proxy(this) {}

JournalDSrcReader::~JournalDSrcReader() = default;

Bam::IJournalRequester *JournalDSrcReader::requester() const
{
    return dynamic_cast<Bam::IJournalRequester *>(parent());
}

JournalDSrcWriter *JournalDSrcReader::addModel(QObject *model)
{
    if (!dynamic_cast<IJournalModel *>(model) || m_modelKeys.contains(model))
        return nullptr;
    const QUuid key = QUuid::createUuid();
    auto *writer = new JournalDSrcWriter(model, this, key);
    m_modelKeys.insert(model, key);
    m_writers.insert(key, writer);
    return writer;
}

bool JournalDSrcReader::removeModel(QObject *model)
{
    const auto found = m_modelKeys.constFind(model);
    if (found == m_modelKeys.cend())
        return false;
    // The reader keeps bare pointers to the model and to its writer, which is the model's child,
    // so a model has to be removed here before it is destroyed.
    const QUuid key = found.value();
    JournalDSrcWriter *writer = m_writers.value(key);
    m_modelKeys.remove(model);
    m_writers.remove(key);
    if (writer)
        writer->deleteLater();
    return true;
}

void JournalDSrcReader::rekey(QObject *model, const QUuid &key)
{
    const auto found = m_modelKeys.find(model);
    if (found == m_modelKeys.end())
        return;
    // The writer object stays the same and keeps its records; just the key it is found under
    // changes.
    JournalDSrcWriter *writer = m_writers.take(found.value());
    found.value() = key;
    m_writers.insert(key, writer);
}

void JournalDSrcReader::updateHistory(const QJsonArray &records, const QDateTime &, const QUuid &key)
{
    if (key.isNull()) {
        // A copy: a writer's handling may register or remove models.
        const QList<JournalDSrcWriter *> writers = m_writers.values();
        for (JournalDSrcWriter *writer : writers)
            writer->updateHistory(records);
        return;
    }
    if (JournalDSrcWriter *writer = m_writers.value(key))
        writer->updateHistory(records);
}

void JournalDSrcReader::updateCurrent(const QJsonObject &record, const QDateTime &, bool empty)
{
    // The channel's reset (its transfer stopped) carries no record.
    if (empty)
        return;
    const QList<JournalDSrcWriter *> writers = m_writers.values();
    for (JournalDSrcWriter *writer : writers)
        writer->updateCurrent(record);
}

// --- writer ---------------------------------------------------------------

JournalDSrcWriter::JournalDSrcWriter(QObject *model, JournalDSrcReader *reader, const QUuid &key)
    : QObject(model), m_key(key), m_reader(reader), m_records(QSharedPointer<JournalRecordVector>::create())
{
    // The model's own signal, found by name: models are QObjects of other layers.
    if (model && model->metaObject()->indexOfSignal("intervalChanged()") >= 0)
        m_intervalConnection = connect(model, SIGNAL(intervalChanged()), this, SLOT(intervalChanged()));
}

JournalDSrcWriter::~JournalDSrcWriter()
{
    disconnect(m_intervalConnection);
    stopWait();
    m_records.reset();
}

void JournalDSrcWriter::setWaitTimer(IJournalWaitTimer *timer)
{
    installedTimer() = timer;
}

qint64 JournalDSrcWriter::normalisedId(const Bam::JournalRecord &record)
{
    const Bam::JournalEquipmentRecordData *data = payloadOf(record);
    if (!data)
        return -1;
    // The complement maps -1 to 0 and -5 to 4, so a record with payload never yields a negative
    // result and -1 stays free to mean no payload.
    return data->id < 0 ? ~data->id : data->id;
}

IJournalModel *JournalDSrcWriter::model() const
{
    return dynamic_cast<IJournalModel *>(parent());
}

void JournalDSrcWriter::intervalChanged()
{
    // A new vector instead of a cleared one: whoever holds the old one through records(), or a
    // merge() in progress, keeps it intact.
    m_records = QSharedPointer<JournalRecordVector>::create();
    emit recordsChanged(false, -1, 0);
    const JournalSettings settings = JournalSettings::current();
    if (settings.useInternalChartKey && m_reader) {
        // Pages of the previous query carry the old key and so reach no one.
        m_key = QUuid::createUuid();
        // Has to come before the request below, which carries m_key; the reader must already know
        // the key when the answer arrives.
        m_reader->rekey(parent(), m_key);
    }
    const IJournalModel *journal = model();
    m_paging = journal && journal->isActive();
    if (m_paging)
        request(journal->from(), journal->to(), settings.pageQueryLimit, -1, false);
    else
        request(QDateTime(), QDateTime(), settings.rawQueryLimit, -1, true);
    startWait(awaitingFirst);
}

void JournalDSrcWriter::request(const QDateTime &from, const QDateTime &to, int limit, int offset, bool last)
{
    Bam::IJournalRequester *requester = m_reader ? m_reader->requester() : nullptr;
    if (!requester)
        return;
    Bam::JournalRequest request;
    // Invalid times and a negative offset are left out of the request rather than sent as values.
    if (from.isValid())
        request.startTime = new QValueShell<QDateTime>(from);
    if (to.isValid())
        request.endTime = new QValueShell<QDateTime>(to);
    request.timeDirection = new QValueShell<Bam::OrderedFieldDirection::Enum>(Bam::OrderedFieldDirection::ASC);
    request.limit = new QValueShell<quint32>(quint32(limit));
    if (offset >= 0)
        request.offset = new QValueShell<quint32>(quint32(offset));
    if (last)
        request.last = new QValueShell<bool>(true);
    if (JournalSettings::current().useInternalChartKey)
        request.key = new QValueShell<QUuid>(m_key);
    requester->requestJournal(request);
}

void JournalDSrcWriter::startWait(int countDown)
{
    // Ends any earlier wait first, so a writer has at most one timer running.
    stopWait();
    m_timerId = waitTimer()->start(this, JournalSettings::current().pendingQueryTimeout);
    if (m_timerId > 0)
        emit countDownChanged(countDown);
    else
        m_timerId = -1;
}

void JournalDSrcWriter::stopWait()
{
    if (m_timerId > 0)
        waitTimer()->stop(this, m_timerId);
    m_timerId = -1;
}

void JournalDSrcWriter::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId || m_timerId <= 0)
        return;
    // Qt timers repeat until killed; stopping here makes the timeout reported once per wait.
    stopWait();
    emit countDownChanged(timedOut);
}

void JournalDSrcWriter::updateHistory(const QJsonArray &records)
{
    JournalRecordVector page;
    page.reserve(records.size());
    for (const QJsonValue &value : records) {
        JournalRecordHandle record(new Bam::JournalRecord);
        record->fill(value.toObject());
        page.append(record);
    }
    // merge() reads the first and last record of the page, so an empty page must not reach it.
    if (!page.isEmpty())
        merge(page);
    stopWait();
    const int limit = JournalSettings::current().pageQueryLimit;
    // A page shorter than the limit is the last one. With a limit of 100, 237 records arrive as
    // 100, 100 and 37; exactly 200 take a third, empty page to finish.
    if (!m_paging || page.size() < limit) {
        emit countDownChanged(0);
        return;
    }
    const IJournalModel *journal = model();
    const int held = m_records->size();
    request(journal ? journal->from() : QDateTime(), journal ? journal->to() : QDateTime(), limit, held, false);
    // The count falls as records come in but stays positive: with 100 held it is 2147483547.
    startWait(awaitingFirst - held);
}

void JournalDSrcWriter::updateCurrent(const QJsonObject &record)
{
    // A live record would raise the held count that updateHistory() uses as the next offset, and a
    // record of the period would be skipped. m_paging keeps its value after the last page, so live
    // records stay out until the next intervalChanged().
    if (m_paging)
        return;
    JournalRecordHandle live(new Bam::JournalRecord);
    live->fill(record);
    JournalRecordVector page{live};
    merge(page);
}

// The page must be non-empty and in ascending time order, as the binary searches rely on it. Held
// records within the page's time span move into the page, which then replaces that stretch. With
// held times 1, 2, 3, 5 and a page 2, 3, 4 whose 2 and 3 match, lo is 1 and hi is 3; two records
// are removed at 1, three inserted there, leaving 1 to 5.
void JournalDSrcWriter::merge(JournalRecordVector &page)
{
    // Kept alive here: a slot of recordsChanged may start a new query.
    const QSharedPointer<JournalRecordVector> records = m_records;
    JournalRecordVector &held = *records;
    const int oldSize = held.size();
    const int lo = int(std::lower_bound(held.begin(), held.end(), page.first(), earlierRecord) - held.begin());
    // Every held record is earlier than the page, or none is held: the usual case for following
    // pages and live records, done with one insert signal.
    if (lo == oldSize) {
        held.append(page);
        emit recordsChanged(true, oldSize, page.size());
        return;
    }
    const int hi = int(std::upper_bound(held.begin(), held.end(), page.last(), earlierRecord) - held.begin());
    for (int i = lo; i < hi; ++i) {
        const JournalRecordHandle &existing = held.at(i);
        // Searched anew for each held record, because the insert below shifts the page and
        // invalidates its iterators.
        const auto runBegin = std::lower_bound(page.begin(), page.end(), existing, earlierRecord);
        const auto runEnd = std::upper_bound(page.begin(), page.end(), existing, earlierRecord);
        const int first = int(runBegin - page.begin());
        const int end = int(runEnd - page.begin());
        bool matched = false;
        for (int j = first; j < end; ++j) {
            if (!sameRecord(*page.at(j), *existing))
                continue;
            const auto *mine = payloadOf(*existing);
            const auto *theirs = payloadOf(*page.at(j));
            // The page's copy replaces the held one, but a non-negative id already known is kept
            // over its complemented form.
            if (theirs->id < 0 && mine->id >= 0)
                static_cast<Bam::JournalEquipmentRecordData *>(page[j]->mutableData())->id = mine->id;
            matched = true;
            break;
        }
        // A held record the page lacks is carried over behind the page's records of the same time,
        // which keeps the page sorted.
        if (!matched)
            page.insert(end, existing);
    }
    if (lo < hi) {
        // Removed before the signal goes out, so listeners find the vector matching the range they
        // are told about.
        held.remove(lo, hi - lo);
        emit recordsChanged(false, lo, hi - lo);
    }
    JournalRecordVector merged;
    merged.reserve(held.size() + page.size());
    merged << held.mid(0, lo) << page << held.mid(lo);
    held.swap(merged);
    emit recordsChanged(true, lo, page.size());
}

} // namespace Quor::Ferlo::Logic::Entities
