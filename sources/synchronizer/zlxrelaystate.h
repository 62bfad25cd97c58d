#pragma once

#include <QString>
#include <QUuid>

#include <functional>

namespace Quor::Ferlo::Synchronizer {

// What the gateway service's traffic paths need to know of the service at
// the moment they run; built by the service for each call, so the paths hold
// no copy of the service's state.
struct ZlxRelayState
{
    // A BROKER source (relay) rather than a local one (emulation).
    bool broker = false;
    // False until a project is loaded; the relay then does nothing.
    bool hasProject = false;
    int projectId = 0;
    // Names this client in the reply and request topics.
    QUuid session;
    quint32 archiveCrc = 0;
    // The EngineryType or SubgineryType key of an entity id (empty when
    // unknown); used for the controller-protocol command topics.
    std::function<QString(int)> entityTypeName;
};

} // namespace Quor::Ferlo::Synchronizer
