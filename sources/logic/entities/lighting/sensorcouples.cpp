/*
 * Simulates the light and presence sensors for the demo, in two protocols: with items, units
 * answer by class id, otherwise numbered variables are used. A command from either side ends in
 * switchState(), which stores the new state and publishes it in the protocol in use, and the
 * caller then announces the result. The leaf constructors add their own readings and subscribe
 * last.
 */
#include "logic/entities/lighting/sensorcouples.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

} // namespace

SensorCouple::SensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                           const QSharedPointer<HistoryCouple> &history)
    : DemoCouple(record, providers, manager, history)
    , m_onClass(type() == Bam::EngineryType::PresenceSensor ? C::PresenceSensor_On : C::LightSensor_On)
{
    addUnit(m_onUnit, m_onClass, 1, 10, [this](const QUuid &request) {
        const bool on = m_onUnit.value;
        journal(m_onClass, on);
        switchState(on, true, request);
        announce(request);
    });
    setCommandIndexes({0, 1});
}

void SensorCouple::ProcessVariable(int index, bool valid, const Synchronizer::Value &, const QDateTime &, bool)
{
    // Index 0 means on and 1 means off; the value sent along is never read.
    if (!valid || (index != 0 && index != 1))
        return;
    switchState(index == 0, false, QUuid());
    announceVariable();
}

void SensorCouple::switchState(bool on, bool, const QUuid &request)
{
    // A repeated command publishes nothing, though the callers still announce it.
    if (on == m_on)
        return;
    m_on = on;
    if (couplesUseItems()) {
        m_onUnit.value = on;
        publishItem<bool>(m_onClass, on, request);
    } else {
        postLocalBool(2, on);
    }
}

QVector<Zenkot::SynItem *> SensorCouple::stateItems()
{
    return couplesUseItems() ? unitStateItems() : QVector<Zenkot::SynItem *>();
}

QVector<Synchronizer::Variable> SensorCouple::stateVariables()
{
    if (couplesUseItems())
        return {};
    // The on state holds index 2, so the kind's readings start at 3.
    return QVector<Synchronizer::Variable>{stateVariable(2, boolValueOf(m_on))} + readingVariables();
}

LightSensorCouple::LightSensorCouple(const Bam::Enginery *record, Providers &providers,
                                     Synchronizer::IKiroManager *manager, const QSharedPointer<HistoryCouple> &history)
    : SensorCouple(record, providers, manager, history)
{
    addReportingUnit(m_luminosity, C::LightSensor_CurrentLuminosity);
    // Subscribing waits for the leaf class, since readingVariables() is still pure virtual while
    // SensorCouple is being built.
    subscribeFirst();
}

QVector<Synchronizer::Variable> LightSensorCouple::readingVariables() const
{
    return {stateVariable(3, intValueOf(0))};
}

PresenceSensorCouple::PresenceSensorCouple(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager,
                                           const QSharedPointer<HistoryCouple> &history)
    : SensorCouple(record, providers, manager, history)
{
    addReportingUnit(m_presence, C::PresenceSensor_CurrentPresence);
    addReportingUnit(m_holdTime, C::PresenceSensor_HoldTime);
    subscribeFirst();
}

QVector<Synchronizer::Variable> PresenceSensorCouple::readingVariables() const
{
    // Order and types match PresenceSensorObject, which reads 3 as a flag and 4 as a number.
    return {stateVariable(3, boolValueOf(false)), stateVariable(4, intValueOf(0))};
}

} // namespace Quor::Ferlo::Logic::Entities
