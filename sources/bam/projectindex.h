#pragma once

#include "bam/root.h"

#include <QHash>
#include <QVector>
#include <QJsonValue>
#include <QMap>
#include <QPair>
#include <QSet>

namespace Quor::Ferlo::Bam {

// Id-to-position maps and cross-reference lookups over one loaded root. Built
// once, read-only afterwards (any thread may read it). Null list entries are
// passed over. Control pointers point into the root's records and stay valid
// while the root holds them.
class ProjectIndex
{
public:
    using LocationLevel = QPair<qint32, qint32>; // (location id, level)

    // Full index. A demo project is completed in place: meeting rooms and
    // workplaces without providers get Exchange mailboxes under one Exchange
    // manager whose account uses exchangePassword (a setting of the caller's).
    ProjectIndex(QSharedDataPointer<Root> &root, const QString &exchangePassword);
    // Enginery and subginery maps only.
    explicit ProjectIndex(const Root &root);

    int engineryIndex(qint32 id) const { return m_engineries.value(id, -1); }
    int subgineryIndex(qint32 id) const { return m_subgineries.value(id, -1); }
    int serverIndex(qint32 id) const { return m_servers.value(id, -1); }
    int managerIndex(qint32 id) const { return m_managers.value(id, -1); }
    int providerIndex(qint32 id) const { return m_providers.value(id, -1); }
    int locationIndex(qint32 id) const { return m_locations.value(id, -1); }
    int customTypeIndex(qint32 id) const { return m_customTypes.value(id, -1); }
    int customValueIndex(qint32 id) const { return m_customValues.value(id, -1); }
    qint32 parentLocationId(qint32 locationId) const { return m_parents.value(locationId, -1); }
    qint32 subgineryIndexAt(qint32 locationId, SubgineryType::Enum type) const;
    bool locationLevels(qint32 engineryId, QList<LocationLevel> &out) const;
    const Control *valueForPair(qint32 engineryId, qint32 locationId, qint32 modelId) const;
    qint32 engineryCustomType(qint32 engineryId) const { return m_engineryCustomTypes.value(engineryId, -1); }
    qint32 customValueId(qint32 equipmentId, const QString &unit) const;

    const QSet<int> &engineryTypes() const { return m_engineryTypes; }
    const QSet<int> &subgineryTypes() const { return m_subgineryTypes; }

private:
    // Record ids to list positions: one sorted array, filled once per list
    // (no allocation per record); an id listed twice maps to its last
    // position, as a map filled in list order would.
    class IdPositions
    {
    public:
        template<typename T>
        void assign(const JsonRecordList<T> &list)
        {
            m_entries.clear();
            m_entries.reserve(list.size());
            for (int i = 0; i < list.size(); ++i)
                if (list.at(i))
                    m_entries.append({list.at(i)->id, i});
            sortEntries();
        }
        void insert(qint32 id, int position);
        int value(qint32 id, int fallback) const;

    private:
        void sortEntries();

        QVector<QPair<qint32, int>> m_entries; // ascending ids, each once
    };

    // Where an enginery is shown: its location, the location's level and its
    // clickable control there. Sorted by enginery, each enginery's entries in
    // the order locationLevels gives them.
    struct Placement
    {
        qint32 enginery;
        qint32 location;
        qint32 level;
    };
    // A clickable control of an enginery on a location model; sorted by key,
    // one per key.
    struct Clickable
    {
        qint32 enginery;
        qint32 location;
        qint32 model;
        const Control *control;
    };

    void mapEquipment(const Root &root);
    void completeDemo(Root &root, const QString &exchangePassword);
    void mapLocations(Root &root);
    void mapCustom(const Root &root);

    IdPositions m_engineries;
    IdPositions m_subgineries;
    IdPositions m_servers;
    IdPositions m_managers;
    IdPositions m_providers;
    IdPositions m_locations;
    IdPositions m_customTypes;
    IdPositions m_customValues;
    QSet<int> m_engineryTypes;
    QSet<int> m_subgineryTypes;
    QHash<qint32, qint32> m_parents;
    QHash<qint32, QHash<int, qint32>> m_locationSubgineries;
    QVector<Placement> m_placements;
    QVector<Clickable> m_clickable;
    QHash<qint32, qint32> m_engineryCustomTypes;
    QHash<QPair<qint32, QString>, qint32> m_customValueKeys;
};

qint32 customTypeIdOf(qint32 engineryId, const Root &root, const ProjectIndex &index);
void customValueDisplay(qint32 equipmentId, const QString &unit, const QJsonValue &value, QString &out,
                        const Root &root, const ProjectIndex &index);
void locationTitle(qint32 locationId, QString &name, QList<qint32> &ids, const Root &root, const ProjectIndex &index);
void engineryLocations(qint32 engineryId, QString &name, QList<qint32> &ids, const Root &root,
                       const ProjectIndex &index);

} // namespace Quor::Ferlo::Bam
