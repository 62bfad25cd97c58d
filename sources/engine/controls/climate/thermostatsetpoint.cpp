#include "engine/controls/climate/thermostatsetpoint.h"

#include "logic/entities/climate/thermoregulatorobject.h"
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

QObject *ThermostatSetpoint::device() const
{
    return m_device.data();
}

void ThermostatSetpoint::setDevice(QObject *device)
{
    auto *thermostat = qobject_cast<Logic::Entities::ThermoregulatorObject *>(device);
    if (thermostat == m_device)
        return;
    disconnect(m_updates);
    m_device = thermostat;
    if (thermostat)
        m_updates = connect(thermostat->targetTemp(), &IStoredChannelProp::updated, this,
                            &ThermostatSetpoint::valueChanged);
    emit deviceChanged();
    emit valueChanged();
}

bool ThermostatSetpoint::hasTarget() const
{
    return m_device && m_device->hasTarget();
}

double ThermostatSetpoint::minCelsius() const
{
    return hasTarget() ? m_device->minTmp() - System::celsiusToKelvin(0) : 0.0;
}

double ThermostatSetpoint::maxCelsius() const
{
    return hasTarget() ? m_device->maxTmp() - System::celsiusToKelvin(0) : 0.0;
}

bool ThermostatSetpoint::hasValue() const
{
    return m_device && !m_device->targetTemp()->stored().isEmpty();
}

bool ThermostatSetpoint::isValid() const
{
    return m_device && m_device->targetTemp()->stored().isValid();
}

double ThermostatSetpoint::celsius() const
{
    return hasValue() ? System::kelvinHundredthsToCelsius(m_device->targetTemp()->stored().value) : 0.0;
}

double ThermostatSetpoint::currentKelvin() const
{
    if (hasValue())
        return System::fromHundredths(m_device->targetTemp()->stored().value);
    return (m_device->minTmp() + m_device->maxTmp()) / 2;
}

bool ThermostatSetpoint::canLower() const
{
    return hasTarget() && (!hasValue() || currentKelvin() > m_device->minTmp());
}

bool ThermostatSetpoint::canRaise() const
{
    return hasTarget() && (!hasValue() || currentKelvin() < m_device->maxTmp());
}

void ThermostatSetpoint::lower()
{
    if (canLower())
        request(currentKelvin() - (m_device->step() > 0 ? m_device->step() : defaultStep));
}

void ThermostatSetpoint::raise()
{
    if (canRaise())
        request(currentKelvin() + (m_device->step() > 0 ? m_device->step() : defaultStep));
}

void ThermostatSetpoint::setCelsius(double celsius)
{
    if (hasTarget() && qIsFinite(celsius))
        request(System::celsiusToKelvin(celsius));
}

void ThermostatSetpoint::request(double kelvin)
{
    const double bounded = qBound(m_device->minTmp(), kelvin, m_device->maxTmp());
    m_device->targetTemp()->setValue(QVariant::fromValue(quint16(System::toHundredths(bounded))));
}

} // namespace Quor::Ferlo::Engine::Controls
