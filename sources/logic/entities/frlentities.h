#pragma once

#include "logic/entities/entitycreators.h"
#include "logic/entities/entitylist.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/subgineryobject.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include <vector>

namespace Quor::Ferlo::Bam {
class ProjectIndex;
class Root;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Logic {
class IAlertController;
}

namespace Quor::Ferlo::Logic::Entities {

class AlarmsMapObject;
class HistoryObject;

// The client-side live model of one loaded project and the factory that
// builds it: one object per server, manager, provider, enginery and
// subginery record whose class has a creator, plus the history entity and
// the alarms map. Objects are kept in build order with an index by id.
//
// Invariants:
// - Every object built is a QObject child of the factory (moving the factory
//   moves the model) and held by a QObject-tracking shared pointer.
// - An index maps an id to the position of the first object built with it;
//   later objects with the same id are kept but not indexed.
// - The destructor detaches the children, brings every use count to 0 (no
//   registration outlives the model) and then releases the objects; one
//   still shared elsewhere lives on, unregistered.
// Threads: built on the loader thread, then used on the thread it was
// moved to; no lock of its own.
class FRLEntities : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "FRLEntities")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::EngineryObject *> engineryObjects READ engineryObjects CONSTANT)
    Q_PROPERTY(std::vector<Quor::Ferlo::Logic::Entities::SubgineryObject *> subgineryObjects READ subgineryObjects CONSTANT)
    Q_PROPERTY(bool hasDali READ hasDali CONSTANT)
    Q_PROPERTY(bool hasMercury READ hasMercury CONSTANT)

public:
    // events and alarms: the controllers of the events and alarms bars (not
    // owned, may be null); creators: the classes to build (the process-wide
    // table by default).
    FRLEntities(Synchronizer::IKiroManager *manager, Logic::IAlertController *events,
                Logic::IAlertController *alarms, int projectId,
                const EntityCreators &creators = EntityCreators::global());
    ~FRLEntities() override;

    // Every pass in order: providers, managers, servers, engineries, door
    // phones, lighting areas, ventilation units, subgineries.
    void build(const Bam::Root &root, const Bam::ProjectIndex &index);

    void buildProvider(const Bam::Provider *record);
    void buildManager(const Bam::Manager *record);
    void buildServer(const Bam::Server *record);
    void buildEnginery(const Bam::Enginery *record, const Bam::Root &root, const Bam::ProjectIndex &index);
    void buildDoorPhones();
    void buildLightingAreas();
    void buildVentilationUnits();
    void buildSubginery(const Bam::Subginery *record, const QVector<int> &excluded);

    void createNeskMediators(bool requestNow);
    void createDaliMediators(bool requestNow, Zenkot::Scan *scan);
    void startEventsSchedulers();
    void stopEventsSchedulers();

    // Lookups by id; a miss is reported ("Server not found: <id>" and the
    // like) and gives null.
    QSharedPointer<ServerObject> server(int id) const;
    QSharedPointer<ManagerObject> manager(int id) const;
    QSharedPointer<ProviderObject> provider(int id) const;
    QSharedPointer<EngineryObject> enginery(int id) const;
    QSharedPointer<SubgineryObject> subginery(int id) const;
    // The same without a report.
    EngineryObject *findEnginery(int id) const;
    // The subgineries whose location is locationId, in build order.
    QVector<QSharedPointer<SubgineryObject>> subgineriesOfLocation(int locationId) const;

    std::vector<EngineryObject *> engineryObjects() const;
    std::vector<SubgineryObject *> subgineryObjects() const;
    bool hasDali() const { return m_hasDali; }
    bool hasMercury() const { return m_hasMercury; }

    Synchronizer::IKiroManager *manager() const { return m_manager; }
    const EntityCreators &creators() const { return m_creators; }
    const QSharedPointer<HistoryObject> &history() const { return m_history; }
    const QSharedPointer<AlarmsMapObject> &alarmsMap() const { return m_alarmsMap; }
    const QVector<QSharedPointer<ServerObject>> &servers() const { return m_servers.objects; }
    const QVector<QSharedPointer<ManagerObject>> &managers() const { return m_managers.objects; }
    const QVector<QSharedPointer<ProviderObject>> &providers() const { return m_providers.objects; }
    const QVector<QSharedPointer<EngineryObject>> &engineries() const { return m_engineries.objects; }
    const QVector<QSharedPointer<SubgineryObject>> &subgineries() const { return m_subgineries.objects; }
    const QVector<QSharedPointer<QObject>> &neskMediators() const { return m_neskMediators; }
    const QVector<QSharedPointer<QObject>> &daliMediators() const { return m_daliMediators; }
    // Which engineries use each provider.
    const QMap<int, QSet<int>> &providerUsers() const;

    // Registers the meta-types of the two object-list properties, once.
    static void registerMetaTypes();

private:
    template<typename T>
    using Kind = EntityList<T>;

    template<typename T>
    void add(Kind<T> &kind, const QSharedPointer<T> &object, bool alertStep);
    template<typename T>
    QSharedPointer<T> find(const Kind<T> &kind, int id, const char *miss) const;
    void resolveProviders(const Bam::Enginery &record, ProviderList &providers);
    void release();

    Synchronizer::IKiroManager *m_manager;
    Logic::IAlertController *m_events;
    Logic::IAlertController *m_alarms;
    EntityCreators m_creators;
    // Which engineries use each provider: noted as (provider, enginery)
    // pairs while building and folded into the map when it is asked for.
    // A set per provider would weigh more than the provider's object.
    mutable QMap<int, QSet<int>> m_providerUsers;
    mutable QVector<QPair<int, int>> m_pendingProviderUsers;
    QVector<const Bam::Enginery *> m_pendingDoorPhones;
    QVector<const Bam::Enginery *> m_pendingLightingAreas;
    QVector<const Bam::Enginery *> m_pendingVentilationUnits;
    bool m_hasDali = false;
    bool m_hasMercury = false;
    QSharedPointer<HistoryObject> m_history;
    Kind<ServerObject> m_servers;
    Kind<ManagerObject> m_managers;
    Kind<ProviderObject> m_providers;
    Kind<EngineryObject> m_engineries;
    Kind<SubgineryObject> m_subgineries;
    // The same by location, in build order: each location asks for its own.
    QHash<int, QVector<QSharedPointer<SubgineryObject>>> m_subgineriesByLocation;
    QSharedPointer<AlarmsMapObject> m_alarmsMap;
    QVector<QSharedPointer<QObject>> m_neskMediators;
    QVector<QSharedPointer<QObject>> m_daliMediators;
};

} // namespace Quor::Ferlo::Logic::Entities
