/*
 * Classifies class identifiers by cutting the decimal number into two-digit fields and by
 * comparing it with fixed sets of ClassId constants. Several function tests combine the two: the
 * fields give the shape, and hasClassKey confirms that the enumeration declares the value.
 * classChain uses the same fields to rebuild the classes above an id and checks the rebuilt ones
 * against the enumeration as well. Nothing is kept between calls, so their order does not matter.
 */
#include "zenkot/classidtests.h"

#include <QMetaEnum>

#include <algorithm>
#include <initializer_list>

namespace Quor::Ferlo::Zenkot {

namespace {

using C = ClassId;

bool oneOf(qint32 id, std::initializer_list<qint32> values)
{
    return std::find(values.begin(), values.end(), id) != values.end();
}

// For 1020304 these four give 1, 2, 3 and 4. Digits above the root's two are dropped, so 101020304
// has root 1 as well.
int root(qint32 id) { return (id % 100000000) / 1000000; }
int group(qint32 id) { return (id % 1000000) / 10000; }
int kind(qint32 id) { return (id % 10000) / 100; }
int function(qint32 id) { return id % 100; }
// The class a function belongs to: the same value with F cleared.
qint32 ownerOf(qint32 id) { return id - id % 100; }

} // namespace

bool hasClassKey(qint32 id)
{
    // valueToKey answers null for a number the enumeration does not declare, so an id with a
    // plausible shape can still fail here.
    return QMetaEnum::fromType<ClassId::Enum>().valueToKey(id) != nullptr;
}

bool isSubginery(qint32 id)
{
    return oneOf(id, {C::Lighting, C::Access, C::Multiroom, C::Water, C::Climate, C::Handling, C::Alarm,
                      C::Mechanics, C::Air, C::Coworking, C::Shading, C::Generics, C::Heating, C::Cooling,
                      C::Electricity, C::Gas});
}

bool isKiroEngineryKind(qint32 id)
{
    return oneOf(id, {C::SwitchingLight, C::DimmingLight, C::RgbLight, C::DynamicLight, C::LightSensor,
                      C::PresenceSensor, C::LightingArea, C::TunableWhiteLight, C::RgbwLight, C::EmergencyUnit,
                      C::TemperatureSensor, C::Thermoregulator, C::HeatedFloor, C::Fan, C::Scenario,
                      C::IntruderSensor, C::FireSensor, C::LeakageSensor, C::Shutter, C::Curtain, C::Blind,
                      C::Dashboard, C::Portal, C::Button, C::Selector, C::Indicator, C::Regulator, C::Editor});
}

bool isEngineryFunction(qint32 id)
{
    // The upper bound is needed beside the root test: 101020304 has root 1 too and is stopped only
    // by the bound or the key lookup. Panel_Location has to be excluded by name.
    return id >= 0 && root(id) == 1 && id < 2000000 && kind(id) != 0 && function(id) != 0
        && id != C::Panel_Location && hasClassKey(id);
}

bool isSubgineryFunction(qint32 id)
{
    // The owner must itself be a listed subginery: 1020004 is judged by 1020000.
    return id >= 0 && id < 2000000 && kind(id) == 0 && function(id) != 0 && isSubginery(ownerOf(id))
        && hasClassKey(id);
}

bool hasAddressTag(qint32 id)
{
    return oneOf(id, {C::Dashboard_Surfaces, C::Portal_Surfaces, C::Button_Surfaces, C::Selector_Surfaces,
                      C::Indicator_Surfaces, C::Regulator_Surfaces, C::Editor_Surfaces, C::Indicator_Metrics,
                      C::Indicator_Alarms, C::Indicator_Charts, C::Editor_Forms});
}

bool isAppServer(qint32 id)
{
    return id == C::AppServer;
}

bool isBusFamily(qint32 id)
{
    return oneOf(id, {C::Dali, C::Obrik, C::Knx});
}

bool isBusDeviceKind(qint32 family, qint32 kind)
{
    switch (family) {
    case C::Dali:
        return oneOf(kind, {C::DaliDimmer, C::DaliRelay, C::DaliTunableWhite, C::DaliLightSensor,
                            C::DaliPresenceSensor, C::DaliPushButton, C::DaliRgbwaf, C::DaliEmergency});
    case C::Obrik:
        return kind == C::ObrikDimmer;
    case C::Knx:
        return oneOf(kind, {C::KnxDimmer, C::KnxRelay, C::KnxMotor, C::KnxTemperatureSensor});
    default:
        return false;
    }
}

bool isBusFunction(qint32 family, qint32 function)
{
    return family == C::Dali && function == C::Dali_Bus;
}

bool isDeviceFunction(qint32 kind, qint32 function)
{
    // No family is passed in, so the kind is tried against all three.
    const bool deviceKind = isBusDeviceKind(C::Dali, kind) || isBusDeviceKind(C::Obrik, kind)
        || isBusDeviceKind(C::Knx, kind);
    // The remainder test rejects the kind's own id, which ownerOf would map to itself.
    return deviceKind && function > 0 && function % 100 != 0 && ownerOf(function) == kind && hasClassKey(function);
}

bool classChain(qint32 id, QVector<qint32> &chain, bool tolvexForm)
{
    const int k = kind(id);
    const int g = group(id);
    const int r = root(id);
    // The lower digits are not looked at under this root.
    if (r == 3) {
        chain.append(C::History);
        return true;
    }
    if (r == 1) {
        chain.append(C::Equipment);
        // F is dropped: 1020304 gives 1020300, and 1020004 gives 1020000.
        const qint32 cls = 1000000 + g * 10000 + k * 100;
        if (!hasClassKey(cls))
            return false;
        chain.append(cls);
        // first() is the first element of the caller's vector, so chain must be empty on entry for
        // this to replace the Equipment appended above.
        if (tolvexForm && isSubginery(cls))
            chain.first() = C::Location;
        return true;
    }
    if (r == 31 || r == 32) {
        chain.append(C::Hardware);
        if (!tolvexForm)
            chain.append(C::AppServer);
        const qint32 family = r * 1000000 + g * 10000;
        if (!hasClassKey(family))
            return false;
        chain.append(family);
        // 31020004 ends here with 31020000, its F ignored, while 31020304 goes on to add 31020300.
        if (k == 0)
            return true;
        const qint32 device = family + k * 100;
        if (!hasClassKey(device))
            return false;
        chain.append(device);
        return true;
    }
    return false;
}

} // namespace Quor::Ferlo::Zenkot
