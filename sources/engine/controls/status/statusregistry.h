#pragma once

namespace Quor::Ferlo::Logic::Entities {
struct EntityCreators;
}

namespace Quor::Ferlo::Engine::Controls {

// The status-bar buttons of scenarios, portals and dashboards that a
// location lists.
void registerStatusControls(Logic::Entities::EntityCreators &creators);
// The status-bar controls QML creates (demo mode, operation report,
// network save, door-phone panel); also files the location buttons in the
// process-wide entity table, once.
void registerStatusControlTypes();

} // namespace Quor::Ferlo::Engine::Controls
