#pragma once

#include "bam/bamnode.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QObject>

// The project's own type names of engineries and the display rules of
// recorded values. Read-only records (save throws).
namespace Quor::Ferlo::Bam {

// The JSON type of a recorded value; the numbers are QJsonValue's types.
class JournalValue
{
    Q_GADGET
public:
    enum Enum : int { Null = 0, Bool = 1, Double = 2, String = 3, Array = 4, Object = 5, Undefined = 128 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo {
// A non-string gives Undefined.
template<> Bam::JournalValue::Enum fromJsonValue<Bam::JournalValue::Enum>(const QJsonValue &value);
} // namespace Quor::Ferlo

namespace Quor::Ferlo::Bam {

class CustomType : public BamKeyedNode, public JsonObject<CustomType>
{
public:
    void fill(const QJsonObject &object) override;

    QString alias;                    // "alias": the display name
    JsonValueList<qint32> equipments; // "equipments": enginery ids
};

// One function unit of one piece of equipment.
class TokensPair : public JsonItem, public JsonObject<TokensPair>
{
public:
    void fill(const QJsonObject &object) override;

    qint32 equipmentID = 0; // "equipmentID"
    QString unit;           // "unit"
};

// How values are shown; held through QSharedDataPointer<CustomValueRules>,
// detached by clone.
class CustomValueRules : public JsonItem, public QClonable
{
};

template<typename T>
using XCustomValueRules = QXClonable<T, CustomValueRules>;

class BoolCustomValueRules : public XCustomValueRules<BoolCustomValueRules>
{
public:
    void fill(const QJsonObject &object) override;

    QString whenIsFalse; // "whenIsFalse", null when absent
    QString whenIsTrue;  // "whenIsTrue", null when absent
};

class ObjectCustomValueRules : public XCustomValueRules<ObjectCustomValueRules>
{
public:
    void fill(const QJsonObject &object) override;

    QString displayField; // "displayField", null when absent
};

} // namespace Quor::Ferlo::Bam

FERLO_CLONABLE_HOLDER(Quor::Ferlo::Bam::CustomValueRules)

namespace Quor::Ferlo::Bam {

class CustomValue : public BamKeyedNode, public JsonObject<CustomValue>
{
public:
    void fill(const QJsonObject &object) override;

    const QSharedDataPointer<CustomValueRules> &rules() const { return m_rules; }
    CustomValueRules *mutableRules();
    void setRules(CustomValueRules *rules);

    JournalValue::Enum type = JournalValue::Null; // "type"
    JsonRecordList<TokensPair> tokensPairs;       // "tokensPairs"

private:
    QSharedDataPointer<CustomValueRules> m_rules; // "rules", by type
};

} // namespace Quor::Ferlo::Bam
