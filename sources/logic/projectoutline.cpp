/*
 * Flattens a project's location tree into a JSON list. Parent ids are first turned into a
 * parent-to-children map, then a depth-first walk with an explicit stack writes one record per
 * location it reaches, with its subgineries and their engineries nested inside. The tree shape
 * survives only as the list order and the depth number, so locations outside the starting subtree
 * are left out.
 */
#include "logic/projectoutline.h"

#include "logic/entities/engineryshell.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"
#include "logic/entities/subgineryshell.h"

#include <QJsonArray>
#include <QMetaEnum>
#include <QMultiMap>

namespace Quor::Ferlo::Logic {

namespace {

template<typename E>
QString keyOf(E value)
{
    // A value without a key in the enum makes valueToKey return null, which becomes an empty
    // string here.
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

QJsonObject subgineryEntry(const Entities::SubgineryShell &subginery)
{
    QJsonArray engineries;
    for (const auto &child : subginery.children()) {
        if (!child)
            continue;
        engineries.append(QJsonObject{{QStringLiteral("id"), child->id()},
                                      {QStringLiteral("name"), child->entityName()},
                                      {QStringLiteral("type"), keyOf(child->type())}});
    }
    return QJsonObject{{QStringLiteral("id"), subginery.id()},
                       {QStringLiteral("name"), subginery.name()},
                       {QStringLiteral("type"), keyOf(subginery.type())},
                       {QStringLiteral("engineries"), engineries}};
}

} // namespace

QJsonObject projectOutline(const Entities::Project *project, const QString &title)
{
    if (!project)
        return QJsonObject();
    // Children by parent; QMultiMap::values gives the latest insert first, so
    // the ids are inserted in descending order.
    QMultiMap<int, int> children;
    const QList<int> ids = project->locations().keys();
    for (auto it = ids.crbegin(); it != ids.crend(); ++it)
        children.insert(project->locations().value(*it)->parentId(), *it);

    QJsonArray locations;
    QVector<QPair<int, int>> stack; // (location id, depth)
    // A user location id that the project does not hold falls back to the root; if that is missing
    // too, the list stays empty.
    const int top = project->location(project->userLocId()) ? project->userLocId() : project->rootLocId();
    if (project->location(top))
        stack.append({top, 0});
    // Guards against parent links that form a loop, such as a location that is its own parent;
    // without it the walk would not end.
    QSet<int> seen;
    while (!stack.isEmpty()) {
        const auto [id, depth] = stack.takeLast();
        const Entities::ILocation *location = project->location(id);
        if (!location || seen.contains(id))
            continue;
        seen.insert(id);
        QJsonArray subgineries;
        for (const Entities::SubgineryShell *subginery : location->subgineries()) {
            if (subginery)
                subgineries.append(subgineryEntry(*subginery));
        }
        locations.append(QJsonObject{{QStringLiteral("id"), id},
                                     {QStringLiteral("name"), location->objectName()},
                                     {QStringLiteral("depth"), depth},
                                     {QStringLiteral("subgineries"), subgineries}});
        // Pushed in reverse because the stack takes the last entry first: children 4 and 7 are
        // pushed as 7, 4, so 4 and its whole subtree are listed before 7.
        const QList<int> below = children.values(id);
        for (auto it = below.crbegin(); it != below.crend(); ++it)
            stack.append({*it, depth + 1});
    }
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("locations"), locations}};
}

} // namespace Quor::Ferlo::Logic
