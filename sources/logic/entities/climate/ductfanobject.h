#pragma once

#include "logic/entities/alerts.h"
#include "logic/entities/climate/climatecharts.h"
#include "logic/entities/climate/itemequipmentobject.h"
#include "zenkot/units/jifrlclimate.h"
#include "zenkot/units/jifrllighting.h"

namespace Quor::Ferlo::Logic::Entities {

class ZenkotAlert;

// An inflow or outflow duct fan (client side): switched by the user, it
// reports its running time (hours), its converter's frequency (0.01 Hz) and
// current (0.01 A), its velocity (0.01 %) and two faults, overheat and no
// pressure drop across the fan, each raising an alert. Only the on state
// decides whether the fan is valid.
class DuctFanObject : public ItemEquipmentObject,
                      public IAlertObject,
                      public Zenkot::JIFRLOn,
                      public Zenkot::JIFRLDuctFan,
                      public Zenkot::JIFRLPressureFeedback,
                      public IChartAssistantMgr
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *runningTime READ runningTime CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *converterFrequency READ converterFrequency CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *converterAmperage READ converterAmperage CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *velocityLevel READ velocityLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *overheat READ overheat CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *noPressureDrop READ noPressureDrop CONSTANT)

public:
    DuctFanObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    // 0 inflow, 1 outflow, -1 otherwise.
    int flowKind() const;

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<uint, 1> *runningTime() override { return &m_runningTime; }
    Zenkot::FRLFUnit<uint, 1> *converterFrequency() override { return &m_frequency; }
    Zenkot::FRLFUnit<uint, 1> *converterAmperage() override { return &m_amperage; }
    Zenkot::FRLFUnit<quint16, 1> *velocityLevel() override { return &m_velocity; }
    Zenkot::FRLFUnit<bool, 1> *overheat() override { return &m_overheat; }
    Zenkot::FRLFUnit<bool, 1> *noPressureDrop() override { return &m_noPressureDrop; }

    void setAlertHandler(Logic::IAlertController *handler) override;

    ZenkotAlert *overheatAlert() const { return m_overheatAlert; }
    ZenkotAlert *noPressureDropAlert() const { return m_noPressureDropAlert; }

    // The requester's on/off chart (requests always as items).
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

private:
    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<uint, 1> m_runningTime;
    Zenkot::FRLFUnit<uint, 1> m_frequency;
    Zenkot::FRLFUnit<uint, 1> m_amperage;
    Zenkot::FRLFUnit<quint16, 1> m_velocity;
    Zenkot::FRLFUnit<bool, 1> m_overheat;
    Zenkot::FRLFUnit<bool, 1> m_noPressureDrop;
    // Children of the object.
    ZenkotAlert *m_overheatAlert = nullptr;
    ZenkotAlert *m_noPressureDropAlert = nullptr;
    ChartAssistantStorage m_charts;
};

// The name of an alert raised by the unit of classId: its class key.
QString alertNameOf(int classId);

} // namespace Quor::Ferlo::Logic::Entities
