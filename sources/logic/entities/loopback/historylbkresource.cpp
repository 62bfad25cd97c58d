#include "logic/entities/loopback/historylbkresource.h"

#include "app/enumhelpers.h"
#include "logic/entities/ientity.h"
#include "zenkot/atomdata.h"
#include "zenkot/classid.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::Entities {

HistoryLbkResource::HistoryLbkResource(QObject *parent, const LoopbackUnitMap &unitMap)
    : LoopbackResource(parent, unitMap), m_store(new JournalStore)
{
    m_store->target = this;
}

HistoryLbkResource::~HistoryLbkResource()
{
    std::lock_guard<std::mutex> lock(m_store->mutex);
    m_store->target = nullptr;
}

void HistoryLbkResource::startAutofill(int)
{
    qCritical() << "autofilling disabled";
}

void HistoryLbkResource::answerRequest(const QUuid &request, const QJsonObject &record)
{
    const auto history = m_unitMap.constFind(0);
    if (history == m_unitMap.cend())
        return;
    startHistoryJob(new JournalDataSet(m_store, history->second, request, record));
}

void HistoryLbkResource::addRecord(int engineryId, int classId, const QJsonObject &value)
{
    const QStringList parts = enumValueToKey(Zenkot::ClassId::Enum(classId)).split(QLatin1Char('_'));
    auto *data = new Bam::JournalEquipmentRecordData;
    data->id = m_nextRecordId++;
    data->type = -1;
    data->engineryID = new QValueShell<qint32>(engineryId);
    bool known = false;
    const auto type = tryEnumKeyToValue<Bam::EngineryType::Enum>(parts.first(), &known);
    if (known)
        data->engineryType = new QValueShell<Bam::EngineryType::Enum>(type);
    if (classId == Zenkot::ClassId::Indicator_Metrics)
        data->unit = QString();
    else if (parts.size() == 2)
        data->unit = parts.at(1);
    else
        data->unit = QStringLiteral("Unknown");
    data->data = QJsonObject{{QStringLiteral("value"), value.value(QLatin1String("value"))}};

    QSharedDataPointer<Bam::JournalRecord> record(new Bam::JournalRecord);
    record->time = QDateTime::currentDateTime();
    record->type = Bam::JournalRecordType::Equipment;
    record->setData(data);
    {
        std::lock_guard<std::mutex> lock(m_store->mutex);
        JournalRecords &records = m_store->data;
        // A tenth at a time, so that the front is not moved on every record.
        if (records.size() >= maxRecords)
            records.remove(0, records.size() - maxRecords + maxRecords / 10);
        records.append(record);
    }

    // The live copy carries the complemented id; the stored record keeps its own.
    m_lastRecord = record;
    auto *live = static_cast<Bam::JournalEquipmentRecordData *>(m_lastRecord->mutableData());
    live->id = ~live->id;
    if (IEntity *owner = ownerEntity())
        owner->publish(Zenkot::ClassId::History_Current, nullptr, 120,
                       new Zenkot::AtomData<QJsonObject>(m_lastRecord->save()), false);
}

JournalRecords HistoryLbkResource::records() const
{
    std::lock_guard<std::mutex> lock(m_store->mutex);
    return m_store->data;
}

} // namespace Quor::Ferlo::Logic::Entities
