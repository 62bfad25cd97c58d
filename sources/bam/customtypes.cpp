/*
 * Fills the project's custom type names and the display rules of recorded values. A custom value
 * reads its type before its rules, since the type selects the rules class. Rules are shared
 * between copies and cloned when a writer asks for them.
 */
#include "bam/customtypes.h"

#include "json/jsonreaders.h"

#include <QDebug>

namespace Quor::Ferlo {

template<>
Bam::JournalValue::Enum fromJsonValue<Bam::JournalValue::Enum>(const QJsonValue &value)
{
    return enumFromJsonValue(value, "JournalValue::Enum", Bam::JournalValue::Undefined);
}

} // namespace Quor::Ferlo

namespace Quor::Ferlo::Bam {

void CustomType::fill(const QJsonObject &object)
{
    BamKeyedNode::fill(object);
    readJsonField(object, alias, "alias", true);
    readOptionalValues(equipments, object, "equipments");
}

void TokensPair::fill(const QJsonObject &object)
{
    readJsonField(object, equipmentID, "equipmentID", true);
    readJsonField(object, unit, "unit", true);
}

void BoolCustomValueRules::fill(const QJsonObject &object)
{
    readJsonField(object, whenIsFalse, "whenIsFalse", false);
    readJsonField(object, whenIsTrue, "whenIsTrue", false);
}

void ObjectCustomValueRules::fill(const QJsonObject &object)
{
    readJsonField(object, displayField, "displayField", false);
}

void CustomValue::fill(const QJsonObject &object)
{
    BamKeyedNode::fill(object);
    readJsonField(object, type, "type", true);
    readOptionalRecords(tokensPairs, object, "tokensPairs");
    if (!object.contains(QLatin1String("rules")))
        return;
    const QJsonValue value = object.value(QLatin1String("rules"));
    if (!value.isObject()) {
        qWarning() << QStringLiteral("rules is not object");
        return;
    }
    std::unique_ptr<CustomValueRules> created;
    // Just two types carry rules. Bool with {"whenIsTrue": "On"} gives BoolCustomValueRules with
    // whenIsFalse null; a String value returns below and keeps the rules it had.
    if (type == JournalValue::Bool)
        created.reset(new BoolCustomValueRules);
    else if (type == JournalValue::Object)
        created.reset(new ObjectCustomValueRules);
    else
        return;
    created->fill(value.toObject());
    m_rules = QSharedDataPointer<CustomValueRules>(created.release());
}

CustomValueRules *CustomValue::mutableRules()
{
    // Non-const data() detaches, so shared rules are cloned before the pointer is handed out.
    return m_rules ? m_rules.data() : nullptr;
}

void CustomValue::setRules(CustomValueRules *rules)
{
    // constData() compares without detaching; data() would first clone shared rules and compare
    // the clone's address.
    if (m_rules.constData() != rules)
        m_rules = QSharedDataPointer<CustomValueRules>(rules);
}

} // namespace Quor::Ferlo::Bam
