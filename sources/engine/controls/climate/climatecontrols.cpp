/*
 * Draws the climate markers in the scene and answers taps on them. The switched markers share one
 * template, which reads the equipment's on channel, paints part 'S' through paintSwitchMarker and
 * writes the inverted value on a tap. The temperature sensor instead maps its reading to a colour,
 * and its tap gathers chart assistants from the shown location's climate group and hands them to
 * openChartBar. Colour updates run the base class first and then set the marker's own look.
 */
#include "engine/controls/climate/climatecontrols.h"

#include "engine/controls/common/chartbars.h"
#include "engine/controls/common/controlconventions.h"
#include "engine/controls/lighting/lightingcolors.h"
#include "engine/mnemo/mnemo.h"
#include "engine/ferloui.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/quorview.h"
#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/history/chartassistant.h"
#include "logic/entities/ilocation.h"
#include "logic/entities/subgineryshell.h"
#include "logic/skin.h"
#include "system/conversions.h"

#include <algorithm>

namespace Quor::Ferlo::Engine::Controls {

void updateExclusiveOpacity(MnemoControl &control)
{
    float value = 0.0f;
    // The opacity is written only when layerFade returns true, so a marker whose fade has not
    // moved is left alone.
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
        // White stands in for the subginery's colour while no skin is loaded, so the marker stays
        // visible.
        const QColor colour = skin ? skin->getColorBySubginery(int(control.group())) : QColor(Qt::white);
        // When off, the fill is transparent but the edge keeps the colour, which leaves the
        // outline.
        marker->fill = on ? colour : QColor(Qt::transparent);
        marker->edge = colour;
        marker->lineWidthFactor = float(lighting.switchingLightBorderThickness);
        return;
    }
    QColor edge = lighting.lightInvalid;
    // The alpha depends on the scene clock, so it is worked out again on each repaint. That is why
    // this branch marks the control changed before it ends, while the valid branch returns without
    // doing so.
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
    // Each channel is a ramp clamped to 0..1. At 10 °C red is -2 and becomes 0, green is 0.67 and
    // blue is 2 and becomes 1, a blue leaning to cyan. At 22.5 °C red is 0.5, green 1 and blue 0,
    // halfway from green to yellow.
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
    // The null check comes first because the marker can stand in the scene without equipment of
    // type T.
    if (!object || !mayOperate(*this))
        return;
    object->on()->setValue(QVariant(!object->on()->stored().value));
}

template<typename T>
void ClimateSwitchTemplate<T>::updateColors()
{
    MnemoControl::updateColors();
    T *object = this->equipment();
    // Without equipment the marker is painted as off.
    paintSwitchMarker(*this, object && object->on()->stored().value);
}

// The member templates are defined in this source file, so each equipment type used by a class in
// the header needs an instantiation here. A new switched marker without its line fails at link
// time.
template class ClimateSwitchTemplate<Logic::Entities::FanObject>;
template class ClimateSwitchTemplate<Logic::Entities::HeatedFloorObject>;
template class ClimateSwitchTemplate<Logic::Entities::ThermoregulatorObject>;

void TemperatureSensorControl::setupParts()
{
    showPart('S');
    overlayPart('S');
}

// The tap changes nothing on the equipment, so it does not ask mayOperate, and charts open for an
// invalid sensor too.
void TemperatureSensorControl::tap(int)
{
    namespace Entities = Logic::Entities;
    const Entities::ILocation *location = currentLocationObject();
    if (!location)
        return;
    Entities::ClimateObject *climate = nullptr;
    for (Entities::SubgineryShell *subginery : location->subgineries()) {
        if (subginery && subginery->type() == Bam::SubgineryType::Climate) {
            climate = qobject_cast<Entities::ClimateObject *>(subginery);
            // The search ends at the first climate subginery, even if the cast gives null; the tap
            // then does nothing.
            break;
        }
    }
    if (!climate)
        return;
    const QString parameter = chartCaption("%1, \u0970C", "engineryThermoSensorTemperatureCaption");
    std::vector<Entities::ChartAssistant *> assistants;
    if (Entities::ChartAssistant *average = climate->assistant(climate)) {
        average->setInfo(climate->projectName(), Langpack::textOf("subgineryAverageTemperatureCaption"), parameter);
        assistants.push_back(average);
    }
    // Stays -1 when this sensor has no assistant in the group, and the bar then keeps its own
    // initial choice.
    int selected = -1;
    for (const auto &member : climate->children()) {
        auto *sensor = qobject_cast<Entities::TmpSensorObject *>(member.data());
        Entities::ChartAssistant *assistant = sensor ? sensor->assistant(climate) : nullptr;
        if (!assistant)
            continue;
        assistant->setInfo(sensor->projectName(), Langpack::textOf("engineryThermoSensorCaption"), parameter);
        // The index is taken before the push, so it is the place this sensor is about to get. With
        // the average at 0 and one sensor already added at 1, it is 2. Members skipped above take
        // no place, so the index matches the list given to the bar.
        if (sensor->devId() == devId())
            selected = int(assistants.size());
        assistants.push_back(assistant);
    }
    ModalBar *bar = openChartBar(assistants);
    if (bar && selected >= 0)
        QMetaObject::invokeMethod(bar, "showGraphByIndex", Q_ARG(QVariant, QVariant(selected)));
}

void TemperatureSensorControl::updateColors()
{
    MnemoControl::updateColors();
    MnemoSurface *marker = part('S');
    Logic::Entities::TmpSensorObject *sensor = equipment();
    // Without a sensor the fill stays as it last was.
    if (!marker || !sensor)
        return;
    marker->fill = valid() ? temperatureColor(sensor->temperature()->stored().value) : QColor(0, 0, 0, 0);
}

} // namespace Quor::Ferlo::Engine::Controls
