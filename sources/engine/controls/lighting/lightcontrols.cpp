/*
 * Turns the state of lighting equipment into marker colours, edge styles and the QML bars opened
 * for it. For a lamp, style() picks the palette entries and provider types, fillColor() derives
 * the fill from the object's on state, level or colour, and a paintLamp() override writes the
 * surface where a lamp has painting rules of its own. barName() and barOptions() say which bar
 * belongs to the lamp and what it receives. The object comes from a fresh dynamic_cast at each
 * object() call and can be null, so code that reads through it checks first and falls back to a
 * neutral value. The sensors supply only a style.
 */
#include "engine/controls/lighting/lightcontrols.h"

#include "engine/controls/lighting/lightingcolors.h"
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
#include "app/rgbtypes.h"

#include <algorithm>

namespace Quor::Ferlo::Engine::Controls {

namespace {

using Logic::Entities::EntityOptions;
using P = Bam::ProviderType::Enum;

// Works on its own copy, so the palette colour passed in keeps its alpha. The clamp keeps the
// result within what QColor accepts: a computed 1.2 becomes 1.0 and -0.1 becomes 0.0.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(std::clamp(alpha, 0.0, 1.0));
    return colour;
}

// Common prefix of the bar names below. It ends in a slash, so the barName() methods append a
// relative path directly.
const QString barRoot = QStringLiteral("Classic/Subginery/Lighting/ModalBars/");

// The variants carry the static pointer types of the arguments, so a caller that wants QML to get
// a base pointer must cast before the call. A null object still gives an "object" entry, holding a
// null pointer.
template<typename Control, typename Object>
QVariantMap controlAndObject(Control *control, Object *object)
{
    return {{QStringLiteral("control"), QVariant::fromValue(control)},
            {QStringLiteral("object"), QVariant::fromValue(object)}};
}

} // namespace

// Without an object the level reads as 0, which a caller cannot tell from a lamp dimmed to 0.
template<typename T>
uint LevelLightControlTemplate<T>::currentLevel() const
{
    const T *lamp = this->object();
    return lamp ? lamp->currentLevel() : 0;
}

// The request is dropped silently when the object is missing; the range of level is left to the
// object's own setLevel.
template<typename T>
void LevelLightControlTemplate<T>::setLevel(uint level, bool singleAction)
{
    if (T *lamp = this->object())
        lamp->setLevel(level, singleAction);
}

template<typename T>
QVariantMap LevelLightControlTemplate<T>::barOptions()
{
    // Handed to QML as the concrete control, whatever its class.
    return controlAndObject(static_cast<QObject *>(this), this->object());
}

// The member bodies live in this source file, so other translation units can link only against the
// instantiations listed here. A new lamp class built on the template needs its own line.
template class LevelLightControlTemplate<Logic::Entities::DimmingLightObject>;
template class LevelLightControlTemplate<Logic::Entities::TunableWhiteLightObject>;
template class LevelLightControlTemplate<Logic::Entities::RgbLightObject>;
template class LevelLightControlTemplate<Logic::Entities::RgbwLightObject>;

// Switching

BaseLightControl::LampStyle SwitchingLightControl::style() const
{
    // The values are matched to LampStyle by position: invisible, edge, pressed edge, the two
    // thicknesses, provider types, flag. Swapping two of the same type would still compile and
    // merely paint wrongly.
    const auto &p = lightingPalette();
    return {p.switchingLightInvisible, p.switchingLightBorder, p.switchingLightBorderPressed,
            p.switchingLightBorderThickness, p.switchingLightBorderThicknessPressed,
            {P::DaliRelay, P::VantoroRelay, P::OstrelDaliRelay}, true};
}

void SwitchingLightControl::paintLamp(MnemoSurface &marker, const LampStyle &style)
{
    // Returning before the base call leaves the marker exactly as it was, so a lamp whose on state
    // is still unknown is not shown as switched off.
    auto *lamp = object();
    if (!lamp || !lamp->on()->stored().isValid())
        return;
    BaseLightControl::paintLamp(marker, style);
}

QColor SwitchingLightControl::fillColor() const
{
    // Off and missing both give the invisible fill, so an unlit lamp is recognised by its edge
    // alone.
    const auto *lamp = object();
    return lamp && lamp->isOn() ? lightingPalette().switchingLightFill : lightingPalette().switchingLightInvisible;
}

QString SwitchingLightControl::barName() const
{
    return barRoot + QStringLiteral("SwitchingLightModalBar");
}

QVariantMap SwitchingLightControl::barOptions()
{
    return controlAndObject(this, object());
}

// Dimming

BaseLightControl::LampStyle DimmingLightControl::style() const
{
    const auto &p = lightingPalette();
    return {p.dimmingLightInvisible, p.dimmingLightBorder, p.dimmingLightBorderPressed,
            p.dimmingLightBorderThickness, p.dimmingLightBorderThicknessPressed,
            {P::DaliDimmer, P::VantoroDimmer, P::OstrelDaliDimmer}, true};
}

QColor DimmingLightControl::fillColor() const
{
    // The hue is fixed by the palette; only the alpha follows the lamp, from its on state and
    // effective level together. A missing lamp gets the invisible entry instead of an alpha of 0.
    const auto *lamp = object();
    if (!lamp)
        return lightingPalette().dimmingLightInvisible;
    return withAlpha(lightingPalette().dimmingLightFill, LightingColors::dimmingAlpha(lamp->isOn(), lamp->effectiveLevel()));
}

QVariant DimmingLightControl::sliderDimmer() const
{
    // The pointer is upcast first, so the variant is typed as EngineryShell rather than as the
    // dimming class, unlike the tunable-white variant further down.
    return QVariant::fromValue(static_cast<Logic::Entities::EngineryShell *>(object()));
}

QString DimmingLightControl::barName() const
{
    return barRoot + QStringLiteral("Dimmers/DimmerModalBar");
}

// Tunable white

QColor TunableWhiteLightControl::rgbColor(uint kelvin) const
{
    // The lamp's own coolest and warmest limits anchor the scale, so the same kelvin value can
    // give different colours on two lamps. White stands in when there is no lamp to take limits
    // from.
    const auto *lamp = object();
    return lamp ? LightingColors::tunableWhiteColor(kelvin, lamp->coolestColor(), lamp->warmestColor())
                : QColor(Qt::white);
}

void TunableWhiteLightControl::updateColors()
{
    // The base repaint comes first, then the signals go out without comparing old and new values.
    // QML cannot observe a change behind the invokable rgbColor(), so a signal is its cue to call
    // it again.
    BaseLightControl::updateColors();
    emit isOnChanged();
    emit levelChanged();
    emit colorChanged();
}

BaseLightControl::LampStyle TunableWhiteLightControl::style() const
{
    const auto &p = lightingPalette();
    return {p.twLightInvisible, p.twLightBorder, p.twLightBorderPressed, p.twLightBorderThickness,
            p.twLightBorderThicknessPressed, {P::DaliTunableWhite, P::OstrelDaliTunableWhite}, true};
}

void TunableWhiteLightControl::paintLamp(MnemoSurface &marker, const LampStyle &)
{
    // Both values are needed before anything is drawn, since the fill may depend on the
    // temperature as well as on the on state. Until then the marker keeps its previous look.
    auto *lamp = object();
    if (!lamp || !lamp->on()->stored().isValid() || !lamp->temperature()->stored().isValid())
        return;
    const auto &p = lightingPalette();
    // Outside the exclusive lighting view the edge takes the dimming lamp's colours, so a
    // tunable-white lamp looks like a plain dimmer there. The passed style is not consulted.
    const bool focus = lightingExclusive();
    marker.fill = fillColor();
    if (isPressed()) {
        marker.edge = focus ? p.twLightBorderPressed : p.dimmingLightBorderPressed;
        marker.lineWidth = float(p.dimmingLightBorderThicknessPressed);
    } else {
        marker.edge = focus ? p.twLightBorder : p.dimmingLightBorder;
        marker.lineWidth = float(p.dimmingLightBorderThickness);
    }
}

QColor TunableWhiteLightControl::fillColor() const
{
    const auto *lamp = object();
    if (!lamp)
        return lightingPalette().twLightInvisible;
    // The demo flag goes only into the alpha calculation; the base colour is chosen without it.
    // That base follows the temperature only in the exclusive lighting view.
    const bool demo = EntityOptions::current().projectSrc == EntityOptions::Demo;
    const QColor base = lightingExclusive() ? rgbColor(lamp->currentTemperature()) : lightingPalette().dimmingLightBorder;
    return withAlpha(base, LightingColors::tunableWhiteAlpha(lamp->isOn(), lamp->effectiveLevel(), demo));
}

QVariant TunableWhiteLightControl::sliderDimmer() const
{
    return QVariant::fromValue(object());
}

QString TunableWhiteLightControl::barName() const
{
    return barRoot + QStringLiteral("Dimmers/TWDimmerModalBar");
}

// RGB and RGBW

namespace {

// Shared by the RGB and RGBW styles through rgbStyle(), so a provider type added here affects both
// lamp classes.
const QVector<P> rgbConfigTypes{P::DaliRgbwaf};

BaseLightControl::LampStyle rgbStyle()
{
    const auto &p = lightingPalette();
    return {p.rgbLightInvisible, p.rgbLightBorder, p.rgbLightBorderPressed, p.rgbLightBorderThickness,
            p.rgbLightBorderThicknessPressed, rgbConfigTypes, true};
}

} // namespace

BaseLightControl::LampStyle RgbLightControl::style() const
{
    return rgbStyle();
}

QColor RgbLightControl::fillColor() const
{
    auto *lamp = object();
    if (!lamp)
        return lightingPalette().rgbLightInvisible;
    // Two sources are combined: the stored channels decide the alpha, while the visible hue is
    // currentColor() or, outside the exclusive view, the palette fill. The lamp's brightness
    // therefore still shows when its hue does not.
    const QRGBBase colour = lamp->color()->stored().value;
    const QColor base = lightingExclusive() ? lamp->currentColor() : lightingPalette().rgbLightFill;
    return withAlpha(base, LightingColors::rgbAlpha(lamp->isOn(), colour.r(), colour.g(), colour.b()));
}

QVariant RgbLightControl::sliderDimmer() const
{
    const auto *lamp = object();
    // An invalid QVariant means there is nothing to slide. It is returned both for a missing
    // object and for a lamp that is not simple.
    return lamp && lamp->isSimple() ? QVariant::fromValue(object()) : QVariant();
}

QString RgbLightControl::barName() const
{
    return barRoot + QStringLiteral("Dimmers/RgbDimmerModalBar");
}

BaseLightControl::LampStyle RgbwLightControl::style() const
{
    return rgbStyle();
}

QColor RgbwLightControl::fillColor() const
{
    auto *lamp = object();
    if (!lamp)
        return lightingPalette().rgbLightInvisible;
    // White counts as a fourth channel for the alpha, so a lamp burning on white alone, with r, g
    // and b at 0, still passes a non-zero channel on.
    const QRGBWhite colour = lamp->color()->stored().value;
    const QColor base = lightingExclusive() ? lamp->currentColor() : lightingPalette().rgbLightFill;
    const QColor alpha =
        withAlpha(base, LightingColors::rgbAlpha(lamp->isOn(), colour.r(), colour.g(), colour.b(), colour.w()));
    // The lightening comes last and works on brightness, leaving the alpha set above unchanged.
    // The factor is a percentage: 100 keeps the colour and 150 makes it half as bright again.
    return alpha.lighter(LightingColors::rgbwLightenFactor(lamp->currentWhite()));
}

QVariant RgbwLightControl::sliderDimmer() const
{
    const auto *lamp = object();
    return lamp && lamp->isSimple() ? QVariant::fromValue(object()) : QVariant();
}

QString RgbwLightControl::barName() const
{
    return barRoot + QStringLiteral("Dimmers/RgbwDimmerModalBar");
}

// Dynamic

BaseLightControl::LampStyle DynamicLightControl::style() const
{
    const auto &p = lightingPalette();
    // Plain DALI dimmers behind a dynamic lamp keep their look while configured.
    return {p.dynamicLightInvisible, p.dynamicLightBorder, p.dynamicLightBorderPressed,
            p.dynamicLightBorderThickness, p.dynamicLightBorderThicknessPressed,
            {P::VantoroDimmer, P::OstrelDaliDimmer}, false};
}

QColor DynamicLightControl::fillColor() const
{
    const auto *lamp = object();
    if (!lamp)
        return QColor();
    // The colour belongs to the selected scenario, not to the lamp. If the index matches no
    // scenario, or the scenario has no valid colour, the invalid colour is returned as it is and
    // gets no alpha.
    const auto *scene = lamp->findScenario(lamp->currentIndex());
    QColor colour = scene ? scene->color() : QColor();
    if (colour.isValid())
        colour.setAlphaF(lamp->isOn() ? double(0.99f) : 0.0);
    return colour;
}

void DynamicLightControl::hold(int part, const QPoint &pos)
{
    Q_UNUSED(part)
    Q_UNUSED(pos)
    if (configState() != 0) {
        openInspector(devId());
        return;
    }
    openPlainBar(barName(), barOptions());
}

QString DynamicLightControl::barName() const
{
    return barRoot + QStringLiteral("DimmerScenesModalBar");
}

QVariantMap DynamicLightControl::barOptions()
{
    // The object is stored as an EngineryShell pointer, which is why controlAndObject() is not
    // used here: it would keep the concrete type.
    return {{QStringLiteral("object"),
             QVariant::fromValue(static_cast<Logic::Entities::EngineryShell *>(object()))},
            {QStringLiteral("control"), QVariant::fromValue(this)}};
}

// Emergency

BaseLightControl::LampStyle EmergencyUnitControl::style() const
{
    const auto &p = lightingPalette();
    // The normal edge and thickness are repeated in the pressed positions, so the style itself has
    // no pressed look either.
    return {p.switchingLightInvisible, p.switchingLightBorder, p.switchingLightBorder,
            p.switchingLightBorderThickness, p.switchingLightBorderThickness, {P::DaliEmergency}, true};
}

void EmergencyUnitControl::paintLamp(MnemoSurface &marker, const LampStyle &)
{
    marker.fill = fillColor();
    marker.edge = lightingPalette().emergencyUnitBorder;
    marker.lineWidthFactor = 3.0f;
}

QColor EmergencyUnitControl::fillColor() const
{
    auto *lamp = object();
    if (!lamp)
        return lightingPalette().emergencyUnitChargeLevelUndefined;
    // Undefined leaves the switch and shares the final return, giving the same colour as a missing
    // unit. With no default label, a compiler can warn when a new band is left unhandled.
    switch (LightingColors::emergencyChargeBand(lamp->chargeLevel()->stored().value)) {
    case LightingColors::ChargeBand::Low:
        return lightingPalette().emergencyUnitChargeLevelLow;
    case LightingColors::ChargeBand::Normal:
        return lightingPalette().emergencyUnitChargeLevelNormal;
    case LightingColors::ChargeBand::High:
        return lightingPalette().emergencyUnitChargeLevelHi;
    case LightingColors::ChargeBand::Undefined:
        break;
    }
    return lightingPalette().emergencyUnitChargeLevelUndefined;
}

void EmergencyUnitControl::tap(int part)
{
    Q_UNUSED(part)
    openPlainBar(barName(), barOptions());
}

QString EmergencyUnitControl::barName() const
{
    return barRoot + QStringLiteral("EmergencyUnitBar");
}

QVariantMap EmergencyUnitControl::barOptions()
{
    // Only the object is passed; a bar that needs the control as well would need another entry
    // here.
    return {{QStringLiteral("object"), QVariant::fromValue(object())}};
}

// Sensors

BaseSensorControl::SensorStyle LightSensorControl::style() const
{
    const auto &p = lightingPalette();
    // The phase constant is the sensor kind's own, as are its palette entries; the presence sensor
    // below differs in just these values.
    return {p.lightSensorFill0, p.lightSensorFill1, p.lightSensorBorderThickness,
            p.lightSensorBorderThicknessPressed, LightingColors::LightSensorPhase};
}

BaseSensorControl::SensorStyle PresenceSensorControl::style() const
{
    const auto &p = lightingPalette();
    return {p.presenceSensorFill0, p.presenceSensorFill1, p.presenceSensorBorderThickness,
            p.presenceSensorBorderThicknessPressed, LightingColors::PresenceSensorPhase};
}

} // namespace Quor::Ferlo::Engine::Controls
