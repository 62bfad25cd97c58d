/*
 * Builds the simulated light sensor, presence sensor and push button. Each constructor registers
 * its kind's units, sets start values by plain assignment and ends with finish(), which binds the
 * units when there is a class id and then subscribes the couple.
 */
#include "logic/entities/hardware/dali2couples.h"

namespace Quor::Ferlo::Logic::Entities {

JointDali2LSCouple::JointDali2LSCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : Dali2KindCouple(record, session)
{
    units().addInOrder(Dali2KindUnit::lightSensor, m_eventFilter, m_deadTime, m_reportTime, m_hysteresis,
                       m_hysteresisMin, m_currentLuminosity);
    setStart({10, 4, 4});
    m_eventFilter.value = Zenkot::LSEventFilter::illuminanceLevelEvents;
    m_deadTime.value = 30;
    m_reportTime.value = 30;
    m_hysteresis.value = 5;
    m_hysteresisMin.value = 10;
    // Comes after the assignments, so the couple is subscribed with its start values in place;
    // m_currentLuminosity keeps its initial value.
    finish();
}

JointDali2LSCouple::~JointDali2LSCouple()
{
    // Called here because the kind's units are destroyed before any base destructor runs.
    dropUsers();
}

JointDali2PSCouple::JointDali2PSCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : Dali2KindCouple(record, session)
{
    using F = Zenkot::PSEventFilter;
    units().addInOrder(Dali2KindUnit::presenceSensor, m_eventFilter, m_deadTime, m_reportTime, m_holdTime,
                       m_currentPresence);
    setStart({2, 4, 3});
    m_eventFilter.value = F::occupiedEvents | F::vacantEvents;
    m_deadTime.value = 2;
    m_reportTime.value = 20;
    m_holdTime.value = 90;
    finish();
}

JointDali2PSCouple::~JointDali2PSCouple()
{
    dropUsers();
}

JointDali2BtnCouple::JointDali2BtnCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : Dali2KindCouple(record, session)
{
    using F = Zenkot::BtnEventFilter;
    units().addInOrder(Dali2KindUnit::pushButton, m_eventFilter, m_shortTime, m_shortTimeMin, m_doubleTime,
                       m_doubleTimeMin, m_repeatTime, m_stuckTime, m_lastEvent);
    setStart({1, 3, 1});
    // No double-press flag is among these, and m_doubleTime is left at its initial value although
    // m_doubleTimeMin gets 16.
    m_eventFilter.value = F::shortPressEvents | F::longPressStartEvents | F::longPressRepeatEvents
                          | F::longPressStopEvents | F::buttonStuckFreeEvents;
    m_shortTime.value = 25;
    m_shortTimeMin.value = 16;
    m_doubleTimeMin.value = 16;
    m_repeatTime.value = 8;
    m_stuckTime.value = 20;
    m_lastEvent.value = Zenkot::PBEvent::ButtonReleased;
    finish();
}

JointDali2BtnCouple::~JointDali2BtnCouple()
{
    dropUsers();
}

} // namespace Quor::Ferlo::Logic::Entities
