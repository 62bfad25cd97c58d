/*
 * Implements both sides of an Obrik network and of its dimmer. The network classes carry no units,
 * while each dimmer class lists ten units against obrikDimmerUnits and binds them to the
 * ObrikDimmer class ids. The client side then waits for its first user to register them; the
 * gateway side registers in its constructor.
 */
#include "logic/entities/hardware/obrik.h"

#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

int ObrikObject::classId() const
{
    return Zenkot::ClassId::Obrik;
}

ObrikCouple::ObrikCouple(const Bam::Manager *record, const ManagerShell::Providers &providers,
                         Synchronizer::IKiroManager *session)
    : ManagerCplTemplate(record, providers, session)
{
    // No units: the subscription only counts, as every couple's does.
    QMutexLocker lock(variableMutex());
    subscribe();
}

int ObrikCouple::classId() const
{
    return Zenkot::ClassId::Obrik;
}

ObrikDmObject::ObrikDmObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : UnitObjTemplate(record, session)
{
    // The order must follow obrikDimmerUnits: the compiler checks the count, but swapping two
    // units of one type, such as m_tempMin (22) and m_tempMax (23), still compiles and exchanges
    // their readings.
    units().addInOrder(obrikDimmerUnits, m_time, m_operTime, m_latitude, m_longitude, m_altitude, m_tilt,
                       m_illumination, m_temp, m_tempMin, m_tempMax);
    units().bind(Zenkot::ClassId::ObrikDimmer, this);
}

ObrikDmObject::~ObrikDmObject()
{
    // The topic and the readers go while the units exist.
    dropUsers();
}

int ObrikDmObject::classId() const
{
    return Zenkot::ClassId::ObrikDimmer;
}

QString ObrikDmObject::euiAddress() const
{
    return attributes() ? attributes()->devEui : QString();
}

ObrikDmCouple::ObrikDmCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : UnitCplTemplate(record, session)
{
    units().addInOrder(obrikDimmerUnits, m_time, m_operTime, m_latitude, m_longitude, m_altitude, m_tilt,
                       m_illumination, m_temp, m_tempMin, m_tempMax);
    units().bind(Zenkot::ClassId::ObrikDimmer, this, session);
    // Must follow bind, because registration skips units whose class id is still 0.
    subscribeSelf();
}

ObrikDmCouple::~ObrikDmCouple()
{
    dropUsers();
}

int ObrikDmCouple::classId() const
{
    return Zenkot::ClassId::ObrikDimmer;
}

} // namespace Quor::Ferlo::Logic::Entities
