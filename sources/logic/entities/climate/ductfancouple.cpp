/*
 * Plays a duct fan on the gateway side: a switch command sets a simulated drive running, and the
 * drive's value changes come back as velocity and, at the threshold, a new pressure flag. The unit
 * fields hold the present state, which stateItems() reads for new clients. Class ids depend on the
 * record's type, so a record of neither fan type registers no units.
 */
#include "logic/entities/climate/ductfancouple.h"

#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/loopback/kindresources.h"
#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using E = Bam::EngineryType;

// State items of the fan's reactions are stamped ahead of now.
constexpr qint64 switchDelayMs = 40;
constexpr qint64 stepDelayMs = 15;

} // namespace

// The order matters: the on value is set before the resource is given it, and the resource exists
// before addChart() captures its pointer. acquireFirst() comes last because the first subscription
// registers just the units added by then.
DuctFanCouple::DuctFanCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager)
    : ItemEquipmentCouple(record, providers, manager), m_engine(new LoopbackEngine(this, LoopbackEngine::DuctFan))
{
    m_on.value = true;
    m_frequency.value = 5004;
    m_amperage.value = 523;
    m_velocity.value = quint16(m_engine->value());
    addCommandUnit(m_on, classOf(1), [this](const QUuid &request) { onSwitch(request); });
    addUnit(m_runningTime, classOf(11), true);
    addUnit(m_frequency, classOf(12), true);
    addUnit(m_amperage, classOf(13), true);
    addUnit(m_velocity, classOf(14), true);
    addUnit(m_overheat, classOf(32), true);
    addUnit(m_noPressureDrop, classOf(33), true);
    connect(m_engine, &LoopbackEngine::valueChanged, this,
            [this](const QUuid &request, int previous, int value) { onVelocityLevelChanged(request, previous, value); });
    const LoopbackUnitMap channels{{0, {classOf(2), classOf(2)}}, {1, {-1, classOf(1)}}};
    m_resource = new OnOffLbkResource(this, channels, true, true, m_on.value);
    addChart(m_chart, classOf(2), m_resource);
    acquireFirst();
}

// Deletes both children while the unit members still exist; QObject's own child cleanup would run
// only after those members were destroyed.
DuctFanCouple::~DuctFanCouple()
{
    delete m_resource;
    delete m_engine;
}

int DuctFanCouple::flowKind() const
{
    return ItemEquipmentObject::kindOf(type(), E::InflowDuctFan, E::OutflowDuctFan);
}

// An inflow fan's velocity unit is 1090000 + 5 * 100 + 14 = 1090514, the outflow one 1090614. Any
// other type gives 0, which addUnit() and addChart() skip.
int DuctFanCouple::classOf(int function) const
{
    const int kind = flowKind();
    return kind < 0 ? 0 : ItemEquipmentObject::airClass(5 + kind, function);
}

QVector<Zenkot::SynItem *> DuctFanCouple::stateItems()
{
    return {stateItem(classOf(1), new Zenkot::AtomData<bool>(m_on.value)),
            stateItem(classOf(11), new Zenkot::AtomData<uint>(m_runningTime.value)),
            stateItem(classOf(12), new Zenkot::AtomData<uint>(m_frequency.value)),
            stateItem(classOf(13), new Zenkot::AtomData<uint>(m_amperage.value)),
            stateItem(classOf(14), new Zenkot::AtomData<quint16>(m_velocity.value)),
            stateItem(classOf(32), new Zenkot::AtomData<bool>(m_overheat.value)),
            stateItem(classOf(33), new Zenkot::AtomData<bool>(m_noPressureDrop.value))};
}

// Every handled action lands here; the drive ignores a direction it already
// runs and a limit it already stands at.
void DuctFanCouple::onSwitch(const QUuid &request)
{
    m_engine->setState(request, m_on.value ? LoopbackEngine::Up : LoopbackEngine::Down);
    m_resource->record(bool(m_on.value));
    publish(classOf(1), &request, switchDelayMs, new Zenkot::AtomData<bool>(m_on.value), false);
}

void DuctFanCouple::onVelocityLevelChanged(const QUuid &request, int previous, int value)
{
    m_velocity.value = quint16(value);
    publish(classOf(14), &request, stepDelayMs, new Zenkot::AtomData<quint16>(m_velocity.value), false);
    // Only a crossing is published: a step from 7000 to 6000 sets the flag, 6000 to 5000 changes
    // nothing, and 6000 to 7000 clears it.
    const bool below = value <= pressureThreshold;
    if (below == (previous <= pressureThreshold))
        return;
    m_noPressureDrop.value = below;
    publish(classOf(33), &request, stepDelayMs, new Zenkot::AtomData<bool>(below), false);
}

} // namespace Quor::Ferlo::Logic::Entities
