#pragma once

#include <QObject>

namespace Quor::Ferlo::Logic {

// Where the UI session's project stands: none, archive being read, archive
// read (waiting for a project user), live model running.
class ProjectStatus
{
    Q_GADGET

public:
    enum Enum : int { Empty = 0, Loading = 1, Loaded = 2, Active = 3 };
    Q_ENUM(Enum)
};

// How the running project's connection to its controller stands, as the
// header shows it: none (no project source running), connecting (a load
// waits for the controller), connected, lost while a project runs (the
// client is retrying), or failed (the last load ended without a project; it
// stays so until the next load starts).
class ConnectionState
{
    Q_GADGET

public:
    enum Enum : int { None = 0, Connecting = 1, Connected = 2, Lost = 3, Failed = 4 };
    Q_ENUM(Enum)
};

} // namespace Quor::Ferlo::Logic

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ProjectStatus::Enum)
Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ConnectionState::Enum)
