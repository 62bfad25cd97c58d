#pragma once

namespace Quor::Ferlo::Logic::Entities {

// The chart assistants and readers as QML sees them.
void registerChartQmlTypes();

} // namespace Quor::Ferlo::Logic::Entities
