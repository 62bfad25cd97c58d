/*
 * Answers for the client's KNX objects: the class id comes from the provider type or is fixed, and
 * the group addresses are read from the object's attribute record at each call. Nothing is cached
 * or changed here.
 */
#include "logic/entities/hardware/knx.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// A record without attributes gives a null string, so callers need no check of their own.
template<typename A>
QString stateOf(const A *attributes)
{
    return attributes ? attributes->state : QString();
}

template<typename A>
QString controlOf(const A *attributes)
{
    return attributes ? attributes->control : QString();
}

} // namespace

int KnxObject::classId() const
{
    return Zenkot::ClassId::Knx;
}

int KnxDmRlObject::classId() const
{
    // One class serves two provider types, so the record decides which id is reported.
    switch (record().type) {
    case Bam::ProviderType::KnxDimmer:
        return Zenkot::ClassId::KnxDimmer;
    case Bam::ProviderType::KnxRelay:
        return Zenkot::ClassId::KnxRelay;
    default:
        return 0;
    }
}

QString KnxDmRlObject::stateAddress() const
{
    return stateOf(attributes());
}

QString KnxDmRlObject::controlAddress() const
{
    return controlOf(attributes());
}

int KnxMotorObject::classId() const
{
    return Zenkot::ClassId::KnxMotor;
}

QString KnxMotorObject::stateAddress() const
{
    return stateOf(attributes());
}

QString KnxMotorObject::controlAddress() const
{
    return controlOf(attributes());
}

QString KnxMotorObject::stopAddress() const
{
    // Written out because the motor alone has a stop address.
    return attributes() ? attributes()->stop : QString();
}

int KnxTmpSensorObject::classId() const
{
    return record().type == Bam::ProviderType::KnxTemperatureSensor ? int(Zenkot::ClassId::KnxTemperatureSensor) : 0;
}

QString KnxTmpSensorObject::stateAddress() const
{
    return stateOf(attributes());
}

} // namespace Quor::Ferlo::Logic::Entities
