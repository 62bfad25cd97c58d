#pragma once

namespace Quor::Ferlo::Engine {
struct MnemoControlCreators;
struct MnemoLabelControlCreators;
} // namespace Quor::Ferlo::Engine

namespace Quor::Ferlo::Engine::Controls {

// The scene controls of blinds, curtains and shutters (enginery types 32
// to 34), both generations.
void registerShadingControls(MnemoControlCreators &creators);
// Their position label (types 32 to 34).
void registerShadingLabels(MnemoLabelControlCreators &creators);

} // namespace Quor::Ferlo::Engine::Controls
