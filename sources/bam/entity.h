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
    // The "attributes" member (undefined when absent): a new record of the
    // kind's class when it is an object. The kind must have been read first.
    void readAttributes(const QJsonValue &value);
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

// An entity record T of section E whose kind enumeration is K. T reads its
// members in one pass through its field table: the kind first, since it
// selects the attributes class, then the fields of Entity, then its own.
template<typename T, EntityType::Enum E, typename K>
class EntityTemplate : public Entity, public JsonObject<T>
{
public:
    static constexpr EntityType::Enum section = E;

    Attributes *createAttributes() const override { return Bam::createAttributes(type); }

    typename K::Enum type = typename K::Enum(0); // "type", required key string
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
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Server> &ownFields();
};

class Manager : public HardwareTemplate<Manager, EntityType::Manager, ManagerType>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Manager> &ownFields();

    qint32 serverID = 0; // "serverID", optional
};

class Provider : public HardwareTemplate<Provider, EntityType::Provider, ProviderType>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Provider> &ownFields();

    qint32 managerID = 0; // "managerID", optional
};

class Enginery : public EquipmentTemplate<Enginery, EntityType::Enginery, EngineryType>
{
public:
    void fill(const QJsonObject &object) override;
    static const FieldTable<Enginery> &ownFields();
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
    static const FieldTable<Subginery> &ownFields();

    qint32 locationID = 0;           // "locationID", optional
    JsonValueList<qint32> engineries; // "engineries", when given and not null
};

} // namespace Quor::Ferlo::Bam
