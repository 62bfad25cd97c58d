/*
 * Defines how the five entity records are read through field tables, and how they are named and
 * grouped for display. The tables share one leading field list, which reads the kind before the
 * attributes because createAttributes() chooses the class from it. Enginery then looks into its
 * attributes for a generic descriptor, which can override both its title and its group.
 */
#include "bam/entity.h"

#include "bam/attributes/descriptors.h"
#include "bam/attributes/fieldtable.h"
#include "json/jsonreaders.h"

#include <QDebug>

namespace Quor::Ferlo::Bam {

namespace {

// Null when there are no attributes or they are of another class. constData() keeps this lookup
// from detaching a shared record.
const GenericDesc *genericDesc(const Enginery &enginery)
{
    return dynamic_cast<const GenericDesc *>(enginery.attributes().constData());
}

// The fields every entity reads first, in this order: the kind (it selects
// the attributes class), id, key, name and attributes.
template<typename T>
std::vector<FieldSpec<T>> entityFields()
{
    using namespace Fields;
    return {enumKey(&T::type, "type"), required(&T::id, "id"), required(&T::key, "key"),
            optional(&T::name, "name"),
            custom<T>(
                "attributes", [](T &record, const QJsonValue &value) { record.readAttributes(value); },
                [](const T &record, QJsonObject &out) {
                    if (const Attributes *attributes = record.attributes().constData())
                        out.insert(QStringLiteral("attributes"), attributes->describe());
                })};
}

} // namespace

FERLO_FIELD_TABLE(Server, entityFields<C>())
FERLO_FIELD_TABLE_AFTER(Manager, entityFields<C>(), optional(&C::serverID, "serverID"))
FERLO_FIELD_TABLE_AFTER(Provider, entityFields<C>(), optional(&C::managerID, "managerID"))
FERLO_FIELD_TABLE_AFTER(Enginery, entityFields<C>(), optional(&C::label, "label"), nested(&C::recipe, "recipe"))
FERLO_FIELD_TABLE_AFTER(Subginery, entityFields<C>(), optional(&C::locationID, "locationID"),
                        valueList(&C::engineries, "engineries"))

FERLO_FILL_BY_TABLE(Server)
FERLO_FILL_BY_TABLE(Manager)
FERLO_FILL_BY_TABLE(Provider)
FERLO_FILL_BY_TABLE(Enginery)
FERLO_FILL_BY_TABLE(Subginery)

void Entity::readAttributes(const QJsonValue &value)
{
    // An absent member leaves the earlier attributes in place. A JSON null is not undefined, so it
    // would take the warning path below.
    if (value.isUndefined())
        return;
    if (!value.isObject()) {
        qWarning() << QStringLiteral("attributes is not object");
        return;
    }
    // The record is filled before it replaces the old one, and a null result from the factory also
    // leaves the old one.
    std::unique_ptr<Attributes> record(createAttributes());
    if (!record)
        return;
    record->fill(value.toObject());
    m_attributes = QSharedDataPointer<Attributes>(record.release());
}

QString Entity::displayName() const
{
    // An unnamed entity with id 7 shows as "Id:7".
    return name.isEmpty() ? QStringLiteral("Id:%1").arg(id) : name;
}

Attributes *Entity::mutableAttributes()
{
    return m_attributes ? m_attributes.data() : nullptr;
}

void Entity::setAttributes(Attributes *attributes)
{
    // Compared through constData(), since data() would clone a shared record and the addresses
    // would then differ.
    if (m_attributes.constData() != attributes)
        m_attributes = QSharedDataPointer<Attributes>(attributes);
}

QString Enginery::displayName() const
{
    // Covers values 64 to 69. Editor (70) stays out here, although subgineryType() counts it among
    // the generic kinds.
    if (type >= EngineryType::Dashboard && type <= EngineryType::Regulator) {
        const GenericDesc *generic = genericDesc(*this);
        if (generic && !generic->title.isEmpty())
            return generic->title;
    }
    return Entity::displayName();
}

SubgineryType::Enum Enginery::subgineryType(bool shading) const
{
    // The ranges below work on the enumerators' numbers, so renumbering EngineryType silently
    // moves kinds to other groups.
    const int t = type;
    if (t >= 0 && t <= 9)
        return SubgineryType::Lighting;
    if (t <= 11 && t >= 10)
        return SubgineryType::Access;
    if (t >= 12 && t <= 13)
        return SubgineryType::Multiroom;
    if (t >= 14 && t <= 17)
        return SubgineryType::Water;
    if (t >= 18 && t <= 22)
        return SubgineryType::Climate;
    if (t >= 23 && t <= 26)
        return SubgineryType::Handling;
    if (t >= 28 && t <= 30)
        return SubgineryType::Alarm;
    // Shutter, Curtain and Blind follow the flag; Screen (35) is Mechanics either way.
    if (t >= 32 && t <= 34)
        return shading ? SubgineryType::Shading : SubgineryType::Mechanics;
    if (t == 35)
        return SubgineryType::Mechanics;
    if (t >= 36 && t <= 37)
        return SubgineryType::Coworking;
    if (t >= 38 && t <= 63)
        return SubgineryType::Air;
    if (t >= 64 && t <= 70) {
        const GenericDesc *generic = genericDesc(*this);
        // Tests whether a group is set, not its value, so Lighting (0) counts. A Button (66)
        // without one goes to Generics.
        if (generic && generic->subgineryType)
            return generic->subgineryType->value;
        return SubgineryType::Generics;
    }
    return SubgineryType::Unknown; // 27, 31, Unknown and anything else
}

} // namespace Quor::Ferlo::Bam
