/*
 * Keeps the demo journal and publishes what is added to it. Entries come in through addRecord or
 * addEntry, become journal records and are inserted by time into the store that the journal jobs
 * read from pool threads; live ones also go out through the owner. The store is shared with those
 * jobs and can outlive this object, so its target points here only between constructor and
 * destructor.
 */
#include "logic/entities/loopback/historylbkresource.h"

#include "app/enumhelpers.h"
#include "logic/entities/ientity.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

#include <QDebug>

#include <algorithm>

namespace Quor::Ferlo::Logic::Entities {

HistoryLbkResource::HistoryLbkResource(QObject *parent, const LoopbackUnitMap &unitMap)
    : LoopbackResource(parent, unitMap), m_store(new JournalStore)
{
    m_store->target = this;
}

HistoryLbkResource::~HistoryLbkResource()
{
    // Waits for a job that is just posting its delivery; jobs that come later find no target and
    // drop their answer.
    std::lock_guard<std::mutex> lock(m_store->mutex);
    m_store->target = nullptr;
}

void HistoryLbkResource::startAutofill(int)
{
    qCritical() << "autofilling disabled";
}

void HistoryLbkResource::answerRequest(const QUuid &request, const QJsonObject &record)
{
    // The unit under key 0 is the one journal answers go out on; without it the request gets no
    // answer.
    const auto history = m_unitMap.constFind(0);
    if (history == m_unitMap.cend())
        return;
    startHistoryJob(new JournalDataSet(m_store, history->second, request, record));
}

void HistoryLbkResource::addRecord(int engineryId, int classId, const QJsonObject &value)
{
    // Tag, event type and time keep their defaults, so the entry is a command, stamped now and
    // published live.
    DemoJournalEntry entry;
    entry.engineryId = engineryId;
    entry.classId = classId;
    entry.value = value.value(QLatin1String("value"));
    addEntry(entry);
}

void HistoryLbkResource::addEntry(const DemoJournalEntry &entry)
{
    // The key is read as kind and unit: History_Current gives the unit "Current", or "Current/x"
    // with the tag x. A key without exactly two parts gives "Unknown", and Indicator_Metrics
    // without a tag leaves the unit unset.
    const QStringList parts = enumValueToKey(Zenkot::ClassId::Enum(entry.classId)).split(QLatin1Char('_'));
    auto *data = new Bam::JournalEquipmentRecordData;
    data->id = m_nextRecordId++;
    data->type = entry.eventType;
    data->engineryID = new QValueShell<qint32>(entry.engineryId);
    bool known = false;
    const auto type = tryEnumKeyToValue<Bam::EngineryType::Enum>(parts.first(), &known);
    if (known)
        data->engineryType = new QValueShell<Bam::EngineryType::Enum>(type);
    if (parts.size() != 2)
        data->unit = QStringLiteral("Unknown");
    else if (!entry.tag.isEmpty())
        data->unit = parts.at(1) + QLatin1Char('/') + entry.tag;
    else if (entry.classId != Zenkot::ClassId::Indicator_Metrics)
        data->unit = parts.at(1);
    data->data = QJsonObject{{QStringLiteral("value"), entry.value}};
    data->sender = entry.sender;

    QSharedDataPointer<Bam::JournalRecord> record(new Bam::JournalRecord);
    const bool live = !entry.time.isValid();
    record->time = live ? QDateTime::currentDateTime() : entry.time;
    record->type = Bam::JournalRecordType::Equipment;
    record->setData(data);
    {
        std::lock_guard<std::mutex> lock(m_store->mutex);
        // At 10000 records the oldest 1000 go, leaving 9000, so the next cut comes only after 1000
        // more.
        JournalRecords &records = m_store->data;
        // A tenth at a time, so that the front is not moved on every record.
        if (records.size() >= maxRecords)
            records.remove(0, records.size() - maxRecords + maxRecords / 10);
        // Searching for the upper bound puts a record after those with the same time, so equal
        // stamps keep their order of arrival.
        const auto at = std::upper_bound(records.begin(), records.end(), record->time,
                                         [](const QDateTime &time, const QSharedDataPointer<Bam::JournalRecord> &r) {
                                             return time < r.constData()->time;
                                         });
        records.insert(at, record);
    }
    if (!live)
        return;

    // The live copy carries the complemented id; the stored record keeps its own.
    m_lastRecord = record;
    // The non-const access detaches m_lastRecord from the record that the store shares with it.
    auto *published = static_cast<Bam::JournalEquipmentRecordData *>(m_lastRecord->mutableData());
    // Stored ids count up from 0, so complemented ones are negative and cannot meet them: 0
    // becomes -1 and 5 becomes -6.
    published->id = ~published->id;
    if (IEntity *owner = ownerEntity())
        owner->publish(Zenkot::ClassId::History_Current, nullptr, 120,
                       new Zenkot::AtomData<QJsonObject>(m_lastRecord->save()), false);
}

QSharedDataPointer<Auth::Sender> HistoryLbkResource::historyOperator()
{
    auto *user = new Auth::SenderUserData;
    user->id = -1;
    user->displayName = QStringLiteral("operator");
    return QSharedDataPointer<Auth::Sender>(new Auth::Sender(Auth::SenderType::User, user));
}

JournalRecords HistoryLbkResource::records() const
{
    // The list is copied under the lock, so the caller can go through it while records are added.
    std::lock_guard<std::mutex> lock(m_store->mutex);
    return m_store->data;
}

} // namespace Quor::Ferlo::Logic::Entities
