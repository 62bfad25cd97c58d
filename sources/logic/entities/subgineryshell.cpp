#include "logic/entities/subgineryshell.h"

#include "logic/entities/engineryshell.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/statetopics.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/pendingsession.h"

#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

SubgineryShell::SubgineryShell(const Bam::Subginery *record, const Children &children,
                               Synchronizer::IKiroManager *session)
    : SubgineryShell(record, children, session, ChildStates::Followed)
{
}

SubgineryShell::SubgineryShell(const Bam::Subginery *record, const Children &children,
                               Synchronizer::IKiroManager *session, ChildStates childStates)
    : EquShellTemplate<Bam::Subginery>(record, session)
    , m_children(children)
{
    if (childStates == ChildStates::Unfollowed)
        return;
    for (const QSharedPointer<EngineryShell> &child : qAsConst(m_children)) {
        if (child)
            connect(child.data(), &IEquipment::stateChanged, this, &SubgineryShell::onItemStateChanged);
    }
}

SubgineryShell::~SubgineryShell() = default;

QStringList SubgineryShell::stateTopics(int projectNumber, const QStringList &suffixes) const
{
    return stateTopicsFor({devId()}, classId(), projectNumber, suffixes);
}

int SubgineryShell::devId() const
{
    return EntityOptions::current().useTokenLocationID ? locationId() : id();
}

void SubgineryShell::activate()
{
    auto *pending = dynamic_cast<Synchronizer::PendingSession *>(session());
    {
        QMutexLocker lock(variableMutex());
        if (subscribe() != 1 || !pending)
            return;
    }
    m_readyConnection =
        connect(pending, &Synchronizer::PendingSession::isReadyChanged, this, &SubgineryShell::onIsReadyChanged);
    // Decision: a session that is already ready sends no change, so the
    // topics are asked for at activation; deactivate gives them back, so
    // each visit of a location costs one subscription and one release.
    if (pending->isReady())
        onIsReadyChanged(true);
}

void SubgineryShell::deactivate()
{
    {
        QMutexLocker lock(variableMutex());
        if (unsubscribe() != 0)
            return;
    }
    if (m_readyConnection) {
        disconnect(m_readyConnection);
        m_readyConnection = {};
    }
    unsubscribeTopicList(m_subscribedTopics);
    m_subscribedTopics.clear();
}

void SubgineryShell::onIsReadyChanged(bool ready)
{
    // A session that became ready again may talk to a new connection, which
    // holds none of the earlier subscriptions: they are asked for again.
    if (ready && EntityOptions::current().usesTolvexProtoOverMqtt())
        m_subscribedTopics = subscribeTopics({});
}

void SubgineryShell::onItemStateChanged(const QObject *, QByteArray)
{
}

} // namespace Quor::Ferlo::Logic::Entities
