/*
 * Computes the marker fill of the concrete lamp controls and registers the lighting controls by
 * name for the mnemo. Each fillColor() reads the lamp's present state, takes a base colour from
 * the skin's palette or from the lamp itself, and where brightness matters expresses it as alpha
 * through withAlpha(). A control without a matching object gets a palette colour, so the caller
 * has a colour to paint either way.
 */
#include "engine/controls/lightcontrols.h"

#include "engine/controls/lightingareacontrol.h"
#include "engine/controls/lightingcolors.h"
#include "engine/mnemo/mnemocontrolfactory.h"
#include "engine/quorview.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/lighting/dimminglightobject.h"
#include "logic/entities/lighting/dynamiclightobject.h"
#include "logic/entities/lighting/emergencyunitobject.h"
#include "logic/entities/lighting/rgblightobject.h"
#include "logic/entities/lighting/rgbwlightobject.h"
#include "logic/entities/lighting/sensorobjects.h"
#include "logic/entities/lighting/switchinglightobject.h"
#include "logic/entities/lighting/tunablewhitelightobject.h"
#include "logic/skin.h"

#include <algorithm>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// The lighting block of the current skin; defaults without one (tests,
// start-up before the skin loads).
const Logic::LightingSubgineryColors &palette()
{
    // Static because a reference is returned: a local default would be gone by the time the caller
    // reads it. The skin itself is looked up on each call, so a new skin counts from the next fill
    // on.
    static const Logic::LightingSubgineryColors defaults;
    const Logic::Skin *skin = currentSkin();
    return skin ? skin->lighting : defaults;
}

QColor withAlpha(QColor colour, double alpha)
{
    // Scales the alpha the colour already has instead of replacing it: a fill of alpha 0.8 dimmed
    // by 0.5 ends at 0.4. The clamp keeps the factor within 0 to 1, so a colour can't become more
    // opaque than it was.
    colour.setAlphaF(colour.alphaF() * std::clamp(alpha, 0.0, 1.0));
    return colour;
}

} // namespace

QColor SwitchingLightControl::fillColor() const
{
    const auto *lamp = object();
    // object() is null when the equipment is absent or of another class; that case is drawn like a
    // lamp that is off.
    return lamp && lamp->isOn() ? palette().switchingLightFill : palette().switchingLightInvisible;
}

QColor DimmingLightControl::fillColor() const
{
    const auto *lamp = object();
    if (!lamp)
        return palette().dimmingLightInvisible;
    return withAlpha(palette().dimmingLightFill, LightingColors::dimmingAlpha(lamp->isOn(), lamp->effectiveLevel()));
}

QColor TunableWhiteLightControl::fillColor() const
{
    const auto *lamp = object();
    if (!lamp)
        return palette().twLightInvisible;
    // The demo project affects only the alpha below; the colour is worked out without it, from the
    // lamp's own temperature and its coolest and warmest limits.
    const bool demo = Logic::Entities::EntityOptions::current().projectSrc == Logic::Entities::EntityOptions::Demo;
    const QColor colour =
        LightingColors::tunableWhiteColor(lamp->currentTemperature(), lamp->coolestColor(), lamp->warmestColor());
    return withAlpha(colour, LightingColors::tunableWhiteAlpha(lamp->isOn(), lamp->effectiveLevel(), demo));
}

QColor RgbLightControl::fillColor() const
{
    const auto *lamp = object();
    if (!lamp)
        return palette().rgbLightInvisible;
    const QColor colour = lamp->currentColor();
    // QColor(colour.rgb()) drops the alpha and starts opaque, so the lamp's alpha is applied once.
    // Passing colour itself would multiply it twice: 0.5 would come out as 0.25. A lamp that is
    // off becomes fully transparent but keeps its RGB part.
    return withAlpha(QColor(colour.rgb()), lamp->isOn() ? colour.alphaF() : 0.0);
}

QColor RgbwLightControl::fillColor() const
{
    const auto *lamp = object();
    if (!lamp)
        return palette().rgbLightInvisible;
    const QColor colour = lamp->currentColor();
    // The white channel has no place in an RGB colour, so it is shown by lightening. lighter()
    // takes a percentage: 100 leaves the colour as it is, 150 makes it half as bright again. As
    // with the RGB lamp, the alpha is dropped here and applied once below.
    const QColor lit = QColor(colour.rgb()).lighter(LightingColors::rgbwLightenFactor(lamp->currentWhite()));
    return withAlpha(lit, lamp->isOn() ? colour.alphaF() : 0.0);
}

QColor DynamicLightControl::fillColor() const
{
    const auto *lamp = object();
    return lamp && lamp->isOn() ? palette().dynamicLightFill : palette().dynamicLightInvisible;
}

QColor EmergencyUnitControl::fillColor() const
{
    auto *lamp = object();
    if (!lamp)
        return palette().emergencyUnitChargeLevelUndefined;
    // There is no default branch: Undefined, like a value that is not listed, reaches the return
    // after the switch, which is also the look of a control without an object.
    switch (LightingColors::emergencyChargeBand(lamp->chargeLevel()->stored().value)) {
    case LightingColors::ChargeBand::Low:
        return palette().emergencyUnitChargeLevelLow;
    case LightingColors::ChargeBand::Normal:
        return palette().emergencyUnitChargeLevelNormal;
    case LightingColors::ChargeBand::High:
        return palette().emergencyUnitChargeLevelHi;
    case LightingColors::ChargeBand::Undefined:
        break;
    }
    return palette().emergencyUnitChargeLevelUndefined;
}

void registerLightingControls(MnemoControlCreators &creators)
{
    // The keys are plain strings that the compiler does not tie to the classes, so renaming a
    // class leaves its key as it was.
    creators.controls.insert(QStringLiteral("SwitchingLightControl"), MnemoControlCreators::control<SwitchingLightControl>());
    creators.controls.insert(QStringLiteral("DimmingLightControl"), MnemoControlCreators::control<DimmingLightControl>());
    creators.controls.insert(QStringLiteral("TunableWhiteLightControl"),
                             MnemoControlCreators::control<TunableWhiteLightControl>());
    creators.controls.insert(QStringLiteral("RgbLightControl"), MnemoControlCreators::control<RgbLightControl>());
    creators.controls.insert(QStringLiteral("RgbwLightControl"), MnemoControlCreators::control<RgbwLightControl>());
    creators.controls.insert(QStringLiteral("DynamicLightControl"), MnemoControlCreators::control<DynamicLightControl>());
    creators.controls.insert(QStringLiteral("LightSensorControl"), MnemoControlCreators::control<LightSensorControl>());
    creators.controls.insert(QStringLiteral("PresenceSensorControl"), MnemoControlCreators::control<PresenceSensorControl>());
    creators.controls.insert(QStringLiteral("EmergencyUnitControl"), MnemoControlCreators::control<EmergencyUnitControl>());
    // The area control is declared in its own header but is registered here with the lamps and
    // sensors.
    creators.controls.insert(QStringLiteral("LightingAreaControl"), MnemoControlCreators::control<LightingAreaControl>());
}

} // namespace Quor::Ferlo::Engine::Controls
