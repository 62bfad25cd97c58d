#pragma once

#include "bam/attributes/attributesfactory.h"
#include "bam/bamnode.h"
#include "bam/entitykinds.h"
#include "bam/recipe.h"
#include "json/jsonlists.h"
#include "json/jsonobject.h"

#include <QSharedDataPointer>

namespace Quor::Ferlo::Bam {

// A server, manager, provider, enginery or subginery: an identified, keyed,
// named record of one kind with the kind's optional attributes record.
// Read-only (save throws). Copies share name and attributes; the attributes
// are copied on write through mutableAttributes.
class Entity : public BamKeyedNode
{
public:
    // Reads id, key, name and attributes; the kind must have been read first,
    // since it selects the attributes class.
    void fill(const QJsonObject &object) override;
    virtual Attributes *createAttributes() const = 0;
    virtual QString displayName() const;

    const QSharedDataPointer<Attributes> &attributes() const { return m_attributes; }
    // A record this entity holds alone (cloned first when shared); null stays null.
    Attributes *mutableAttributes();
    void setAttributes(Attributes *attributes);

    QString name; // "name", optional

private:
    QSharedDataPointer<Attributes> m_attributes; // "attributes", when an object
};

// An entity record T of section E whose kind enumeration is K.
template<typename T, EntityType::Enum E, typename K>
class EntityTemplate : public Entity, public JsonObject<T>
{
public:
    static constexpr EntityType::Enum section = E;

    void fill(const QJsonObject &object) override
    {
        readType(object);
        Entity::fill(object);
    }

    Attributes *createAttributes() const override { return Bam::createAttributes(type); }

    typename K::Enum type = typename K::Enum(0); // "type", required key string

private:
    void readType(const QJsonObject &object)
    {
        // The kind is a key string: a missing or non-string kind is reported,
        // then looked up as the empty key, which gives -1 and no attributes.
        type = enumKeyToValue<typename K::Enum>(readJsonValue<QString>(object, "type", true));
    }
};

template<typename T, EntityType::Enum E, typename K>
class HardwareTemplate : public EntityTemplate<T, E, K>
{
};

template<typename T, EntityType::Enum E, typename K>
class EquipmentTemplate : public EntityTemplate<T, E, K>
{
};

class Server : public HardwareTemplate<Server, EntityType::Server, ServerType>
{
};

class Manager : public HardwareTemplate<Manager, EntityType::Manager, ManagerType>
{
public:
    void fill(const QJsonObject &object) override;

    qint32 serverID = 0; // "serverID", optional
};

class Provider : public HardwareTemplate<Provider, EntityType::Provider, ProviderType>
{
public:
    void fill(const QJsonObject &object) override;

    qint32 managerID = 0; // "managerID", optional
};

class Enginery : public EquipmentTemplate<Enginery, EntityType::Enginery, EngineryType>
{
public:
    void fill(const QJsonObject &object) override;
    // The generic title of the generic kinds (not Editor), when set; else the name or "Id:%1".
    QString displayName() const override;
    // The group the enginery is shown under; shutters, curtains and blinds go
    // under Shading when shading is set, Mechanics otherwise.
    SubgineryType::Enum subgineryType(bool shading) const;

    QString label;                    // "label", optional
    QSharedDataPointer<Recipe> recipe; // "recipe", when given and not null
};

class Subginery : public EquipmentTemplate<Subginery, EntityType::Subginery, SubgineryType>
{
public:
    void fill(const QJsonObject &object) override;

    qint32 locationID = 0;           // "locationID", optional
    JsonValueList<qint32> engineries; // "engineries", when given and not null
};

} // namespace Quor::Ferlo::Bam
