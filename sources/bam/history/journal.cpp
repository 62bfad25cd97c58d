/*
 * Converts journal requests and answers between JSON and records, and forwards answers to a relay.
 * Reading goes down in levels: JournalData reads the list of records, a JournalRecord picks the
 * payload class by its type, and the payload reads its own fields and the sender. With keepJson,
 * which has to be set before fill, JournalData stops at the first level and stores the array as
 * received. emitJournalHistory relies on that to pass an answer on without building records.
 */
#include "bam/history/journal.h"

#include "bam/history/relays.h"

#include <memory>

namespace Quor::Ferlo {

// readOptionalField calls fromJsonValue for the field's type, so this specialization is what reads
// timeDirection. It is declared in the header so that other translation units use it instead of
// the general template.
template<>
Bam::OrderedFieldDirection::Enum fromJsonValue<Bam::OrderedFieldDirection::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "OrderedFieldDirection::Enum", Bam::OrderedFieldDirection::ASC);
}

template<>
Bam::JournalRecordType::Enum fromJsonValue<Bam::JournalRecordType::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "JournalRecordType::Enum", Bam::JournalRecordType::Equipment);
}

} // namespace Quor::Ferlo

namespace Quor::Ferlo::Bam {

// Filling an object again merges: if limit was set before and the new JSON has no "limit", the old
// value stays. Start from a fresh request where that is unwanted.
void JournalRequest::fill(const QJsonObject &object)
{
    readOptionalField(object, startTime, "startTime");
    readOptionalField(object, endTime, "endTime");
    readOptionalField(object, timeDirection, "timeDirection");
    readOptionalField(object, limit, "limit");
    readOptionalField(object, offset, "offset");
    readOptionalField(object, last, "last");
    readOptionalField(object, key, "key");
}

// Unset and zero differ here: an offset holding 0 is written as 0, an unset offset gives no key.
QJsonObject JournalRequest::save() const
{
    QJsonObject object;
    writeOptionalField(object, startTime, "startTime");
    writeOptionalField(object, endTime, "endTime");
    writeOptionalField(object, timeDirection, "timeDirection");
    writeOptionalField(object, limit, "limit");
    writeOptionalField(object, offset, "offset");
    writeOptionalField(object, last, "last");
    writeOptionalField(object, key, "key");
    return object;
}

JournalRecordData::~JournalRecordData() = default;

void JournalEquipmentRecordData::fill(const QJsonObject &object)
{
    readJsonField(object, id, "id", true);
    readJsonField(object, type, "type", true);
    readOptionalField(object, engineryID, "engineryID");
    readOptionalField(object, engineryType, "engineryType");
    readOptionalField(object, locationID, "locationID");
    readOptionalField(object, subgineryType, "subgineryType");
    readJsonField(object, unit, "unit", true);
    readJsonField(object, data, "data", true);
    readJsonField(object, invalid, "invalid", true);
    const QJsonValue senderValue = object.value(QStringLiteral("sender"));
    // A missing key and an explicit null are treated alike: the sender stays as it was.
    if (!senderValue.isUndefined() && !senderValue.isNull()) {
        auto newSender = std::make_unique<Auth::Sender>();
        newSender->fill(fromJsonValue<QJsonObject>(senderValue));
        // The old sender is replaced only once the new one has been filled; from here the shared
        // pointer owns it.
        sender = newSender.release();
    }
}

QJsonObject JournalEquipmentRecordData::save() const
{
    QJsonObject object;
    // Numbers are written as doubles, which hold integers exactly up to 2^53, that is
    // 9007199254740992.
    writeField(object, id, "id");
    writeField(object, type, "type");
    writeOptionalField(object, engineryID, "engineryID");
    writeOptionalField(object, engineryType, "engineryType");
    writeOptionalField(object, locationID, "locationID");
    writeOptionalField(object, subgineryType, "subgineryType");
    writeField(object, unit, "unit");
    writeField(object, data, "data");
    writeField(object, invalid, "invalid");
    if (sender)
        object.insert(QStringLiteral("sender"), sender->save());
    return object;
}

void JournalRecord::fill(const QJsonObject &object)
{
    // The type has to be known before the payload, since it decides below whether one is built.
    readJsonField(object, time, "time", true);
    readJsonField(object, type, "type", true);
    const QString dataKey = QStringLiteral("data");
    if (!object.contains(dataKey))
        return;
    const QJsonValue value = object.value(dataKey);
    // Checked ahead of the type, so data of the wrong kind is reported whatever the type is.
    if (!value.isObject()) {
        reportWrongPayload(QStringLiteral("data is not object"));
        return;
    }
    // A further record type needs its own payload class and a branch here; until then its data is
    // skipped and the held payload is left alone.
    if (type != JournalRecordType::Equipment)
        return;
    auto payload = std::make_unique<JournalEquipmentRecordData>();
    payload->fill(value.toObject());
    setData(payload.release());
}

QJsonObject JournalRecord::save() const
{
    QJsonObject object;
    writeField(object, time, "time");
    writeField(object, type, "type");
    // The call is virtual, so the payload's own class decides what is written. A record without a
    // payload gets no "data" key.
    if (m_data)
        object.insert(QStringLiteral("data"), m_data->save());
    return object;
}

JournalRecordData *JournalRecord::mutableData()
{
    // Cloning happens only while another holder has a share, so that holder does not see the
    // changes made through the returned pointer. The result is null when there is no payload.
    if (m_data && m_data->ref.loadRelaxed() > 1)
        m_data = cloneRecord<JournalRecordData>(m_data.constData());
    return m_data.data();
}

// The count lives in the payload itself, so a pointer already held elsewhere may be passed. It
// must come from the heap, as the last holder deletes it.
void JournalRecord::setData(JournalRecordData *data)
{
    // Assigning the held payload again is a no-op.
    m_data = data;
}

void JournalData::fill(const QJsonObject &object)
{
    readOptionalField(object, key, "key");
    const QString recordsKey = QStringLiteral("journalRecords");
    const QJsonValue records = object.value(recordsKey);
    if (keepJson) {
        // An absent key is accepted silently, while a null fails the array test below and is
        // reported. The record path further down skips both without a message.
        if (records.isUndefined())
            return;
        if (!records.isArray()) {
            reportWrongPayload(QStringLiteral("journalRecords is not array"));
            return;
        }
        rawArray = records.toArray();
        return;
    }
    if (!records.isUndefined() && !records.isNull())
        readJsonObjectList(journalRecords, object, "journalRecords");
}

QJsonObject JournalData::save() const
{
    QJsonObject object;
    writeOptionalField(object, key, "key");
    writeJsonObjectList(journalRecords, object, "journalRecords", journalRecords.size());
    return object;
}

IJournalRequester::~IJournalRequester() = default;

void emitJournalHistory(const QJsonObject &answer, const QDateTime &timestamp, QObject *relay)
{
    JournalData journal;
    journal.keepJson = true;
    // Runs before the relay is tested, so a wrong payload is reported even with no relay. If no
    // array was read, an empty one is emitted.
    journal.fill(answer);
    if (relay)
        emitHistory(relay, journal.rawArray, timestamp, journal.key ? journal.key->value : QUuid());
}

} // namespace Quor::Ferlo::Bam
