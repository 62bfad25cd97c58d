#pragma once

#include "bam/auth/sender.h"
#include "bam/entitykinds.h"
#include "bam/history/historyfields.h"
#include "json/clonable.h"
#include "json/jsonitem.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QSharedDataPointer>
#include <QString>
#include <QUuid>

// The event journal of an entity: which value changed when and who caused it.
// A journal assistant sends a JournalRequest in a run item and receives a
// JournalData with the records.
namespace Quor::Ferlo::Bam {

class OrderedFieldDirection
{
    Q_GADGET
public:
    enum Enum : int { ASC = 0, DSC = 1 };
    Q_ENUM(Enum)
};

class JournalRecordType
{
    Q_GADGET
public:
    enum Enum : int { Equipment = 0 };
    Q_ENUM(Enum)
};

// Every field optional: read when its key is present, written when set. What
// the server makes of last, limit, offset and timeDirection is its own matter.
class JournalRequest : public JsonItem, public JsonObject<JournalRequest>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    OptionalField<QDateTime> startTime;                        // "startTime"
    OptionalField<QDateTime> endTime;                          // "endTime"
    OptionalField<OrderedFieldDirection::Enum> timeDirection;  // "timeDirection"
    OptionalField<quint32> limit;                              // "limit"
    OptionalField<quint32> offset;                             // "offset"
    OptionalField<bool> last;                                  // "last"
    OptionalField<QUuid> key;                                  // "key"
};

// The payload of a journal record, by the record's type. Abstract; its fill
// and save are the throwing defaults.
class JournalRecordData : public JsonItem, public QClonable
{
public:
    ~JournalRecordData() override;
};

// Gives payload T its clone: a heap copy of T, count 0.
template<typename T>
using XJournalRecordData = QXClonable<T, JournalRecordData>;

// One recorded value of a function unit of an enginery.
class JournalEquipmentRecordData : public XJournalRecordData<JournalEquipmentRecordData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    qint64 id = 0;                                   // "id", required: record number
    qint32 type = 0;                                 // "type", required: record type code
    OptionalField<qint32> engineryID;                // "engineryID"
    OptionalField<EngineryType::Enum> engineryType;  // "engineryType"
    OptionalField<qint32> locationID;                // "locationID"
    OptionalField<SubgineryType::Enum> subgineryType; // "subgineryType"
    QString unit;                                    // "unit", required: the function unit's name
    QJsonObject data;                                // "data", required: {"value": ...}
    bool invalid = false;                            // "invalid", required
    QSharedDataPointer<Auth::Sender> sender;         // "sender", when present and not null
};

class JournalRecord : public JsonItem, public JsonObject<JournalRecord>
{
public:
    // "data" that is no object is reported ("data is not object"); a payload
    // is built only for the type Equipment.
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    const JournalRecordData *data() const { return m_data.data(); }
    // The payload for writing: a shared payload is cloned first.
    JournalRecordData *mutableData();
    // Takes a share of data (which may be null) and releases the old payload.
    void setData(JournalRecordData *data);

    QDateTime time;                                      // "time", required
    JournalRecordType::Enum type = JournalRecordType::Equipment; // "type", required

private:
    QExplicitlySharedDataPointer<JournalRecordData> m_data; // "data"
};

// A journal answer. With keepJson the records stay JSON (rawArray).
class JournalData : public JsonItem, public JsonObject<JournalData>
{
public:
    void fill(const QJsonObject &object) override;
    QJsonObject save() const override;

    bool keepJson = false;
    QJsonArray rawArray;                       // "journalRecords" as received, with keepJson
    OptionalField<QUuid> key;                  // "key": the request answered
    JsonRecordList<JournalRecord> journalRecords; // "journalRecords"
};

// Asks for a journal; implemented by the journal assistant.
class IJournalRequester
{
public:
    virtual void requestJournal(const JournalRequest &request) = 0;
    virtual ~IJournalRequester();
};

// Hands a journal answer's records array to the relay (a QObject with the
// signal updateHistory(QJsonArray, QDateTime, QUuid)), with the answer's time
// stamp and key (the null UUID when it has none). A null relay: nothing.
void emitJournalHistory(const QJsonObject &answer, const QDateTime &timestamp, QObject *relay);

} // namespace Quor::Ferlo::Bam

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Bam::JournalRecordData)

namespace Quor::Ferlo {
template<> Bam::OrderedFieldDirection::Enum fromJsonValue<Bam::OrderedFieldDirection::Enum>(const QJsonValue &value);
template<> Bam::JournalRecordType::Enum fromJsonValue<Bam::JournalRecordType::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo
