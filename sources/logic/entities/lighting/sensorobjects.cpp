/*
 * Gives the light and presence sensors their objects. States come in through callbacks registered
 * in the state table by class id and index, and each callback stores the value with its validity
 * and time. Commands leave only through the on unit's setter, as an item or as a local variable
 * depending on the protocol. The leaf constructors register their readings before they subscribe.
 */
#include "logic/entities/lighting/sensorobjects.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

int onClassOf(Bam::EngineryType::Enum type)
{
    // Any type other than the presence sensor counts as a light sensor.
    return type == Bam::EngineryType::PresenceSensor ? C::PresenceSensor_On : C::LightSensor_On;
}

} // namespace

SensorObject::SensorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager)
    : StateTableObject(record, providers, manager)
{
    const int onClass = onClassOf(type());
    m_on.setClassId(onClass);
    followValidity(m_on, 2);
    m_on.setParent(this);
    m_on.setSetter([this, onClass](const QVariant &argument) {
        if (!argument.canConvert<bool>())
            return;
        const bool on = argument.toBool();
        // Without items the index carries the choice and the payload stays true: off is sent as
        // true on index 1, not as false on 0.
        if (usesItemProtocol())
            sendSetItem<bool>(*this, onClass, on);
        else
            postLocalBool(on ? 0 : 1, true);
    });
    states().add(&m_on, onClass, 2, [this](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
        storeReceived(m_on, value.toBool(), valid, time);
    });
}

void SensorObject::addNumber(Zenkot::FRLFUnit<quint16, 1> &unit, int classId, int index)
{
    unit.setClassId(classId);
    // The callback keeps a reference to the unit, so pass a member of the object, never a local.
    states().add(&unit, classId, index, [&unit](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
        storeReceived(unit, quint16(value.toInt()), valid, time);
    });
}

void SensorObject::addFlag(Zenkot::FRLFUnit<bool, 1> &unit, int classId, int index)
{
    unit.setClassId(classId);
    states().add(&unit, classId, index, [&unit](const Synchronizer::Value &value, bool valid, const QDateTime &time) {
        storeReceived(unit, value.toBool(), valid, time);
    });
}

LightSensorObject::LightSensorObject(const Bam::Enginery *record, Providers &providers,
                                     Synchronizer::IKiroManager *manager)
    : SensorObject(record, providers, manager)
{
    addNumber(m_luminosity, C::LightSensor_CurrentLuminosity, 3);
    subscribeFirst();
}

PresenceSensorObject::PresenceSensorObject(const Bam::Enginery *record, Providers &providers,
                                           Synchronizer::IKiroManager *manager)
    : SensorObject(record, providers, manager)
{
    addFlag(m_presence, C::PresenceSensor_CurrentPresence, 3);
    addNumber(m_holdTime, C::PresenceSensor_HoldTime, 4);
    subscribeFirst();
}

} // namespace Quor::Ferlo::Logic::Entities
