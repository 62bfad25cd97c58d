#pragma once

#include "logic/entities/climate/itemcouple.h"
#include "logic/entities/entitycreators.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/jilbklighting.h"

namespace Quor::Ferlo::Logic::Entities {

// An air-handling unit as the demo plays it: ten values that only a set or
// reset item changes (off, 10.00 °C, Auto, None, Low, no failure, None, not
// scheduled, not remote, voltage present at first), each answered by its
// unit. Thermal mode, status and supply voltage are the device's own and
// refuse set and reset. Nothing links the values: switching on changes
// neither status nor thermal mode.
class VentilationUnitCouple : public ItemCplTemplate<Bam::VentilationUnitAttributes>,
                              public Zenkot::JILbkOn,
                              public Zenkot::JILbkElectricThermoControl
{
public:
    static constexpr const char *className = "VentilationUnitCouple";
    // 10.00 °C in hundredths of a kelvin.
    static constexpr quint16 initialTarget = 28315;

    VentilationUnitCouple(const Bam::Enginery *record, EngineryList &components, Providers &providers,
                          Synchronizer::IKiroManager *manager);

    const EngineryList *components() const { return &m_components; }

    bool on() const override { return m_on.value; }
    quint16 targetTemperature() const override { return m_targetTemperature.value; }
    Zenkot::OperationMode::Enum operationMode() const override { return m_operationMode.value; }
    Zenkot::ThermalMode::Enum thermalMode() const override { return m_thermalMode.value; }
    Zenkot::FanSpeed::Enum fanSpeed() const override { return m_fanSpeed.value; }
    bool failure() const override { return m_failure.value; }
    Zenkot::RunStatus::Enum status() const override { return m_status.value; }
    bool scheduled() const override { return m_scheduled.value; }
    bool remote() const override { return m_remote.value; }
    bool noInputVoltage() const override { return m_noInputVoltage.value; }

private:
    Zenkot::LbkFUnit<bool> m_on;
    Zenkot::LbkFUnit<quint16> m_targetTemperature;
    Zenkot::LbkEnumFUnit<Zenkot::OperationMode::Enum> m_operationMode;
    Zenkot::LbkEnumFUnit<Zenkot::ThermalMode::Enum> m_thermalMode;
    Zenkot::LbkEnumFUnit<Zenkot::FanSpeed::Enum> m_fanSpeed;
    Zenkot::LbkFUnit<bool> m_failure;
    Zenkot::LbkEnumFUnit<Zenkot::RunStatus::Enum> m_status;
    Zenkot::LbkFUnit<bool> m_scheduled;
    Zenkot::LbkFUnit<bool> m_remote;
    Zenkot::LbkFUnit<bool> m_noInputVoltage;
    EngineryList m_components;
};

} // namespace Quor::Ferlo::Logic::Entities
