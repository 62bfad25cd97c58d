#pragma once

#include <QString>
#include <QVariantMap>

#include <vector>

namespace Quor::Ferlo::Logic::Entities {
class ChartAssistant;
}

namespace Quor::Ferlo::Engine {
class ModalBar;
}

// The chart bar the scene controls open over a list of chart assistants.
namespace Quor::Ferlo::Engine::Controls {

constexpr const char *chartBarName = "Classic/Common/Bars/ModalBars/Centered/DynamicGraphsModalBar";

// Creates and opens the chart bar with the assistants (as "chartDSOwners")
// beside options; null without a root or when the bar cannot be made.
ModalBar *openChartBar(const std::vector<Logic::Entities::ChartAssistant *> &assistants,
                       QVariantMap options = {});

// pattern with only its "%1" replaced by the language text of key, so that
// a following "%" or sign stays as written.
QString chartCaption(const char *pattern, const char *key);

} // namespace Quor::Ferlo::Engine::Controls
