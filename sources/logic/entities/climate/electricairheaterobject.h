#pragma once

#include "logic/entities/climate/airinterfaces.h"
#include "logic/entities/climate/itemobject.h"
#include "zenkot/units/jifrllighting.h"

namespace Quor::Ferlo::Logic::Entities {

// An electric heating stage of a supply duct: switched and given a power
// level (hundredths of a percent, unclamped) by set items; its overheat
// flag raises an alert. Valid while the on value is.
class ElectricAirHeaterObject : public ItemObjTemplate<Bam::Attributes>,
                                public IAlertObject,
                                public Zenkot::JIFRLOn,
                                public Zenkot::JIFRLElectricHeater
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ElectricAirHeaterObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLElectricHeater)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *powerLevel READ powerLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *overheat READ overheat CONSTANT)

public:
    ElectricAirHeaterObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<quint16, 1> *powerLevel() override { return &m_powerLevel; }
    Zenkot::FRLFUnit<bool, 1> *overheat() override { return &m_overheat; }
    void setAlertHandler(Logic::IAlertController *handler) override { handAlerts(handler); }

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<quint16, 1> m_powerLevel;
    Zenkot::FRLFUnit<bool, 1> m_overheat;
};

} // namespace Quor::Ferlo::Logic::Entities
