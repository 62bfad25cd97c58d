#pragma once

#include "engine/mnemo/mnemocontrol.h"
#include "logic/entities/climate/onoffobjects.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "logic/entities/climate/tmpsensor.h"

#include <QColor>

namespace Quor::Ferlo::Engine::Controls {

// The climate markers show only while their subginery is shown alone: the
// exclusive steps, without the layer's opacity, stored only on a change.
void updateExclusiveOpacity(MnemoControl &control);

// Part 'S' of a switched climate marker: valid, filled (on) or an outline
// (off) in the subginery's colour; invalid, the lighting invalid edge
// fading in over every 1.5 s, which keeps the control changed.
void paintSwitchMarker(MnemoControl &control, bool on);

// The body colour of a temperature in hundredths of a kelvin: blue at 0 °C
// and below, cyan at 15 °C, green at 20 °C, yellow from 25 °C.
QColor temperatureColor(unsigned hundredthsKelvin);

// An on/off climate marker over an object with an `on` channel: a tap
// toggles it outside configuration while the object is valid. The on value
// is read as stored, whatever its validity.
template<typename T>
class ClimateSwitchTemplate : public MnemoControlTemplate<T>
{
public:
    using MnemoControlTemplate<T>::MnemoControlTemplate;

    void updateOpacity() override { updateExclusiveOpacity(*this); }
    void tap(int part) override;
    void updateColors() override;

protected:
    // Part 'S' drawn; 'S' and 'C' answer taps.
    void setupParts() override;
};

class FanControl : public ClimateSwitchTemplate<Logic::Entities::FanObject>
{
    Q_OBJECT

public:
    using ClimateSwitchTemplate::ClimateSwitchTemplate;

public slots:
    void updateColors() override { ClimateSwitchTemplate::updateColors(); }
};

class HeatedFloorControl : public ClimateSwitchTemplate<Logic::Entities::HeatedFloorObject>
{
    Q_OBJECT

public:
    using ClimateSwitchTemplate::ClimateSwitchTemplate;

public slots:
    void updateColors() override { ClimateSwitchTemplate::updateColors(); }
};

class ThermoregulatorControl : public ClimateSwitchTemplate<Logic::Entities::ThermoregulatorObject>
{
    Q_OBJECT

public:
    using ClimateSwitchTemplate::ClimateSwitchTemplate;

public slots:
    void updateColors() override { ClimateSwitchTemplate::updateColors(); }
};

// A room temperature sensor coloured by its temperature; an invalid one is
// transparent. The edge is left as the scene made it. A tap opens the
// temperature charts of the shown location's climate: the group average
// first, then every sensor of the group, this one selected.
class TemperatureSensorControl : public MnemoControlTemplate<Logic::Entities::TmpSensorObject>
{
    Q_OBJECT

public:
    using MnemoControlTemplate::MnemoControlTemplate;

    void updateOpacity() override { updateExclusiveOpacity(*this); }
    void tap(int part) override;

public slots:
    void updateColors() override;

protected:
    // Part 'S' drawn and answering taps.
    void setupParts() override;
};

} // namespace Quor::Ferlo::Engine::Controls
