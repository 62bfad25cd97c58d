#include "logic/entities/hardware/hardwareregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/hardware/combisensors.h"
#include "logic/entities/hardware/dali2couples.h"
#include "logic/entities/hardware/dali2objects.h"
#include "logic/entities/hardware/daligearcouple.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/dalimanagers.h"
#include "logic/entities/hardware/vantorogear.h"
#include "logic/entities/lbkcreators.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Keyed by the class's own name constant (these classes have no meta-object
// of their own).
template<typename T, typename Creators>
void addProvider(Creators &creators)
{
    creators.providers.insert(QLatin1String(T::className), Creators::template provider<T>());
}

template<typename T, typename Creators>
void addManager(Creators &creators)
{
    creators.managers.insert(QLatin1String(T::className), Creators::template manager<T>());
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
}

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
}

} // namespace Quor::Ferlo::Logic::Entities
