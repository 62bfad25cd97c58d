/*
 * Plays a pump with an on unit, two read-only units and a chart, all under ids from classOf().
 * Each change of the on unit is recorded in the on/off resource that also backs the chart, so the
 * history follows the switch.
 */
#include "logic/entities/climate/waterpumpcouple.h"

#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/loopback/kindresources.h"
#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using E = Bam::EngineryType;

} // namespace

WaterPumpCouple::WaterPumpCouple(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : ItemEquipmentCouple(record, providers, manager)
{
    addUnit(m_on, classOf(1));
    addUnit(m_runningTime, classOf(11), true);
    addUnit(m_overheat, classOf(32), true);
    const LoopbackUnitMap channels{{0, {classOf(2), classOf(2)}}, {1, {-1, classOf(1)}}};
    m_resource = new OnOffLbkResource(this, channels, true, true, m_on.value);
    QObject::connect(&m_on, &Zenkot::LbkFUnitBase::changed, this, [this] { m_resource->record(bool(m_on.value)); });
    addChart(m_chart, classOf(2), m_resource);
    acquireFirst();
}

WaterPumpCouple::~WaterPumpCouple()
{
    // As a mere child it would go only in the QObject destructor, after the units of this class
    // are destroyed.
    delete m_resource;
}

int WaterPumpCouple::circuitKind() const
{
    return ItemEquipmentObject::kindOf(type(), E::HeaterWaterPump, E::CoolerWaterPump);
}

int WaterPumpCouple::classOf(int function) const
{
    const int kind = circuitKind();
    // A heater pump (kind 0) takes its ids from 13, a cooler pump (kind 1) from 14; a type that is
    // neither gets 0 for each function.
    return kind < 0 ? 0 : ItemEquipmentObject::airClass(13 + kind, function);
}

QVector<Zenkot::SynItem *> WaterPumpCouple::stateItems()
{
    return {stateItem(classOf(1), new Zenkot::AtomData<bool>(m_on.value)),
            stateItem(classOf(11), new Zenkot::AtomData<uint>(m_runningTime.value)),
            stateItem(classOf(32), new Zenkot::AtomData<bool>(m_overheat.value))};
}

} // namespace Quor::Ferlo::Logic::Entities
