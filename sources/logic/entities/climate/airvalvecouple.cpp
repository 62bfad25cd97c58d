/*
 * Plays a motorised flap: a written command sets the direction of the LoopbackEngine, whose
 * signals come back as published motion states and positions. Each new position is also recorded
 * in the chart resource. Units, signal connections and chart must be in place before acquireFirst
 * takes the first user at the end of the constructor.
 */
#include "logic/entities/climate/airvalvecouple.h"

#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/loopback/kindresources.h"
#include "zenkot/atomdata.h"
#include "zenkot/enumdata.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using E = Bam::EngineryType;
using State = Zenkot::MotionFlapState::Enum;

constexpr qint64 stepDelayMs = 15;

int classOf(Bam::EngineryType::Enum type, int function)
{
    // An outflow valve has kind 1 and so asks for airClass(8, function); a type that is no air
    // valve gets class 0.
    const int kind = ItemEquipmentObject::kindOf(type, E::InflowAirValve, E::OutflowAirValve);
    return kind < 0 ? 0 : ItemEquipmentObject::airClass(7 + kind, function);
}

} // namespace

AirValveCouple::AirValveCouple(const Bam::Enginery *record, Providers &providers,
                               Synchronizer::IKiroManager *manager)
    : ItemEquipmentCouple(record, providers, manager)
    , EngineFacility(new LoopbackEngine(this, LoopbackEngine::AirValve))
    , m_motionId(classOf(type(), 1))
    , m_positionId(classOf(type(), 2))
{
    m_motion.value = Zenkot::MotionFlapCommand::Open;
    // The engine's starting value seeds the position, which the state item and, further down, the
    // chart resource take over.
    m_position.value = quint16(m_engine->value());
    addCommandUnit(m_motion, m_motionId, [this](const QUuid &request) { onCommand(request); });
    addUnit(m_position, m_positionId, true);
    connect(m_engine, &LoopbackEngine::stateChanged, this,
            [this](const QUuid &request, LoopbackEngine::State, LoopbackEngine::State current, int) {
                onMotionStateChanged(request, current);
            });
    connect(m_engine, &LoopbackEngine::valueChanged, this,
            [this](const QUuid &request, int, int value) { onMotionValueChanged(request, value); });
    const int chartId = classOf(type(), 3);
    // Channel 0 takes requests and sends replies under the chart class; channel 1 has no request
    // side (-1) and carries the position.
    const LoopbackUnitMap channels{{0, {chartId, chartId}}, {1, {-1, m_positionId}}};
    m_resource = new AirValveLbkResource(this, channels, true, true, m_position.value);
    addChart(m_chart, chartId, m_resource);
    acquireFirst();
}

AirValveCouple::~AirValveCouple()
{
    // Left to QObject, the children would be deleted only after this class's members are gone. The
    // engine pointer is cleared because it belongs to the EngineFacility base, whose destructor
    // still runs after this body.
    delete m_engine;
    m_engine = nullptr;
    delete m_resource;
}

int AirValveCouple::flowKind() const
{
    return ItemEquipmentObject::kindOf(type(), E::InflowAirValve, E::OutflowAirValve);
}

State AirValveCouple::stateOf(LoopbackEngine::State state)
{
    // An engine value of 0 is an open flap, so Down reads as Opening and Up as Closing.
    switch (state) {
    case LoopbackEngine::Down:
        return Zenkot::MotionFlapState::Opening;
    case LoopbackEngine::Up:
        return Zenkot::MotionFlapState::Closing;
    default:
        return Zenkot::MotionFlapState::Stopped;
    }
}

QVector<Zenkot::SynItem *> AirValveCouple::stateItems()
{
    // The motion is taken from the engine, since m_motion holds the last command and still says
    // Open after the flap has arrived.
    return {stateItem(m_motionId, Zenkot::makeEnumData(stateOf(m_engine->state()), Zenkot::enumKeyPrefix<State>())),
            stateItem(m_positionId, new Zenkot::AtomData<quint16>(m_position.value))};
}

// Every handled action lands here and asks for the stored command's
// direction again; the drive ignores one it already runs.
void AirValveCouple::onCommand(const QUuid &request)
{
    switch (m_motion.value) {
    case Zenkot::MotionFlapCommand::Open:
        m_engine->setState(request, LoopbackEngine::Down);
        break;
    case Zenkot::MotionFlapCommand::Close:
        m_engine->setState(request, LoopbackEngine::Up);
        break;
    default:
        break;
    }
    announce(request);
}

void AirValveCouple::onMotionStateChanged(const QUuid &request, LoopbackEngine::State current)
{
    publish(m_motionId, &request, stepDelayMs, Zenkot::makeEnumData(stateOf(current), Zenkot::enumKeyPrefix<State>()),
            false);
}

void AirValveCouple::onMotionValueChanged(const QUuid &request, int value)
{
    // Stored before it is recorded and published, so that the state item, the chart and the
    // message carry the same number.
    m_position.value = quint16(value);
    m_resource->record(m_position.value);
    publish(m_positionId, &request, stepDelayMs, new Zenkot::AtomData<quint16>(m_position.value), false);
}

} // namespace Quor::Ferlo::Logic::Entities
