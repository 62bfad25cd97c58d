#include "logic/entities/lbkcreators.h"

#include "logic/entities/hardware/hardwareregistry.h"
#include "logic/entities/lighting/lightingregistry.h"
#include "logic/entities/shading/shadingregistry.h"

namespace Quor::Ferlo::Logic::Entities {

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
    // The equipment families (lighting/, climate/, hardware/...) register
    // their couples here as they land.
    registerLightingCouples(creators);
    registerHardwareCouples(creators);
    registerShadingCouples(creators);
}

} // namespace Quor::Ferlo::Logic::Entities
