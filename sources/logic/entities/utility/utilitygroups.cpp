#include "logic/entities/utility/utilitygroups.h"

#include "logic/entities/entityoptions.h"

namespace Quor::Ferlo::Logic::Entities {

TopicGroupObject::~TopicGroupObject()
{
    dropUsers();
}

int TopicGroupObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    if (count == 1 && usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

int TopicGroupObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    // Exactly what the first user asked for, whatever the settings say now.
    if (count == 0) {
        unsubscribeTopicList(m_topics);
        m_topics.clear();
    }
    return count;
}

} // namespace Quor::Ferlo::Logic::Entities
