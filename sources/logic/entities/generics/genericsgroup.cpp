/*
 * Subscribes the generics group to its state topics for as long as it has users, and enters the
 * demo group as its own first user. The topic list is stored by the first subscribe() and consumed
 * by the last unsubscribe(), so the two calls must stay balanced.
 */
#include "logic/entities/generics/genericsgroup.h"

#include "logic/entities/entityoptions.h"
#include "zenkot/classid.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

int GenericsObject::subscribe()
{
    const int count = SubgineryObjTemplate::subscribe();
    // A second user raises the count to 2 and asks for no topics again.
    if (count == 1 && EntityOptions::current().usesTolvexProtoOverMqtt())
        m_topics = subscribeTopics({});
    return count;
}

int GenericsObject::unsubscribe()
{
    const int count = SubgineryObjTemplate::unsubscribe();
    // Exactly what the first user asked for, whatever the settings say now.
    if (count == 0) {
        unsubscribeTopicList(m_topics);
        m_topics.clear();
    }
    return count;
}

int GenericsObject::classId() const
{
    return Zenkot::ClassId::Generics;
}

GenericsCouple::GenericsCouple(const Bam::Subginery *record, const Children &children,
                               Synchronizer::IKiroManager *session)
    : SubgineryCplTemplate(record, children, session)
{
    QMutexLocker lock(variableMutex());
    subscribe();
}

int GenericsCouple::classId() const
{
    return Zenkot::ClassId::Generics;
}

} // namespace Quor::Ferlo::Logic::Entities
