#include "logic/entities/hardware/hardwareregistry.h"

#include "logic/entities/entitycreators.h"
#include "logic/entities/hardware/dali2couples.h"
#include "logic/entities/hardware/dali2objects.h"
#include "logic/entities/hardware/daligearcouple.h"
#include "logic/entities/hardware/daligearobject.h"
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

} // namespace

void registerHardwareObjects(EntityCreators &creators)
{
    addProvider<JointDaliDmRlObject>(creators);
    addProvider<JointDali2LSObject>(creators);
    addProvider<JointDali2PSObject>(creators);
    addProvider<JointDali2BtnObject>(creators);
}

void registerHardwareCouples(CoupleCreators &creators)
{
    addProvider<JointDaliDmRlCouple>(creators);
    addProvider<JointDali2LSCouple>(creators);
    addProvider<JointDali2PSCouple>(creators);
    addProvider<JointDali2BtnCouple>(creators);
}

} // namespace Quor::Ferlo::Logic::Entities
