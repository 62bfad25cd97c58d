/*
 * Connects a dimmable lamp's on, level and power channels to the synchroniser. Level commands
 * leave through sendLevelArgument, while reported states come back through the handlers added to
 * states(), which store value, validity and time. The subscription comes last in the constructor,
 * after ids, command and handlers are in place.
 */
#include "logic/entities/lighting/dimminglightobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const SwitchRoute dimmingLightObjectRoute{C::DimmingLight_On, C::DimmingLight_GroupLevel, false, 0, 1, 5, 6};
const LevelRoute levelRoute{C::DimmingLight_BrightnessLevel, C::DimmingLight_GroupLevel, 3, 7};

} // namespace

DimmingLightObject::DimmingLightObject(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *manager)
    : GLightingObject(record, providers, manager, dimmingLightObjectRoute)
{
    m_level.setClassId(C::DimmingLight_BrightnessLevel);
    m_power.setClassId(C::DimmingLight_Power);
    followValidity(m_on, 2);
    // State 4 carries the level, so this key must match the index given to states().add below.
    followValidity(m_level, 4);
    bindCommand(m_level, 2000, [this](const QVariant &argument) {
        // The limit is read when a command runs, not when it is bound.
        sendLevelArgument(*this, levelRoute, argument, lowerLimit());
    });
    m_power.setParent(this);

    states().add(&m_level, C::DimmingLight_BrightnessLevel, 4,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_level, quint8(value.toInt()), valid, time);
                 });
    states().add(&m_power, C::DimmingLight_Power, 8,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_power, value.toInt(), valid, time);
                 });
    subscribeFirst();
}

uint DimmingLightObject::lowerLimit() const
{
    return attributes() ? attributes()->lowerLimit : 0;
}

uint DimmingLightObject::upperLimit() const
{
    return attributes() ? attributes()->upperLimit : 0;
}

uint DimmingLightObject::positionCount() const
{
    return attributes() ? attributes()->positionCount : 0;
}

quint8 DimmingLightObject::effectiveLevel() const
{
    // The comparison is strict: with a lower limit of 10, level 10 gives 0 and level 11 gives 11.
    return currentLevel() > lowerLimit() ? currentLevel() : 0;
}

} // namespace Quor::Ferlo::Logic::Entities
