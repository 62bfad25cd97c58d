/*
 * Ties the Air group's MQTT topics to its user count, and sets up the demo couple and the air
 * pipe. The first subscribe stores the topic list that the last unsubscribe hands back, so both
 * overrides must stay paired. The couple and the pipe take their first user themselves, under the
 * variable mutex, as the last step of construction.
 */
#include "logic/entities/climate/airsubginery.h"

#include "logic/entities/climate/airkinds.h"
#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

AirObject::AirObject(const Bam::Subginery *record, EngineryList &engineries, const EngineryList &units,
                     Synchronizer::IKiroManager *manager)
    : SubgineryObjTemplate(record, engineries, manager), m_units(units)
{
}

AirObject::~AirObject()
{
    // Called in this destructor because virtual calls made from a base destructor no longer reach
    // the overrides above.
    dropUsers();
}

int AirObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    // The option is read only on the step from no user to one; unsubscribe relies on m_subscribed
    // instead.
    if (count == 1 && EntityOptions::current().usesTolvexProtoOverMqtt()) {
        m_topics = subscribeTopics({});
        m_subscribed = true;
    }
    return count;
}

int AirObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    if (count == 0 && m_subscribed) {
        unsubscribeTopicList(m_topics);
        m_topics.clear();
        m_subscribed = false;
    }
    return count;
}

int AirObject::classId() const
{
    return Zenkot::ClassId::Air;
}

QList<QObject *> AirObject::ventilationUnits() const
{
    QList<QObject *> units;
    units.reserve(m_units.size());
    for (const QSharedPointer<EngineryShell> &unit : m_units)
        units.append(unit.data());
    // The raw pointers stay owned by the shared pointers in m_units.
    return units;
}

AirCouple::AirCouple(const Bam::Subginery *record, const Children &children, Synchronizer::IKiroManager *session)
    : SubgineryCplTemplate(record, children, session)
{
    QMutexLocker lock(variableMutex());
    subscribe();
}

int AirCouple::classId() const
{
    return Zenkot::ClassId::Air;
}

AirPipeObject::AirPipeObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager)
    : EngineryObjTemplate(record, providers, manager)
{
    insertValidity(-1);
    setValid(-1, true);
    QMutexLocker lock(variableMutex());
    subscribe();
}

AirPipeObject::~AirPipeObject()
{
    dropUsers();
}

int AirPipeObject::flowKind() const
{
    return flowKindOf(type(), Bam::EngineryType::InflowAirPipe, Bam::EngineryType::OutflowAirPipe);
}

} // namespace Quor::Ferlo::Logic::Entities
