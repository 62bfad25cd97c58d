/*
 * Leaves the counting of users to the base class and acts on the count it returns: 1 may ask for
 * topics, 0 gives them back.
 */
#include "logic/entities/climate/waterobject.h"

#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

WaterObject::~WaterObject()
{
    // Runs while m_topics still exists; from a base destructor, virtual calls would no longer
    // reach unsubscribe() below.
    dropUsers();
}

int WaterObject::classId() const
{
    return Zenkot::ClassId::Water;
}

int WaterObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    if (count == 1 && m_topics.isEmpty() && usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

int WaterObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    if (count == 0 && !m_topics.isEmpty()) {
        unsubscribeTopicList(m_topics);
        m_topics.clear();
    }
    return count;
}

} // namespace Quor::Ferlo::Logic::Entities
