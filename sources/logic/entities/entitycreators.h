#pragma once

#include "app/classkey.h"

#include <QHash>
#include <QMutex>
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

namespace Quor::Ferlo::Zenkot {
class Scan;
}

namespace Quor::Ferlo::Logic::Entities {

class EngineryObject;
class EngineryShell;
class ManagerObject;
class ManagerShell;
class ProviderObject;
class ProviderShell;
class ServerObject;
class SubgineryObject;

using ProviderList = QVector<QSharedPointer<ProviderShell>>;
using ManagerList = QVector<QSharedPointer<ManagerShell>>;
using EngineryList = QVector<QSharedPointer<EngineryShell>>;

// The process-wide creator table of a factory: filled once by fill on
// first use, then copied for every load and edited at start-up, under a
// lock.
template<typename T, void (*fill)(T &)>
class CreatorTable
{
public:
    static T copy()
    {
        QMutexLocker lock(&mutex());
        return table();
    }
    static void edit(const std::function<void(T &)> &edit)
    {
        QMutexLocker lock(&mutex());
        edit(table());
    }

private:
    static QMutex &mutex()
    {
        static QMutex instance;
        return instance;
    }
    static T &table()
    {
        static T instance = [] {
            T built;
            fill(built);
            return built;
        }();
        return instance;
    }
};

// Creators for the usual constructor shapes, shared by the client-side and
// the gateway-side tables; each returns a callable that the table's
// std::function of that kind stores.
struct CreatorShapes
{
    template<typename T>
    static auto enginery()
    {
        return [](const Bam::Enginery *record, ProviderList &providers, Synchronizer::IKiroManager *manager) {
            return new T(record, providers, manager);
        };
    }
    template<typename T>
    static auto subginery()
    {
        return [](const Bam::Subginery *record, EngineryList &engineries, Synchronizer::IKiroManager *manager) {
            return new T(record, engineries, manager);
        };
    }
    template<typename T>
    static auto provider()
    {
        return [](const Bam::Provider *record, Synchronizer::IKiroManager *manager) { return new T(record, manager); };
    }
    template<typename T>
    static auto manager()
    {
        return [](const Bam::Manager *record, ProviderList &providers, Synchronizer::IKiroManager *session) {
            return new T(record, providers, session);
        };
    }
    template<typename T>
    static auto server()
    {
        return [](const Bam::Server *record, ManagerList &managers, Synchronizer::IKiroManager *session) {
            return new T(record, managers, session);
        };
    }
};

// How the client-side factory makes the object of each class it selects:
// one creator per class name (the factory's kind tables name the classes),
// with the constructor arguments of that class. The equipment families
// register their classes; a class without a creator is not built and its
// kind is reported as unknown. A creator returns a new object without
// parent, or null to build nothing.
struct EntityCreators : CreatorShapes
{
    using Provider = std::function<ProviderObject *(const Bam::Provider *, Synchronizer::IKiroManager *)>;
    using Manager = std::function<ManagerObject *(const Bam::Manager *, ProviderList &, Synchronizer::IKiroManager *)>;
    using Server = std::function<ServerObject *(const Bam::Server *, ManagerList &, Synchronizer::IKiroManager *)>;
    using Enginery =
        std::function<EngineryObject *(const Bam::Enginery *, ProviderList &, Synchronizer::IKiroManager *)>;
    using Subginery =
        std::function<SubgineryObject *(const Bam::Subginery *, EngineryList &, Synchronizer::IKiroManager *)>;
    // DoorPhoneObject: the record, its video source (may be null), an empty provider list.
    using DoorPhone = std::function<EngineryObject *(const Bam::Enginery *, const QSharedPointer<EngineryShell> &,
                                                     ProviderList &, Synchronizer::IKiroManager *)>;
    // LightingAreaObject: the record, its providers, the ids of every
    // lighting area and which engineries use each provider.
    using LightingArea =
        std::function<EngineryObject *(const Bam::Enginery *, ProviderList &, Synchronizer::IKiroManager *,
                                       const QSet<int> &, const QMap<int, QSet<int>> &)>;
    // VentilationUnitObject: the record, its parts, an empty provider list.
    using VentilationUnit = std::function<EngineryObject *(const Bam::Enginery *, EngineryList &, ProviderList &,
                                                           Synchronizer::IKiroManager *)>;
    // AirObject: the record, its engineries and the ventilation units among
    // or owning them (each once, in first-seen order).
    using Air = std::function<SubgineryObject *(const Bam::Subginery *, EngineryList &, const EngineryList &,
                                                Synchronizer::IKiroManager *)>;
    // The status-bar control of an enginery (a QObject the location adopts),
    // or null when the enginery is not of the creator's kind.
    using StatusControl = std::function<QObject *(EngineryShell *)>;
    using NeskMediator = std::function<QSharedPointer<QObject>(const QSharedPointer<ServerObject> &, bool)>;
    using DaliMediator =
        std::function<QSharedPointer<QObject>(const QSharedPointer<ManagerObject> &, bool, Zenkot::Scan *)>;

    QHash<QString, Provider> providers;
    QHash<QString, Manager> managers;
    QHash<QString, Server> servers;
    QHash<QString, Enginery> engineries;
    QHash<QString, Subginery> subgineries;
    DoorPhone doorPhone;
    LightingArea lightingArea;
    VentilationUnit ventilationUnit;
    Air air;
    // Tried in order; the first control made wins.
    QVector<StatusControl> statusControls;
    NeskMediator neskMediator;
    DaliMediator daliMediator;

    // Whether a creator exists for the class of that name.
    bool has(const QString &className) const;

    // File T under its own class name (the name the kind rules give).
    template<typename T>
    void addEnginery()
    {
        engineries.insert(classKey<T>(), enginery<T>());
    }
    template<typename T>
    void addSubginery()
    {
        subgineries.insert(classKey<T>(), subginery<T>());
    }

    // A copy of the process-wide table (the built-in families' classes and
    // whatever start-up added).
    static EntityCreators global();
    // Changes the process-wide table; for start-up, before any load.
    static void editGlobal(const std::function<void(EntityCreators &)> &edit);
};

// Fills the process-wide table with the classes of the equipment families:
// one call per family (its <family>registry.cpp). Runs once, on the first
// use of the table.
void registerBuiltinCreators(EntityCreators &creators);

} // namespace Quor::Ferlo::Logic::Entities
