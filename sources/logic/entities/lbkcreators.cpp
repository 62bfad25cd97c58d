/*
 * Looks up the creators of gateway-side couples by class name and keeps the process-wide table
 * they are copied from. The table is filled by registerBuiltinCouples, one call per equipment
 * family; global hands out a copy, so a later editGlobal does not reach a factory that already
 * holds its own.
 */
#include "logic/entities/lbkcreators.h"

#include "logic/entities/climate/climateregistry.h"
#include "logic/entities/generics/genericsregistry.h"
#include "logic/entities/alarm/alarmregistry.h"
#include "logic/entities/hardware/hardwareregistry.h"
#include "logic/entities/lighting/lightingregistry.h"
#include "logic/entities/shading/shadingregistry.h"
#include "logic/entities/media/mediaregistry.h"

namespace Quor::Ferlo::Logic::Entities {

bool CoupleCreators::has(const QString &className) const
{
    // The classes of the factory's post-passes have creators of their own.
    if (className == QLatin1String("LightingAreaCouple"))
        return bool(lightingArea);
    // Post-pass creators are single functions, not hash entries, so the name is matched here and
    // an unset function counts as no creator.
    if (className == QLatin1String("VentilationUnitCouple"))
        return bool(ventilationUnit);
    // Both enginery tables count, because buildEnginery accepts a creator from either one.
    return providers.contains(className) || managers.contains(className) || servers.contains(className)
           || engineries.contains(className) || journalingEngineries.contains(className)
           || subgineries.contains(className);
}

CoupleCreators CoupleCreators::global()
{
    return CreatorTable<CoupleCreators, registerBuiltinCouples>::copy();
}

void CoupleCreators::editGlobal(const std::function<void(CoupleCreators &)> &edit)
{
    CreatorTable<CoupleCreators, registerBuiltinCouples>::edit(edit);
}

void registerBuiltinCouples(CoupleCreators &creators)
{
    // One call per equipment family (lighting/, climate/, hardware/...).
    registerLightingCouples(creators);
    registerHardwareCouples(creators);
    registerMediaCouples(creators);
    registerClimateCouples(creators);
    registerGenericsCouples(creators);
    registerAlarmCouples(creators);
    registerShadingCouples(creators);
}

} // namespace Quor::Ferlo::Logic::Entities
