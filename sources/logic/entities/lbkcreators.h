#pragma once

#include "logic/entities/entitycreators.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

class EngineryCouple;
class HistoryCouple;
class ManagerCouple;
class ProviderCouple;
class ServerCouple;
class SubgineryCouple;

// How the gateway-side factory makes the couple of each class it selects,
// as EntityCreators does for the client side: one creator per class name
// (the couple rules of kindrules.h name the classes), with the constructor
// arguments of that class. The equipment families register their couples;
// a class without a creator is not built and its kind is reported as
// unknown. A creator returns a new couple without parent, or null to build
// nothing.
struct CoupleCreators : CreatorShapes
{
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
    // A couple that records commanded values in the demo journal (the
    // lighting couples): the usual arguments and the model's history couple.
    using JournalingEnginery =
        std::function<EngineryCouple *(const Bam::Enginery *, ProviderList &, Synchronizer::IKiroManager *,
                                       const QSharedPointer<HistoryCouple> &)>;
    // VentilationUnitCouple: the record, its parts, an empty provider list.
    using VentilationUnit = std::function<EngineryCouple *(const Bam::Enginery *, EngineryList &, ProviderList &,
                                                           Synchronizer::IKiroManager *)>;

    QHash<QString, Provider> providers;
    QHash<QString, Manager> managers;
    QHash<QString, Server> servers;
    QHash<QString, Enginery> engineries;
    // For a class without a creator in engineries.
    QHash<QString, JournalingEnginery> journalingEngineries;
    QHash<QString, Subginery> subgineries;
    LightingArea lightingArea;
    VentilationUnit ventilationUnit;

    // Whether a creator exists for the couple class of that name.
    bool has(const QString &className) const;

    // File T under its own class name (the name the couple rules give).
    template<typename T>
    void addJournalingEnginery()
    {
        journalingEngineries.insert(classKey<T>(), journalingEnginery<T>());
    }
    template<typename T>
    void addSubginery()
    {
        subgineries.insert(classKey<T>(), subginery<T>());
    }

    // A copy of the process-wide table (the built-in families' couples and
    // whatever start-up added).
    static CoupleCreators global();
    // Changes the process-wide table; for start-up (and tests), before a load.
    static void editGlobal(const std::function<void(CoupleCreators &)> &edit);

    // A couple that writes the demo journal: its history couple last.
    template<typename T>
    static JournalingEnginery journalingEnginery()
    {
        return [](const Bam::Enginery *record, ProviderList &providers, Synchronizer::IKiroManager *manager,
                  const QSharedPointer<HistoryCouple> &history) { return new T(record, providers, manager, history); };
    }
};

// Fills the process-wide table with the couples of the equipment families:
// one call per family (its <family>registry.cpp). Runs once, on the first
// use of the table.
void registerBuiltinCouples(CoupleCreators &creators);

} // namespace Quor::Ferlo::Logic::Entities
