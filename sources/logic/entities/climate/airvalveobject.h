#pragma once

#include "logic/entities/climate/climatecharts.h"
#include "logic/entities/climate/itemequipmentobject.h"
#include "zenkot/units/jifrlclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// An inflow or outflow air valve, a motorised flap (client side): shows
// whether it is opening, closing or stopped and its closure (0.01 %, 0 is
// open); a write of motion is an open or close command. Only the motion
// state decides whether the valve is valid.
class AirValveObject : public ItemEquipmentObject, public Zenkot::JIFRLFlap, public IChartAssistantMgr
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *motion READ motion CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionLevel READ positionLevel CONSTANT)

public:
    AirValveObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    // 0 inflow, 1 outflow, -1 otherwise.
    int flowKind() const;

    Zenkot::FRLEnumFUnit<Zenkot::MotionFlapState::Enum, 1> *motion() override { return &m_motion; }
    Zenkot::FRLFUnit<quint16, 1> *positionLevel() override { return &m_position; }

    // The requester's chart of the position in percent (requests always as items).
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

private:
    Zenkot::FRLEnumFUnit<Zenkot::MotionFlapState::Enum, 1> m_motion;
    Zenkot::FRLFUnit<quint16, 1> m_position;
    ChartAssistantStorage m_charts;
};

} // namespace Quor::Ferlo::Logic::Entities
