#pragma once

namespace Quor::Ferlo::Engine {

// Installs the shell's side of the settings' UI interface: the language pack
// and the root UI control's message bar, whichever instances exist at a call.
void installOptionsUi();

} // namespace Quor::Ferlo::Engine
