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
        subscribeTopics({});
    return count;
}

int TopicGroupObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    if (count == 0 && usesTolvexProtoOverMqtt())
        unsubscribeTopics({});
    return count;
}

} // namespace Quor::Ferlo::Logic::Entities
