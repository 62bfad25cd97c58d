#pragma once

#include "logic/entities/climate/airinterfaces.h"
#include "logic/entities/climate/itemobject.h"
#include "logic/entities/entitycreators.h"
#include "zenkot/units/jifrllighting.h"

namespace Quor::Ferlo::Logic::Entities {

// An air-handling unit: its on state, supply-air set-point (hundredths of a
// kelvin), operation mode, thermal mode, fan speed, failure, run status,
// schedule and remote flags and the missing-supply-voltage signal, with the
// engineries it is made of. Items only; seven values take a write, thermal
// mode, status and supply voltage are the device's alone. Failure can only
// be cleared from here. Valid while the on value is.
class VentilationUnitObject : public ItemObjTemplate<Bam::VentilationUnitAttributes>,
                              public IAlertObject,
                              public Zenkot::JIFRLOn,
                              public Zenkot::JIFRLElectricThermoControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "VentilationUnitObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLElectricThermoControl)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *targetTemperature READ targetTemperature CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *operationMode READ operationMode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *thermalMode READ thermalMode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *fanSpeed READ fanSpeed CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *failure READ failure CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *status READ status CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *scheduled READ scheduled CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *remote READ remote CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *noInputVoltage READ noInputVoltage CONSTANT)

public:
    // components: the unit's parts, in the order its record lists them.
    VentilationUnitObject(const Bam::Enginery *record, EngineryList &components, Providers &providers,
                          Synchronizer::IKiroManager *manager);

    // The same vector for the unit's whole life.
    const EngineryList *components() const { return &m_components; }

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<quint16, 1> *targetTemperature() override { return &m_targetTemperature; }
    Zenkot::FRLEnumFUnit<Zenkot::OperationMode::Enum, 1> *operationMode() override { return &m_operationMode; }
    Zenkot::FRLEnumFUnit<Zenkot::ThermalMode::Enum, 1> *thermalMode() override { return &m_thermalMode; }
    Zenkot::FRLEnumFUnit<Zenkot::FanSpeed::Enum, 1> *fanSpeed() override { return &m_fanSpeed; }
    Zenkot::FRLFUnit<bool, 1> *failure() override { return &m_failure; }
    Zenkot::FRLEnumFUnit<Zenkot::RunStatus::Enum, 1> *status() override { return &m_status; }
    Zenkot::FRLFUnit<bool, 1> *scheduled() override { return &m_scheduled; }
    Zenkot::FRLFUnit<bool, 1> *remote() override { return &m_remote; }
    Zenkot::FRLFUnit<bool, 1> *noInputVoltage() override { return &m_noInputVoltage; }

    void setAlertHandler(Logic::IAlertController *handler) override { handAlerts(handler); }

private:
    // unit takes a write of T (an enumeration travels with an empty key
    // text); accept: whether a read value leaves at all.
    template<typename T, typename U>
    void installSetter(U &unit, int classId, bool (*accept)(T) = nullptr);

    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<quint16, 1> m_targetTemperature;
    Zenkot::FRLEnumFUnit<Zenkot::OperationMode::Enum, 1> m_operationMode;
    Zenkot::FRLEnumFUnit<Zenkot::ThermalMode::Enum, 1> m_thermalMode;
    Zenkot::FRLEnumFUnit<Zenkot::FanSpeed::Enum, 1> m_fanSpeed;
    Zenkot::FRLFUnit<bool, 1> m_failure;
    Zenkot::FRLEnumFUnit<Zenkot::RunStatus::Enum, 1> m_status;
    Zenkot::FRLFUnit<bool, 1> m_scheduled;
    Zenkot::FRLFUnit<bool, 1> m_remote;
    Zenkot::FRLFUnit<bool, 1> m_noInputVoltage;
    EngineryList m_components;
};

} // namespace Quor::Ferlo::Logic::Entities
