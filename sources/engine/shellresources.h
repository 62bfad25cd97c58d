#pragma once

namespace Quor::Ferlo::Engine {

// Registers the resources written at build time: the skin files
// (":/Classic/Skins/") and the cue sounds (":/Sound/"). Safe to call more
// than once; the view and the audio cues call it, and so may tests.
void initShellResources();

} // namespace Quor::Ferlo::Engine
