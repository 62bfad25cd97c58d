#pragma once

// Steps the client-side factory (FRLEntities) and the gateway-side one
// (LbkEntities) take alike, over their own object types.
#include "bam/attributes/engineryattributes.h"
#include "bam/recipe.h"
#include "logic/entities/entitycreators.h"

#include <QDebug>
#include <QMap>
#include <QSet>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities::FactorySteps {

// Appends the built providers of record's recipe, in recipe order, to
// providers (find: id → shared pointer, null when not built) and notes
// record as a user of each (note: provider id, enginery id).
template<typename Find, typename Note>
void collectProviders(const Bam::Enginery &record, ProviderList &providers, const Find &find, const Note &note)
{
    const Bam::Recipe *recipe = record.recipe.constData();
    if (!recipe)
        return;
    providers.reserve(recipe->ingredients.size());
    for (const auto &ingredient : recipe->ingredients) {
        if (!ingredient)
            continue;
        const auto found = find(ingredient->id);
        if (!found)
            continue;
        providers.append(found);
        note(found->id(), record.id);
    }
}

// The same, counting record among the users of each provider.
template<typename Find>
void resolveProviders(const Bam::Enginery &record, ProviderList &providers, QMap<int, QSet<int>> &users,
                      const Find &find)
{
    collectProviders(record, providers, find, [&users](int provider, int enginery) { users[provider].insert(enginery); });
}

// The ids of the records, so each lighting area knows its siblings.
inline QSet<int> idsOf(const QVector<const Bam::Enginery *> &records)
{
    QSet<int> ids;
    for (const Bam::Enginery *record : records)
        ids.insert(record->id);
    return ids;
}

// The already built engineries a ventilation unit names as its parts, in
// its order (list: index id → position, objects).
template<typename List>
EngineryList ventilationParts(const Bam::Enginery &record, const List &built)
{
    EngineryList parts;
    const auto *attributes = attributesOf<Bam::VentilationUnitAttributes>(record);
    if (!attributes) {
        qDebug() << "Ventilation unit without attributes, built without parts:" << record.id;
        return parts;
    }
    for (const auto &id : attributes->engineries) {
        if (!id)
            continue;
        const auto found = built.index.constFind(id->value);
        if (found != built.index.constEnd())
            parts.append(built.objects.at(found.value()));
    }
    return parts;
}

// The objects whose parent (parentOf: object → id) is id, in build order:
// a manager's providers, a server's managers.
template<typename List, typename Objects, typename ParentOf>
List childrenOf(const Objects &objects, int id, const ParentOf &parentOf)
{
    List children;
    for (const auto &object : objects) {
        if (parentOf(*object) == id)
            children.append(object);
    }
    return children;
}

// Makes owner the owner of each child.
template<typename List, typename Owner>
void adopt(const List &children, const Owner &owner)
{
    for (const auto &child : children)
        child->setOwner(owner);
}

} // namespace Quor::Ferlo::Logic::Entities::FactorySteps
