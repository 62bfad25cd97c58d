/*
 * Posts the mechanics group's commands as local booleans and binds its three state flags to their
 * indices. The first subscribe may also request topics, whose list is kept in m_topics until the
 * last unsubscribe. A command changes no flag here; the flags follow the variables reported back.
 */
#include "logic/entities/shading/mechanicsobject.h"

#include "logic/entities/entityoptions.h"
#include "logic/entities/shading/olderindices.h"

namespace Quor::Ferlo::Logic::Entities {

using namespace OlderShading;

MechanicsObject::MechanicsObject(const Bam::Subginery *record, const Children &members,
                                 Synchronizer::IKiroManager *session)
    : VariableChannels(record, members, session)
{
    addFlag(m_opened, GroupIsOpened, true);
    addFlag(m_closed, GroupIsClosed, true);
    addFlag(m_stopped, GroupIsStopped, true);
}

MechanicsObject::~MechanicsObject()
{
    dropUsers();
}

int MechanicsObject::subscribe()
{
    const int count = VariableChannels::subscribe();
    if (count == 1 && EntityOptions::current().usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

// The use count is read before the base call gives up this use, so 1 here means that the last use
// is ending.
int MechanicsObject::unsubscribe()
{
    // The topics go before the variables, as they came after them.
    if (useCount() == 1) {
        unsubscribeTopicList(m_topics);
        m_topics.clear();
    }
    return VariableChannels::unsubscribe();
}

void MechanicsObject::open()
{
    postLocalBool(GroupOpen, true);
}

void MechanicsObject::close()
{
    postLocalBool(GroupClose, true);
}

void MechanicsObject::stop()
{
    postLocalBool(GroupStop, true);
}

} // namespace Quor::Ferlo::Logic::Entities
