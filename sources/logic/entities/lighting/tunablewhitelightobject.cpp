/*
 * Builds the object of a tunable white lamp on the shared lighting base. Level and temperature
 * each have a bound command that sends and a state callback that stores what the lamp reports,
 * while power is only reported. Setting a temperature goes through its unit to the bound command,
 * which picks an item or a local variable. The constructor wires everything up before it
 * subscribes.
 */
#include "logic/entities/lighting/tunablewhitelightobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The indexes in both routes are those TunableWhiteLightCouple accepts as commands, so a change
// here needs one there.
const SwitchRoute tunableWhiteLightObjectRoute{C::TunableWhiteLight_On, C::TunableWhiteLight_GroupLevel, false, 0, 1, 7, 8};
const LevelRoute levelRoute{C::TunableWhiteLight_BrightnessLevel, C::TunableWhiteLight_GroupLevel, 3, 9};

} // namespace

TunableWhiteLightObject::TunableWhiteLightObject(const Bam::Enginery *record, Providers &providers,
                                                 Synchronizer::IKiroManager *manager)
    : GLightingObject(record, providers, manager, tunableWhiteLightObjectRoute)
{
    m_level.setClassId(C::TunableWhiteLight_BrightnessLevel);
    m_temperature.setClassId(C::TunableWhiteLight_Temperature);
    m_power.setClassId(C::TunableWhiteLight_Power);
    followValidity(m_on, 2);
    // These keys equal the state indexes of the same units: 4 for level, 6 for temperature.
    followValidity(m_level, 4);
    followValidity(m_temperature, 6);
    bindCommand(m_level, 2000, [this](const QVariant &argument) {
        sendLevelArgument(*this, levelRoute, argument, lowerLimit());
    });
    bindCommand(m_temperature, 2000, [this](const QVariant &argument) {
        // An argument that can't become a 16-bit number is dropped without sending.
        if (!argument.canConvert<quint16>())
            return;
        const quint16 temperature = argument.value<quint16>();
        // Commands use index 5, while the lamp reports on 6.
        if (usesItemProtocol())
            sendSetItem<quint16>(*this, C::TunableWhiteLight_Temperature, temperature);
        else
            postLocalInt(5, temperature);
    });
    m_power.setParent(this);

    states().add(&m_level, C::TunableWhiteLight_BrightnessLevel, 4,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_level, quint8(value.toInt()), valid, time);
                 });
    states().add(&m_temperature, C::TunableWhiteLight_Temperature, 6,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_temperature, quint16(value.toInt()), valid, time);
                 });
    states().add(&m_power, C::TunableWhiteLight_Power, 10,
                 [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
                     storeReceived(m_power, value.toInt(), valid, time);
                 });
    subscribeFirst();
}

void TunableWhiteLightObject::setColor(uint temperature)
{
    if (temperature == currentTemperature())
        return;
    // Only the low 16 bits are kept: 70000 would go out as 4464.
    m_temperature.setValue(QVariant::fromValue(quint16(temperature % 65536)));
}

uint TunableWhiteLightObject::lowerLimit() const
{
    // With no attributes this and the getters below give 0.
    return attributes() ? attributes()->lowerLimit : 0;
}

uint TunableWhiteLightObject::upperLimit() const
{
    return attributes() ? attributes()->upperLimit : 0;
}

uint TunableWhiteLightObject::positionCount() const
{
    return attributes() ? attributes()->positionCount : 0;
}

uint TunableWhiteLightObject::warmestColor() const
{
    return attributes() ? attributes()->warmestColor : 0;
}

uint TunableWhiteLightObject::coolestColor() const
{
    return attributes() ? attributes()->coolestColor : 0;
}

} // namespace Quor::Ferlo::Logic::Entities
