#pragma once

#include "bam/entitykinds.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::Bam {
class Enginery;
class Manager;
class Provider;
class Server;
class Subginery;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Synchronizer {
class IKiroManager;
}

namespace Quor::Ferlo::Logic::Entities {

class EngineryCouple;
class EngineryShell;
class ManagerCouple;
class ManagerShell;
class ProviderCouple;
class ProviderShell;
class ServerCouple;
class SubgineryCouple;
struct EntityOptions;

// How the gateway-side factory makes the couple of each class it selects:
// one creator per class name (the kind rules below name the classes), with
// the constructor arguments of that class. The equipment families register
// their couples; a class without a creator is not built and its kind is
// reported as unknown. A creator returns a new couple without parent, or
// null to build nothing.
struct CoupleCreators
{
    using ProviderList = QVector<QSharedPointer<ProviderShell>>;
    using ManagerList = QVector<QSharedPointer<ManagerShell>>;
    using EngineryList = QVector<QSharedPointer<EngineryShell>>;

    using Provider = std::function<ProviderCouple *(const Bam::Provider *, Synchronizer::IKiroManager *)>;
    using Manager = std::function<ManagerCouple *(const Bam::Manager *, ProviderList &, Synchronizer::IKiroManager *)>;
    using Server = std::function<ServerCouple *(const Bam::Server *, ManagerList &, Synchronizer::IKiroManager *)>;
    using Enginery =
        std::function<EngineryCouple *(const Bam::Enginery *, ProviderList &, Synchronizer::IKiroManager *)>;
    using Subginery =
        std::function<SubgineryCouple *(const Bam::Subginery *, EngineryList &, Synchronizer::IKiroManager *)>;
    // LightingAreaCouple: the record, its providers, the ids of every
    // lighting area and which engineries use each provider.
    using LightingArea =
        std::function<EngineryCouple *(const Bam::Enginery *, ProviderList &, Synchronizer::IKiroManager *,
                                       const QSet<int> &, const QMap<int, QSet<int>> &)>;
    // VentilationUnitCouple: the record, its parts, an empty provider list.
    using VentilationUnit = std::function<EngineryCouple *(const Bam::Enginery *, EngineryList &, ProviderList &,
                                                           Synchronizer::IKiroManager *)>;

    QHash<QString, Provider> providers;
    QHash<QString, Manager> managers;
    QHash<QString, Server> servers;
    QHash<QString, Enginery> engineries;
    QHash<QString, Subginery> subgineries;
    LightingArea lightingArea;
    VentilationUnit ventilationUnit;

    // A copy of the process-wide table (the built-in families' couples and
    // whatever start-up added).
    static CoupleCreators global();
    // Changes the process-wide table; for start-up (and tests), before a load.
    static void editGlobal(const std::function<void(CoupleCreators &)> &edit);

    // Creators for the usual constructor shapes.
    template<typename T>
    static Enginery enginery()
    {
        return [](const Bam::Enginery *record, ProviderList &providers, Synchronizer::IKiroManager *manager) {
            return new T(record, providers, manager);
        };
    }
    template<typename T>
    static Subginery subginery()
    {
        return [](const Bam::Subginery *record, EngineryList &engineries, Synchronizer::IKiroManager *manager) {
            return new T(record, engineries, manager);
        };
    }
    template<typename T>
    static Provider provider()
    {
        return [](const Bam::Provider *record, Synchronizer::IKiroManager *manager) { return new T(record, manager); };
    }
    template<typename T>
    static Manager manager()
    {
        return [](const Bam::Manager *record, ProviderList &providers, Synchronizer::IKiroManager *session) {
            return new T(record, providers, session);
        };
    }
    template<typename T>
    static Server server()
    {
        return [](const Bam::Server *record, ManagerList &managers, Synchronizer::IKiroManager *session) {
            return new T(record, managers, session);
        };
    }
};

// Fills the process-wide table with the couples of the equipment families
// built so far; each family adds its registration here. Runs once, on the
// first use of the table.
void registerBuiltinCouples(CoupleCreators &creators);

// What the gateway-side factory does with a record of one kind.
struct CoupleRule
{
    enum Action {
        Build,    // the couple of className, when a creator for it exists
        Silent,   // nothing built, nothing reported
        Exclude,  // nothing built; the enginery is left out of every subginery
        Deferred, // built by a post-pass (lighting areas, ventilation units)
        None,     // no gateway-side couple: reported as an unknown kind
    };

    Action action = None;
    QString className;
};

CoupleRule providerCoupleRule(Bam::ProviderType::Enum type);
CoupleRule managerCoupleRule(Bam::ManagerType::Enum type);
CoupleRule serverCoupleRule(Bam::ServerType::Enum type);
// Shutters, curtains and blinds give the newer couples (name ending "_")
// when the demo exchanges Zenkot items.
CoupleRule engineryCoupleRule(Bam::EngineryType::Enum type, const EntityOptions &options);
CoupleRule subgineryCoupleRule(Bam::SubgineryType::Enum type);

} // namespace Quor::Ferlo::Logic::Entities
