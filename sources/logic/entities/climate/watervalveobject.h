#pragma once

#include "logic/entities/climate/climatecharts.h"
#include "logic/entities/climate/itemequipmentobject.h"
#include "zenkot/units/jifrlclimate.h"

namespace Quor::Ferlo::Logic::Entities {

// The valve of a water-air heater's or cooler's coil (client side): its
// position in 0.01 %, which the user may set. Valid while the position is.
class WaterValveObject : public ItemEquipmentObject, public Zenkot::JIFRLValve, public IChartAssistantMgr
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IChartAssistantMgr)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *positionLevel READ positionLevel CONSTANT)

public:
    WaterValveObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    // 0 heater circuit, 1 cooler circuit, -1 otherwise.
    int circuitKind() const;

    Zenkot::FRLFUnit<quint16, 1> *positionLevel() override { return &m_position; }

    // The requester's chart of the opening in whole percent (requests always as items).
    Q_INVOKABLE Quor::Ferlo::Logic::Entities::ChartAssistant *assistant(QObject *requester) override;
    ChartAssistant *createAssistant(QObject *parent) override;
    ChartAssistantStorage *chartStorage() { return &m_charts; }

private:
    Zenkot::FRLFUnit<quint16, 1> m_position;
    ChartAssistantStorage m_charts;
};

} // namespace Quor::Ferlo::Logic::Entities
