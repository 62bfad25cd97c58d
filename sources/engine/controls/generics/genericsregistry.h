#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of the seven generic kinds (enginery types 64 to 70).
void registerGenericsControls(MnemoControlCreators &creators);
// Their labels: every kind but the editor.
void registerGenericsLabels(MnemoLabelControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
