#pragma once

#include "logic/entities/alerts.h"
#include "logic/entities/climate/climatecharts.h"
#include "logic/entities/climate/itemequipmentobject.h"
#include "zenkot/units/jifrlclimate.h"
#include "zenkot/units/jifrllighting.h"

namespace Quor::Ferlo::Logic::Entities {

class ZenkotAlert;

// The pump of a heater's or cooler's water circuit (client side): switched
// by the user, it reports its running time (hours) and overheat, which
// raises an alert. Only the on state decides whether it is valid.
class WaterPumpObject : public ItemEquipmentObject,
                        public IAlertObject,
                        public Zenkot::JIFRLOn,
                        public Zenkot::JIFRLEngine,
                        public IChartAssistantMgr
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *runningTime READ runningTime CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *overheat READ overheat CONSTANT)

public:
    WaterPumpObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    // 0 heater circuit, 1 cooler circuit, -1 otherwise.
    int circuitKind() const;

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<uint, 1> *runningTime() override { return &m_runningTime; }
    Zenkot::FRLFUnit<bool, 1> *overheat() override { return &m_overheat; }

    void setAlertHandler(Logic::IAlertController *handler) override;

    ZenkotAlert *overheatAlert() const { return m_alert; }

    // The requester's on/off chart (requests always as items).
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<uint, 1> m_runningTime;
    Zenkot::FRLFUnit<bool, 1> m_overheat;
    // A child of the object.
    ZenkotAlert *m_alert = nullptr;
    ChartAssistantStorage m_charts;
};

} // namespace Quor::Ferlo::Logic::Entities
