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

} // namespace Quor::Ferlo::Logic

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::ProjectStatus::Enum)
