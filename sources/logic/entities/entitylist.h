#pragma once

#include <QDebug>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVector>

#include <utility>

namespace Quor::Ferlo::Logic::Entities {

// Appends to a list an entity keeps for its life with a few entries (its
// registrations, units, validity keys): up to eight entries the room grows
// by one instead of doubling, so a large site holds no spare room per
// entity (three 16-byte entries take 72 bytes instead of 120).
template<typename T>
void appendTight(QVector<T> &list, T entry)
{
    if (list.size() == list.capacity() && list.size() < 8)
        list.reserve(list.size() + 1);
    list.append(std::move(entry));
}

// The live objects (or couples) of one kind as a factory keeps them: in
// build order, each held by a QObject-tracking shared pointer and parented
// to the factory, with an index by record id. When records share an id,
// every object is kept and the first one built is indexed.
template<typename T>
struct EntityList
{
    QVector<QSharedPointer<T>> objects;
    // A hash: a site has up to some 100,000 objects of a kind, and a tree
    // lookup per object would grow faster than the site.
    QHash<int, int> index;

    // Room for count more objects.
    void reserve(int count)
    {
        objects.reserve(objects.size() + count);
        index.reserve(index.size() + count);
    }

    void add(const QSharedPointer<T> &object, QObject *factory)
    {
        object->setParent(factory);
        if (!index.contains(object->id()))
            index.insert(object->id(), objects.size());
        objects.append(object);
    }

    // The object of id, or null; a miss is reported as "<miss> <id>" at
    // debug level unless miss is null.
    QSharedPointer<T> find(int id, const char *miss) const
    {
        const auto found = index.constFind(id);
        if (found == index.constEnd()) {
            if (miss)
                qDebug() << miss << id;
            return {};
        }
        return objects.at(found.value());
    }
};

// A record of a kind the factory builds nothing for: "<text> <kind> <id>"
// at debug level, the kind as Qt prints the enumerator.
template<typename E>
void reportUnknownKind(const char *text, E type, int id)
{
    qDebug() << text << type << id;
}

} // namespace Quor::Ferlo::Logic::Entities
