/*
 * Maps provider types to the class ids of DALI control gear and DALI-2 input instances through two
 * constant tables, each searched from the front. The gear lookup hands out a pointer to a table
 * row, and the part lookup builds on it for tunable white, adding the row's unit number to the
 * row's class id. A failed lookup yields null or class id 0.
 */
#include "logic/entities/hardware/dalikinds.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using P = Bam::ProviderType;
using C = Zenkot::ClassId;

constexpr DaliGearKind gearKinds[] = {
    {P::DaliDimmer, C::DaliDimmer, DaliGearKind::NoPart, 0},
    {P::DaliRelay, C::DaliRelay, DaliGearKind::NoPart, 0},
    {P::DaliTunableWhite, C::DaliTunableWhite, DaliGearKind::TunableWhite, DaliGearUnit::TemperatureDali},
    {P::DaliRgbwaf, C::DaliRgbwaf, DaliGearKind::Rgbwaf, 0},
    {P::DaliEmergency, C::DaliEmergency, DaliGearKind::Emergency, 0},
    {P::OstrelDaliDimmer, C::OstrelDaliDimmer, DaliGearKind::NoPart, 0},
    {P::OstrelDaliRelay, C::OstrelDaliRelay, DaliGearKind::NoPart, 0},
    {P::OstrelDaliTunableWhite, C::OstrelDaliTunableWhite, DaliGearKind::TunableWhite,
     DaliGearUnit::TemperatureOstrel},
};

constexpr Dali2Kind dali2Kinds[] = {
    {P::DaliLightSensor, C::DaliLightSensor, Dali2Kind::LightSensor},
    {P::OstrelDaliLightSensor, C::OstrelDaliLightSensor, Dali2Kind::LightSensor},
    {P::DaliPresenceSensor, C::DaliPresenceSensor, Dali2Kind::PresenceSensor},
    {P::OstrelDaliPresenceSensor, C::OstrelDaliPresenceSensor, Dali2Kind::PresenceSensor},
    {P::DaliPushButton, C::DaliPushButton, Dali2Kind::PushButton},
};

} // namespace

const DaliGearKind *daliGearKind(Bam::ProviderType::Enum type)
{
    for (const DaliGearKind &kind : gearKinds) {
        // The row has static storage, so the pointer stays valid for the whole run and must not be
        // deleted.
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

int daliPartClassId(DaliGearKind::Part part, Bam::ProviderType::Enum type)
{
    switch (part) {
    case DaliGearKind::TunableWhite: {
        const DaliGearKind *kind = daliGearKind(type);
        // DaliTunableWhite gives its class id + 91 and OstrelDaliTunableWhite its own + 96; a
        // dimmer's row has NoPart, so it gives 0.
        return kind && kind->part == part ? kind->classId + kind->temperatureUnit : 0;
    }
    case DaliGearKind::Rgbwaf:
        return C::DaliRgbwaf;
    case DaliGearKind::Emergency:
        return C::DaliEmergency;
    case DaliGearKind::NoPart:
        break;
    }
    return 0;
}

int dali2ClassId(Dali2Kind::Instance instance, Bam::ProviderType::Enum type)
{
    if (instance == Dali2Kind::PushButton)
        return C::DaliPushButton;
    for (const Dali2Kind &kind : dali2Kinds) {
        // Both must match: DaliLightSensor asked for as PresenceSensor gives 0.
        if (kind.type == type && kind.instance == instance)
            return kind.classId;
    }
    return 0;
}

} // namespace Quor::Ferlo::Logic::Entities
