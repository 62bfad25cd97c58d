#pragma once

// A plain-text picture of a live model: every object with what the factory
// gave it, the alarms map and the project's locations, in build order.
#include "modeltesting.h"

#include "logic/entities/alarmsmap.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/project.h"

#include <QMetaEnum>
#include <QTextStream>

namespace ModelTesting {

template<typename E>
QString keyOf(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

template<typename List, typename F>
QString listOf(const List &list, F text)
{
    QStringList out;
    for (const auto &item : list)
        out << text(item);
    return QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
}

inline QString ids(const QVector<QSharedPointer<EngineryShell>> &list)
{
    return listOf(list, [](const QSharedPointer<EngineryShell> &e) { return QString::number(e->id()); });
}

inline QString vector3(const QVector3D &v)
{
    return QStringLiteral("(%1,%2,%3)").arg(v.x()).arg(v.y()).arg(v.z());
}

inline QString sorted(QList<int> values)
{
    std::sort(values.begin(), values.end());
    return listOf(values, [](int v) { return QString::number(v); });
}

inline QString printModel(const FRLEntities &entities, const Project &project)
{
    QString text;
    QTextStream out(&text);
    out << "flags hasDali=" << entities.hasDali() << " hasMercury=" << entities.hasMercury() << '\n';
    out << "history " << entities.history()->id() << ' ' << entities.history()->name() << '\n';
    for (const auto &server : entities.servers())
        out << "server " << server->id() << ' ' << classOf(server.data()) << " \"" << server->name()
            << "\" managers=" << listOf(server->managers(), [](const auto &m) { return QString::number(m->id()); })
            << '\n';
    for (const auto &manager : entities.managers())
        out << "manager " << manager->id() << ' ' << classOf(manager.data()) << " \"" << manager->name()
            << "\" owner=" << (manager->owner() ? manager->owner()->id() : -1)
            << " providers=" << listOf(manager->providers(), [](const auto &p) { return QString::number(p->id()); })
            << '\n';
    for (const auto &provider : entities.providers())
        out << "provider " << provider->id() << ' ' << classOf(provider.data()) << " \"" << provider->name()
            << "\" path=" << listOf(provider->ownerPath(), [](int id) { return QString::number(id); })
            << " users=" << sorted(entities.providerUsers().value(provider->id()).values()) << '\n';
    for (const auto &enginery : entities.engineries()) {
        out << "enginery " << enginery->id() << ' ' << classOf(enginery.data()) << " \"" << enginery->name()
            << "\" group=" << keyOf(enginery->group())
            << " providers=" << listOf(enginery->providers(), [](const auto &p) { return QString::number(p->id()); })
            << " owner=" << enginery->devOwnerId() << " users=" << enginery->useCount();
        if (const auto *test = dynamic_cast<const TestEnginery *>(enginery.data())) {
            if (test->video)
                out << " video=" << test->video->id();
            if (!test->areas.isEmpty())
                out << " areas=" << sorted(test->areas.values());
            if (!test->parts.isEmpty())
                out << " parts=" << ids(test->parts);
        }
        if (const auto *alerting = dynamic_cast<const TestAlerting *>(enginery.data()))
            out << " alerts=" << (alerting->handler ? "events" : "none");
        out << '\n';
    }
    for (const auto &subginery : entities.subgineries()) {
        out << "subginery " << subginery->id() << ' ' << classOf(subginery.data()) << " \"" << subginery->name()
            << "\" location=" << subginery->locationId() << " devId=" << subginery->devId()
            << " children=" << ids(subginery->children()) << " users=" << subginery->useCount();
        if (const auto *test = dynamic_cast<const TestSubginery *>(subginery.data()); test && !test->units.isEmpty())
            out << " units=" << ids(test->units);
        out << '\n';
    }
    for (const AlarmsMapRow *row : entities.alarmsMap()->rows())
        out << "alarm " << entities.alarmsMap()->rowIndex(const_cast<AlarmsMapRow *>(row)) << ' ' << row->messageId()
            << " unit=\"" << row->unit() << "\" location=\"" << row->locationName() << "\" ids="
            << listOf(row->locationIds(), [](int id) { return QString::number(id); }) << " type=" << row->type()
            << " name=\"" << row->engineryName() << "\" status=" << row->status() << '\n';
    out << "project " << project.id() << " root=" << project.rootLocId() << " user=" << project.userLocId()
        << " home=" << project.homeLocId() << '\n';
    for (const ILocation *location : project.locations()) {
        out << "location " << location->id() << " \"" << location->objectName() << "\" parent=" << location->parentId()
            << " label=\"" << location->label() << "\" sheduled=" << location->sheduled()
            << " leaf=" << location->isLeaf()
            << " children=" << listOf(location->childrenLocations(), [](int id) { return QString::number(id); })
            << " neighbours=" << sorted(location->neighbours().values())
            << " subgineries=" << listOf(location->subgineries(), [](const SubgineryShell *s) { return QString::number(s->id()); })
            << " status=" << listOf(location->engineries(), [](const QObject *c) { return c->objectName(); }) << '\n';
        for (const IModel *model : location->iModels()) {
            out << "  model " << model->id()
                << " children=" << listOf(model->childrenLocations(), [](int id) { return QString::number(id); })
                << " neighbours=" << listOf(model->neighbours(), [](int id) { return QString::number(id); })
                << " controls=" << listOf(model->controls(), [](const auto &c) {
                       return QStringLiteral("%1:%2").arg(c.first).arg(c.second);
                   })
                << '\n';
        }
        for (const Arrangement &arrangement : location->arrangements()) {
            out << "  arrangement position=" << vector3(arrangement.viewBox.position)
                << " center=" << vector3(arrangement.viewBox.center) << " models="
                << listOf(arrangement.models, [](const auto &m) {
                       return QStringLiteral("%1:(%2,%3,%4,%5)").arg(m.first).arg(m.second.x).arg(m.second.y)
                           .arg(m.second.z).arg(m.second.visibility);
                   })
                << " widgets=" << arrangement.widgets.size() << '\n';
        }
    }
    out.flush();
    return text;
}

} // namespace ModelTesting
