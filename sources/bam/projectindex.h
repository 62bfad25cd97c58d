#pragma once

#include "bam/root.h"

#include <QHash>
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
    void mapEquipment(const Root &root);
    void completeDemo(Root &root, const QString &exchangePassword);
    void mapLocations(Root &root);
    void mapCustom(const Root &root);

    QMap<qint32, int> m_engineries;
    QMap<qint32, int> m_subgineries;
    QMap<qint32, int> m_servers;
    QMap<qint32, int> m_managers;
    QMap<qint32, int> m_providers;
    QMap<qint32, int> m_locations;
    QMap<qint32, int> m_customTypes;
    QMap<qint32, int> m_customValues;
    QSet<int> m_engineryTypes;
    QSet<int> m_subgineryTypes;
    QMap<qint32, qint32> m_parents;
    QMap<qint32, QMap<int, qint32>> m_locationSubgineries;
    QMap<qint32, QList<LocationLevel>> m_engineryLocations;
    QMap<qint32, QMap<QPair<qint32, qint32>, const Control *>> m_clickableControls;
    QMap<qint32, qint32> m_engineryCustomTypes;
    QMap<QPair<qint32, QString>, qint32> m_customValueKeys;
};

qint32 customTypeIdOf(qint32 engineryId, const Root &root, const ProjectIndex &index);
void customValueDisplay(qint32 equipmentId, const QString &unit, const QJsonValue &value, QString &out,
                        const Root &root, const ProjectIndex &index);
void locationTitle(qint32 locationId, QString &name, QList<qint32> &ids, const Root &root, const ProjectIndex &index);
void engineryLocations(qint32 engineryId, QString &name, QList<qint32> &ids, const Root &root,
                       const ProjectIndex &index);

} // namespace Quor::Ferlo::Bam
