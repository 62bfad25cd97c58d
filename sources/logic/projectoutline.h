#pragma once

#include <QJsonObject>

namespace Quor::Ferlo::Logic::Entities {
class Project;
}

namespace Quor::Ferlo::Logic {

// What the outline page shows of a live project, until the scene draws it:
// {"title", "locations": [{"id", "name", "depth", "subgineries": [{"id",
// "name", "type", "engineries": [{"id", "name", "type"}]}]}]}. Locations come
// in tree order from the user's location down (children by id); types are
// the kinds' key names. An empty object without a project.
QJsonObject projectOutline(const Entities::Project *project, const QString &title);

} // namespace Quor::Ferlo::Logic
