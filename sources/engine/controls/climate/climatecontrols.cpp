#include "engine/controls/climate/climatecontrols.h"

#include "engine/controls/common/controlconventions.h"
#include "engine/controls/lighting/lightingcolors.h"
#include "engine/mnemo/mnemo.h"
#include "engine/quorview.h"
#include "logic/skin.h"
#include "system/conversions.h"

#include <algorithm>

namespace Quor::Ferlo::Engine::Controls {

void updateExclusiveOpacity(MnemoControl &control)
{
    float value = 0.0f;
    if (control.layerFade(MnemoControl::exclusiveSteps, false, &value))
        control.setOpacity(value);
}

void paintSwitchMarker(MnemoControl &control, bool on)
{
    MnemoSurface *marker = control.part('S');
    if (!marker)
        return;
    const Logic::LightingSubgineryColors &lighting = lightingPalette();
    if (control.valid()) {
        const Logic::Skin *skin = currentSkin();
        const QColor colour = skin ? skin->getColorBySubginery(int(control.group())) : QColor(Qt::white);
        marker->fill = on ? colour : QColor(Qt::transparent);
        marker->edge = colour;
        marker->lineWidthFactor = float(lighting.switchingLightBorderThickness);
        return;
    }
    QColor edge = lighting.lightInvalid;
    edge.setAlphaF(LightingColors::invalidEdgeAlpha(sceneClockMs.load()));
    marker->edge = edge;
    marker->fill = lighting.switchingLightInvisible;
    // The fade goes on while the equipment stays invalid.
    control.setChanged();
}

QColor temperatureColor(unsigned hundredthsKelvin)
{
    const double t = System::kelvinHundredthsToCelsius(hundredthsKelvin);
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    return QColor::fromRgbF(unit((t - 20.0) / 5.0), unit(t / 15.0), unit((20.0 - t) / 5.0), 1.0);
}

template<typename T>
void ClimateSwitchTemplate<T>::setupParts()
{
    this->showPart('S');
    this->overlayPart('S');
    this->overlayPart('C');
}

template<typename T>
void ClimateSwitchTemplate<T>::tap(int part)
{
    Q_UNUSED(part)
    T *object = this->equipment();
    if (!object || !mayOperate(*this))
        return;
    object->on()->setValue(QVariant(!object->on()->stored().value));
}

template<typename T>
void ClimateSwitchTemplate<T>::updateColors()
{
    MnemoControl::updateColors();
    T *object = this->equipment();
    paintSwitchMarker(*this, object && object->on()->stored().value);
}

template class ClimateSwitchTemplate<Logic::Entities::FanObject>;
template class ClimateSwitchTemplate<Logic::Entities::HeatedFloorObject>;
template class ClimateSwitchTemplate<Logic::Entities::ThermoregulatorObject>;

void TemperatureSensorControl::setupParts()
{
    showPart('S');
    overlayPart('S');
}

void TemperatureSensorControl::updateColors()
{
    MnemoControl::updateColors();
    MnemoSurface *marker = part('S');
    Logic::Entities::TmpSensorObject *sensor = equipment();
    if (!marker || !sensor)
        return;
    marker->fill = valid() ? temperatureColor(sensor->temperature()->stored().value) : QColor(0, 0, 0, 0);
}

} // namespace Quor::Ferlo::Engine::Controls
