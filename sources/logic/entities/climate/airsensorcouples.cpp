/*
 * Plays the air block's sensors for the demo. Each constructor chooses a resource type and a kind,
 * and setUp registers the failure flag, creates the walking resource and attaches the chart to it.
 * The walk itself begins only with start.
 */
#include "logic/entities/climate/airsensorcouples.h"

#include "logic/entities/climate/itemequipmentobject.h"
#include "logic/entities/loopback/kindresources.h"
#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Logic::Entities {

AirSensorCouple::~AirSensorCouple()
{
    // Deleted here, while the members still exist; left to the QObject parent, it would outlive
    // m_chart, which was set up with it.
    delete m_resource;
}

void AirSensorCouple::setUp(int kind, bool failureTakesSet,
                            const std::function<RandomWalkLbkResource *(QObject *, const LoopbackUnitMap &)> &make)
{
    // A kind below 0 turns every function's id into 0.
    const auto id = [kind](int function) { return kind < 0 ? 0 : ItemEquipmentObject::airClass(kind, function); };
    m_failureId = id(3);
    // The last argument means "refuse sets", hence the negation.
    addUnit(m_failure, m_failureId, !failureTakesSet);
    const LoopbackUnitMap channels{{0, {id(2), id(2)}}, {1, {-1, id(1)}}};
    // Must precede addChart, which is given the pointer.
    m_resource = make(this, channels);
    addChart(m_chart, id(2), m_resource);
    acquireFirst();
}

void AirSensorCouple::start()
{
    // Needs m_resource, which setUpSensor creates in each sensor's constructor. The interval is in
    // milliseconds.
    m_resource->startAutofill(1000);
}

QVector<Zenkot::SynItem *> AirSensorCouple::stateItems()
{
    return {stateItem(m_failureId, new Zenkot::AtomData<bool>(m_failure.value))};
}

AirPressureSensorCouple::AirPressureSensorCouple(const Bam::Enginery *record, Providers &providers,
                                                 Synchronizer::IKiroManager *manager)
    : AirSensorCouple(record, providers, manager)
{
    setUpSensor<PressSensorLbkResource>(AirSensorKind::pressure, false);
}

DuctHumiditySensorCouple::DuctHumiditySensorCouple(const Bam::Enginery *record, Providers &providers,
                                                   Synchronizer::IKiroManager *manager)
    : AirSensorCouple(record, providers, manager)
{
    setUpSensor<HumiSensorLbkResource>(AirSensorKind::humidity, false);
}

// Kept from the device: the thermo sensor's failure takes set and reset
// (the demo uses it to show the alert).
ThermoSensorCouple::ThermoSensorCouple(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *manager)
    : AirSensorCouple(record, providers, manager)
{
    const int kind = sensorType();
    // An unknown type is kept at -1 explicitly: ductThermo + -1 need not be negative and could
    // pass the check in setUp as another kind.
    setUpSensor<TmpSensorLbkResource>(kind < 0 ? -1 : AirSensorKind::ductThermo + kind, true);
}

} // namespace Quor::Ferlo::Logic::Entities
