/*
 * Plays a valve whose position is moved by a loopback engine. A request stores the wished
 * position, onRequest() passes it to the engine as the target, and each valueChanged brings the
 * reached position back, records it in the history and publishes it.
 */
#include "logic/entities/climate/watervalvecouple.h"

#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/loopback/kindresources.h"
#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using E = Bam::EngineryType;

constexpr qint64 stepDelayMs = 15;

int classOf(Bam::EngineryType::Enum type, int function)
{
    const int kind = ItemEquipmentObject::kindOf(type, E::HeaterWaterValve, E::CoolerWaterValve);
    // A heater valve takes its ids from 11, a cooler valve from 12; any other type gets 0.
    return kind < 0 ? 0 : ItemEquipmentObject::airClass(11 + kind, function);
}

} // namespace

WaterValveCouple::WaterValveCouple(const Bam::Enginery *record, Providers &providers,
                                   Synchronizer::IKiroManager *manager)
    : ItemEquipmentCouple(record, providers, manager)
    , EngineFacility(new LoopbackEngine(this, LoopbackEngine::WaterValve))
    , m_positionId(classOf(type(), 1))
{
    // Starts from the engine's own value, which also becomes the first value of the history below.
    m_position.value = quint16(m_engine->value());
    addCommandUnit(m_position, m_positionId, [this](const QUuid &request) { onRequest(request); });
    // The handler uses m_resource, which is assigned only further down, so the engine must not be
    // given a target before that.
    connect(m_engine, &LoopbackEngine::valueChanged, this, [this](const QUuid &request, int, int value) {
        m_position.value = quint16(value);
        m_resource->record(m_position.value);
        publish(m_positionId, &request, stepDelayMs, new Zenkot::AtomData<quint16>(m_position.value), false);
    });
    const int chartId = classOf(type(), 2);
    const LoopbackUnitMap channels{{0, {chartId, chartId}}, {1, {-1, m_positionId}}};
    m_resource = new WaterValveLbkResource(this, channels, true, true, m_position.value);
    addChart(m_chart, chartId, m_resource);
    acquireFirst();
}

WaterValveCouple::~WaterValveCouple()
{
    // The engine goes before the resource, because its valueChanged handler writes to the
    // resource.
    delete m_engine;
    m_engine = nullptr;
    delete m_resource;
}

int WaterValveCouple::circuitKind() const
{
    return ItemEquipmentObject::kindOf(type(), E::HeaterWaterValve, E::CoolerWaterValve);
}

QVector<Zenkot::SynItem *> WaterValveCouple::stateItems()
{
    return {stateItem(m_positionId, new Zenkot::AtomData<quint16>(m_position.value))};
}

// Every handled action lands here: the drive heads for the stored wish (a
// get during a travel names the step reached, which changes nothing).
void WaterValveCouple::onRequest(const QUuid &request)
{
    // With an upper limit of 10000, a wish of 12000 is stored as 10000 before the engine gets it
    // and before it is announced.
    const int upper = m_engine->params().upperLimit;
    // The valve cannot go further: what it reports stays reachable.
    if (m_position.value > upper)
        m_position.value = quint16(upper);
    m_engine->setTarget(request, m_position.value);
    announce(request);
}

} // namespace Quor::Ferlo::Logic::Entities
