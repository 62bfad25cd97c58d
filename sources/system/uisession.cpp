#include "system/uisession.h"

namespace Quor::Ferlo::System {

void UISessionBase::sessionStateChanged(Synchronizer::PendingSession::State state)
{
    // Ready and any later state report nothing: a ready session already reads
    // as active.
    switch (int(state)) {
    case 0:
        onSessionDeactivated();
        break;
    case 1:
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
