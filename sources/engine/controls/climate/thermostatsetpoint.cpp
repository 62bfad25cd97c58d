/*
 * Adapts the target temperature of a thermoregulator or climate group to Celsius properties and
 * step commands for QML. setDevice copies the device's range, step and channel into m_target and
 * forwards the channel's updates as valueChanged. Reads go straight to the channel, while lower,
 * raise and setCelsius all end in request, which bounds the value and writes it.
 */
#include "engine/controls/climate/thermostatsetpoint.h"

#include "logic/entities/climate/climategroupobject.h"
#include "logic/entities/climate/thermoregulatorobject.h"
#include "zenkot/units/storedchannel.h"
#include "system/conversions.h"

#include <QtMath>

namespace Quor::Ferlo::Engine::Controls {

namespace {

// A project without a step still steps in half degrees.
constexpr double defaultStep = 0.5;

} // namespace

ThermostatSetpoint::ThermostatSetpoint(QObject *parent) : QObject(parent)
{
}

ThermostatSetpoint::~ThermostatSetpoint() = default;

// Both device classes offer the same five accessors, so one template reads either. The range and
// step are copies and are not read again while the device stays the same.
template<typename Device>
ThermostatSetpoint::Target ThermostatSetpoint::targetOf(Device *device)
{
    return {device->targetTemp(), device->hasTarget(), device->minTmp(), device->maxTmp(), device->step()};
}

QObject *ThermostatSetpoint::device() const
{
    return m_device.data();
}

void ThermostatSetpoint::setDevice(QObject *device)
{
    Target target;
    if (auto *thermostat = qobject_cast<Logic::Entities::ThermoregulatorObject *>(device))
        target = targetOf(thermostat);
    else if (auto *group = qobject_cast<Logic::Entities::ClimateObject *>(device))
        target = targetOf(group);
    else
        device = nullptr;
    // An unsupported object has become null by now, so setting one over no device emits nothing.
    if (device == m_device)
        return;
    disconnect(m_updates);
    m_device = device;
    m_target = target;
    if (m_target.unit)
        m_updates = connect(m_target.unit, &IStoredChannelProp::updated, this, &ThermostatSetpoint::valueChanged);
    // Both signals come after the new state is in place, so bindings read the new device.
    // valueChanged is needed too, because the value, canLower and canRaise all depend on the
    // device.
    emit deviceChanged();
    emit valueChanged();
}

bool ThermostatSetpoint::hasTarget() const
{
    // m_device turns null when the device is destroyed, while m_target.unit is a plain pointer
    // that does not. Testing m_device first keeps the stale pointer from being used.
    return m_device && m_target.unit && m_target.hasTarget;
}

double ThermostatSetpoint::minCelsius() const
{
    return hasTarget() ? m_target.minKelvin - System::celsiusToKelvin(0) : 0.0;
}

double ThermostatSetpoint::maxCelsius() const
{
    return hasTarget() ? m_target.maxKelvin - System::celsiusToKelvin(0) : 0.0;
}

bool ThermostatSetpoint::hasValue() const
{
    return m_device && m_target.unit && m_target.unit->state() != StoreType::IsEmpty;
}

bool ThermostatSetpoint::isValid() const
{
    return m_device && m_target.unit && m_target.unit->state() == StoreType::IsValid;
}

double ThermostatSetpoint::celsius() const
{
    // For example, a stored 29515 is 295.15 K and reads as 22 °C.
    return hasValue() ? System::kelvinHundredthsToCelsius(quint16(m_target.unit->value().toUInt())) : 0.0;
}

double ThermostatSetpoint::currentKelvin() const
{
    if (hasValue())
        return System::fromHundredths(m_target.unit->value().toUInt());
    // A range of 283.15 to 303.15 K gives 293.15 K, so the first raise with a step of 0.5 asks for
    // 293.65 K.
    return (m_target.minKelvin + m_target.maxKelvin) / 2;
}

bool ThermostatSetpoint::canLower() const
{
    // Without a value both directions are open, since the first step starts from the middle.
    return hasTarget() && (!hasValue() || currentKelvin() > m_target.minKelvin);
}

bool ThermostatSetpoint::canRaise() const
{
    return hasTarget() && (!hasValue() || currentKelvin() < m_target.maxKelvin);
}

void ThermostatSetpoint::lower()
{
    if (canLower())
        request(currentKelvin() - (m_target.step > 0 ? m_target.step : defaultStep));
}

void ThermostatSetpoint::raise()
{
    // A step may overshoot, and request cuts it: from 295 K with a maximum of 295.25 K and a step
    // of 0.5, the result is 295.25 K.
    if (canRaise())
        request(currentKelvin() + (m_target.step > 0 ? m_target.step : defaultStep));
}

void ThermostatSetpoint::setCelsius(double celsius)
{
    // NaN has to be stopped here, as the comparisons in qBound cannot bring it into the range.
    if (hasTarget() && qIsFinite(celsius))
        request(System::celsiusToKelvin(celsius));
}

void ThermostatSetpoint::request(double kelvin)
{
    const double bounded = qBound(m_target.minKelvin, kelvin, m_target.maxKelvin);
    // No signal is emitted here; valueChanged follows when the channel reports updated.
    m_target.unit->setValue(QVariant::fromValue(quint16(System::toHundredths(bounded))));
}

} // namespace Quor::Ferlo::Engine::Controls
