/*
 * Answers which classes have a creator and gives access to the process-wide creator table.
 * CreatorTable fills that table through registerBuiltinCreators() on first use, whether by
 * global() or by editGlobal(), so an edit always lands on top of the built-in entries. A copy
 * taken earlier does not see later edits.
 */
#include "logic/entities/entitycreators.h"

#include "logic/entities/climate/climateregistry.h"
#include "logic/entities/coworking/coworkingregistry.h"
#include "logic/entities/ews/ewsregistry.h"
#include "logic/entities/generics/genericsregistry.h"
#include "logic/entities/alarm/alarmregistry.h"
#include "logic/entities/hardware/hardwareregistry.h"
#include "logic/entities/lighting/lightingregistry.h"
#include "logic/entities/shading/shadingregistry.h"
#include "logic/entities/media/mediaregistry.h"
#include "logic/entities/utility/utilityregistry.h"

namespace Quor::Ferlo::Logic::Entities {

bool EntityCreators::has(const QString &className) const
{
    // These four classes take constructor arguments of their own, so each has a single field
    // instead of a hash entry; an empty std::function counts as no creator.
    if (className == QLatin1String("DoorPhoneObject"))
        return bool(doorPhone);
    if (className == QLatin1String("LightingAreaObject"))
        return bool(lightingArea);
    if (className == QLatin1String("VentilationUnitObject"))
        return bool(ventilationUnit);
    if (className == QLatin1String("AirObject"))
        return bool(air);
    // Only the key is tested: an entry that holds an empty function still counts as present.
    return providers.contains(className) || managers.contains(className) || servers.contains(className)
           || engineries.contains(className) || subgineries.contains(className);
}

EntityCreators EntityCreators::global()
{
    return CreatorTable<EntityCreators, registerBuiltinCreators>::copy();
}

void EntityCreators::editGlobal(const std::function<void(EntityCreators &)> &edit)
{
    // The callback runs with the table's mutex held, and that mutex is not recursive: calling
    // global() or editGlobal() from inside it would deadlock.
    CreatorTable<EntityCreators, registerBuiltinCreators>::edit(edit);
}

void registerBuiltinCreators(EntityCreators &creators)
{
    // One call per equipment family (lighting/, climate/, hardware/...).
    registerLightingObjects(creators);
    registerHardwareObjects(creators);
    registerMediaObjects(creators);
    registerUtilityObjects(creators);
    registerClimateObjects(creators);
    registerGenericsObjects(creators);
    registerAlarmObjects(creators);
    registerShadingObjects(creators);
    registerEwsObjects(creators);
    registerCoworkingObjects(creators);
}

} // namespace Quor::Ferlo::Logic::Entities
