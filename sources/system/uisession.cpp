#include "system/uisession.h"

namespace Quor::Ferlo::System {

void UISessionBase::sessionStateChanged(Synchronizer::PendingSession::State state)
{
    // Ready and any later state report nothing: a ready session already reads
    // as active.
    switch (state) {
    case Synchronizer::PendingSession::Inactive:
        onSessionDeactivated();
        break;
    case Synchronizer::PendingSession::Active:
        onSessionActivated();
        break;
    default:
        break;
    }
}

void UISessionBase::onSessionActivated()
{
    emit isActiveChanged(true);
}

void UISessionBase::onSessionDeactivated()
{
    emit isActiveChanged(false);
}

} // namespace Quor::Ferlo::System
