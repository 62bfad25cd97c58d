/*
 * Builds the client-side heater and cooler from one template. The template owns the two units,
 * registers them under the ids its subclass passes in, and hooks the freezing threat to both an
 * alert and the object's validity. The concrete classes add only what the Qt meta-object system
 * needs and their own interface and status types.
 */
#pragma once

#include "logic/entities/climate/airinterfaces.h"
#include "logic/entities/climate/itemobject.h"

namespace Quor::Ferlo::Logic::Entities {

// A water-fed heat exchanger of a supply duct (I: its interface, S: its
// status enumeration): it only reports its status and a freezing threat,
// which raises an alert. Valid while the freezing threat is.
template<typename I, typename S>
class WaterAirObjTemplate : public ItemObjTemplate<Bam::Attributes>, public IAlertObject, public I
{
public:
    Zenkot::FRLEnumFUnit<S, 1> *status() override { return &m_status; }
    Zenkot::FRLFUnit<bool, 1> *freezingThreat() override { return &m_freezingThreat; }
    void setAlertHandler(Logic::IAlertController *handler) override { handAlerts(handler); }

protected:
    WaterAirObjTemplate(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                        int statusClass, int freezingClass)
        : ItemObjTemplate(record, providers, manager)
    {
        addUnit(m_status, statusClass);
        addUnit(m_freezingThreat, freezingClass);
        // The alert is tied to the same unit and id that decide validity below; the status unit
        // plays no part in either.
        addAlert(m_freezingThreat, freezingClass, "barEventsFreezingThreat");
        followValidity(m_freezingThreat, freezingClass);
        // Stays last: both units, the alert and the validity rule are in place by then.
        acquireFirst();
    }

private:
    Zenkot::FRLEnumFUnit<S, 1> m_status;
    Zenkot::FRLFUnit<bool, 1> m_freezingThreat;
};

// Qt's moc does not support Q_OBJECT in a class template, so the macros and properties stand in
// each concrete class, while the READ functions they name are inherited from the template.
class WaterAirHeaterObject : public WaterAirObjTemplate<Zenkot::JIFRLWaterAirHeater, Zenkot::WAHStatus::Enum>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "WaterAirHeaterObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLWaterAirHeater)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *status READ status CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *freezingThreat READ freezingThreat CONSTANT)

public:
    WaterAirHeaterObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class WaterAirCoolerObject : public WaterAirObjTemplate<Zenkot::JIFRLWaterAirCooler, Zenkot::WACStatus::Enum>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "WaterAirCoolerObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLWaterAirCooler)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *status READ status CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *freezingThreat READ freezingThreat CONSTANT)

public:
    WaterAirCoolerObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

} // namespace Quor::Ferlo::Logic::Entities
