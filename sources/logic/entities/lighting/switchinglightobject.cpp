/*
 * Builds the relay lamp's object: the shared lighting base takes the switch route, and this class
 * adds the measured power before subscribing.
 */
#include "logic/entities/lighting/switchinglightobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// SwitchingLightCouple takes the same indexes, 0 and 3 for on, 1 and 4 for off, so keep the two in
// step.
const SwitchRoute switchingLightObjectRoute{C::SwitchingLight_On, C::SwitchingLight_GroupLevel, false, 0, 1, 3, 4};

} // namespace

SwitchingLightObject::SwitchingLightObject(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : GLightingObject(record, providers, manager, switchingLightObjectRoute)
{
    m_power.setClassId(C::SwitchingLight_Power);
    followValidity(m_on, 2);
    m_power.setParent(this);
    states().add(&m_power, C::SwitchingLight_Power, 5,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_power, value.toInt(), valid, time);
                 });
    subscribeFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
