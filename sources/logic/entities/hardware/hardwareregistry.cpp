/*
 * Fills the creator tables through which provider, manager and server classes are built by name,
 * one set for the client side and one for the gateway side. Three small templates do the
 * inserting, taking the key from the class itself and the factory from the creators type they are
 * given. The client side also gets two factories for mediators, objects that listen to a server or
 * a DALI line for as long as they are held.
 */
#include "logic/entities/hardware/hardwareregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/hardware/combisensors.h"
#include "logic/entities/hardware/dali2couples.h"
#include "logic/entities/hardware/dali2objects.h"
#include "logic/entities/hardware/daligearcouple.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/dalimanagers.h"
#include "logic/entities/hardware/knx.h"
#include "logic/entities/hardware/mediators.h"
#include "logic/entities/hardware/obrik.h"
#include "logic/entities/hardware/servers.h"
#include "logic/entities/hardware/vantorogear.h"
#include "logic/entities/lbkcreators.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Keyed by the class's own name constant (these classes have no meta-object
// of their own).
template<typename T, typename Creators>
void addProvider(Creators &creators)
{
    // Creators depends on the template argument, so the same helper serves EntityCreators and
    // CoupleCreators, and each supplies its own factory. T must have a className constant, and
    // that name is the lookup key.
    creators.providers.insert(QLatin1String(T::className), Creators::template provider<T>());
}

template<typename T, typename Creators>
void addManager(Creators &creators)
{
    creators.managers.insert(QLatin1String(T::className), Creators::template manager<T>());
}

template<typename T, typename Creators>
void addServer(Creators &creators)
{
    creators.servers.insert(QLatin1String(T::className), Creators::template server<T>());
}

} // namespace

void registerHardwareObjects(EntityCreators &creators)
{
    addProvider<JointDaliDmRlObject>(creators);
    addProvider<JointDali2LSObject>(creators);
    addProvider<JointDali2PSObject>(creators);
    addProvider<JointDali2BtnObject>(creators);
    addProvider<VantoroDmRlObject>(creators);
    addProvider<VantoroCLObject>(creators);
    addProvider<VantoroCPObject>(creators);
    addProvider<OstrelDaliCLObject>(creators);
    addProvider<OstrelDaliCPObject>(creators);
    addManager<DaliObject>(creators);
    addManager<VantoroObject>(creators);
    addManager<OstrelDaliObject>(creators);
    addProvider<KnxDmRlObject>(creators);
    addProvider<KnxMotorObject>(creators);
    addProvider<KnxTmpSensorObject>(creators);
    addProvider<ObrikDmObject>(creators);
    addManager<KnxObject>(creators);
    addManager<ObrikObject>(creators);
    addServer<NeskObject>(creators);
    addServer<TolvexObject>(creators);
    // The mediator subscribes to the server when built and unsubscribes when destroyed, so whoever
    // holds the returned pointer decides how long that use lasts.
    creators.neskMediator = [](const QSharedPointer<ServerObject> &server, bool request) {
        return QSharedPointer<QObject>(new NeskMediator(server, request));
    };
    // The scan is passed on as a plain pointer and not owned: it must outlive the mediator. Null
    // makes the mediator create a scan of its own.
    creators.daliMediator = [](const QSharedPointer<ManagerObject> &manager, bool request, Zenkot::Scan *scan) {
        return QSharedPointer<QObject>(new DaliMediator(manager, request, scan));
    };
}

// KNX has no entries here because its line and devices exist on the client side only.
void registerHardwareCouples(CoupleCreators &creators)
{
    addProvider<JointDaliDmRlCouple>(creators);
    addProvider<JointDali2LSCouple>(creators);
    addProvider<JointDali2PSCouple>(creators);
    addProvider<JointDali2BtnCouple>(creators);
    addProvider<VantoroDmRlCouple>(creators);
    addProvider<VantoroCLCouple>(creators);
    addProvider<VantoroCPCouple>(creators);
    addProvider<OstrelDaliCLCouple>(creators);
    addProvider<OstrelDaliCPCouple>(creators);
    addManager<DaliCouple>(creators);
    addManager<VantoroCouple>(creators);
    addManager<OstrelDaliCouple>(creators);
    addProvider<ObrikDmCouple>(creators);
    addManager<ObrikCouple>(creators);
    addServer<NeskCouple>(creators);
    addServer<TolvexCouple>(creators);
}

} // namespace Quor::Ferlo::Logic::Entities
