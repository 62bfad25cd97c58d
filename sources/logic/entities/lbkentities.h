#pragma once

#include "logic/entities/dali2binding.h"
#include "logic/entities/entitylist.h"
#include "logic/entities/lbkcreators.h"
#include "synchronizer/ilocalgatewaymodel.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include <map>

namespace Quor::Ferlo::Bam {
class Root;
}

namespace Quor::Ferlo::Logic::Entities {

class EngineryCouple;
class HistoryCouple;
class ManagerCouple;
class ProviderCouple;
class ServerCouple;
class SubgineryCouple;

// The gateway-side model of a loaded project: one couple per record with a
// gateway-side class, which answer the client's items in process as the
// devices would, and the history couple. The gateway service builds it on
// its loader thread, in the order providers, managers, servers, engineries,
// lighting areas, ventilation units, subgineries, and moves it (every couple
// is its QObject child) to the service's thread.
//
// Invariants: every couple is held by a QObject-tracking shared pointer and
// parented to the factory; an index maps each record id to the first couple
// built with it (as FRLEntities does); every DALI-2 instance couple is attached to the header of
// its current bus address under its manager, one header per device.
class LbkEntities : public QObject, public Synchronizer::ILocalGatewayModel
{
public:
    using Excluded = QVector<int>;

    LbkEntities(Synchronizer::IKiroManager *manager, int projectId,
                const CoupleCreators &creators = CoupleCreators::global());
    ~LbkEntities() override;

    // Builds the model of project in the service's pass order.
    static QSharedPointer<LbkEntities> build(Synchronizer::IKiroManager *manager, const Bam::Root &project);
    // Makes the gateway service build this model for local sources and the
    // archive loader refill the demo recordings after every read.
    static void install();

    // The records must outlive the model (the service holds the project).
    void buildProvider(const Bam::Provider *record, Excluded &excluded);
    void buildManager(const Bam::Manager *record, Excluded &excluded);
    void buildServer(const Bam::Server *record, Excluded &excluded);
    void buildEnginery(const Bam::Enginery *record, Excluded &excluded);
    void buildLightingAreas();
    void buildVentilationUnits();
    void buildSubginery(const Bam::Subginery *record, Excluded &excluded);

    // The header of the device at address under manager managerId, made on first use.
    JointDali2Header *dali2Header(const Zenkot::BusAddress &address, int managerId);
    // A DALI-2 instance couple (the sender) leaves its header (false) or
    // joins the header of its current address (true).
    void onBindingChanged(bool bound);

    // Null after a "... not found:" line.
    QSharedPointer<ServerCouple> server(int id) const;
    QSharedPointer<ManagerCouple> manager(int id) const;
    QSharedPointer<ProviderCouple> provider(int id) const;
    QSharedPointer<EngineryCouple> enginery(int id) const;
    QSharedPointer<SubgineryCouple> subginery(int id) const;

    const QSharedPointer<HistoryCouple> &history() const { return m_history; }
    const EntityList<ServerCouple> &servers() const { return m_servers; }
    const EntityList<ManagerCouple> &managers() const { return m_managers; }
    const EntityList<ProviderCouple> &providers() const { return m_providers; }
    const EntityList<EngineryCouple> &engineries() const { return m_engineries; }
    const EntityList<SubgineryCouple> &subgineries() const { return m_subgineries; }
    const std::map<int, Dali2HeaderMap> &dali2Headers() const { return m_dali2Headers; }
    const QMap<int, QSet<int>> &providerUsers() const { return m_providerUsers; }

    // ILocalGatewayModel
    QVector<Synchronizer::Variable> initialVariables(Couples couples) override;
    QVector<Zenkot::SynItem *> initialItems(Couples couples) override;
    void startEngineries() override;

private:
    void resolveProviders(const Bam::Enginery &record, ProviderList &providers);
    void bindDali2(Dali2PvdCouple *couple, int managerId);

    Synchronizer::IKiroManager *m_manager;
    CoupleCreators m_creators;
    QMap<int, QSet<int>> m_providerUsers;
    QVector<const Bam::Enginery *> m_pendingLightingAreas;
    QVector<const Bam::Enginery *> m_pendingVentilationUnits;
    // Node-stable and never shared: each header keeps a reference to its
    // manager's map.
    std::map<int, Dali2HeaderMap> m_dali2Headers;
    QSharedPointer<HistoryCouple> m_history;
    EntityList<ServerCouple> m_servers;
    EntityList<ManagerCouple> m_managers;
    EntityList<ProviderCouple> m_providers;
    EntityList<EngineryCouple> m_engineries;
    EntityList<SubgineryCouple> m_subgineries;
};

} // namespace Quor::Ferlo::Logic::Entities
