#pragma once

#include "logic/entities/alarm/alarmsensorobjects.h"
#include "logic/entities/climate/itemcouple.h"
#include "logic/entities/climate/itemobject.h"
#include "zenkot/units/jilbkshading.h"

namespace Quor::Ferlo::Logic::Entities {

// A capillary thermostat guarding an air-handling unit: reports whether it
// has triggered, without an alert of its own. Valid while that value is.
// QML reads it as a plain object.
class CapillaryThermostatObject : public ItemObjTemplate<Bam::Attributes>, public Zenkot::JIFRLAlertSensor
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLAlertSensor)
    // The spelling is the one the scene's QML binds to.
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *triggeried READ triggered CONSTANT)

public:
    CapillaryThermostatObject(const Bam::Enginery *record, Providers &providers,
                              Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *triggered() override { return &m_triggered; }

private:
    Zenkot::FRLFUnit<bool, 1> m_triggered;
};

// A thermostat as the demo plays it: never triggered; set and reset are refused.
class CapillaryThermostatCouple : public ItemCplTemplate<Bam::Attributes>, public Zenkot::JILbkAlertSensor
{
public:
    static constexpr const char *className = "CapillaryThermostatCouple";

    CapillaryThermostatCouple(const Bam::Enginery *record, Providers &providers,
                              Synchronizer::IKiroManager *manager);

    bool triggered() const override { return m_triggered.value; }

private:
    Zenkot::LbkFUnit<bool> m_triggered;
};

} // namespace Quor::Ferlo::Logic::Entities
