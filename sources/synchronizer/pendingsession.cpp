/*
 * Moves the session state in a fixed order: the value, the stateAssigned hook, then the signals,
 * so that listeners already read the new state. isActiveChanged comes from the session's own slot,
 * which the constructor connects to stateChanged.
 */
#include "synchronizer/pendingsession.h"

namespace Quor::Ferlo::Synchronizer {

PendingSession::PendingSession(QObject *parent)
    : SessionBase(parent)
    , m_id(QUuid::createUuid())
{
    // Queued deliveries across threads need the type registered.
    qRegisterMetaType<PendingSession::State>("Synchronizer::PendingSession::State");
    qRegisterMetaType<PendingSession::State>("PendingSession::State");
    qRegisterMetaType<PendingSession::State>();
    connect(this, &PendingSession::stateChanged, this, &PendingSession::onStateChanged);
}

PendingSession::~PendingSession()
{
    disconnect(this, &PendingSession::stateChanged, this, &PendingSession::onStateChanged);
}

void PendingSession::onStateChanged(State state)
{
    switch (state) {
    case Inactive:
        emit isActiveChanged(false);
        break;
    case Active:
        emit isActiveChanged(true);
        break;
    case Ready:
        break;
    }
}

void PendingSession::setState(State state)
{
    // Taken before the assignment, because isReady() reads m_state: Ready to Inactive emits
    // isReadyChanged(false), Inactive to Active emits none.
    const bool wasReady = isReady();
    m_state = state;
    stateAssigned(state);
    emit stateChanged(state);
    if (isReady() != wasReady)
        emit isReadyChanged(isReady());
}

void PendingSession::stateAssigned(State)
{
}

} // namespace Quor::Ferlo::Synchronizer
