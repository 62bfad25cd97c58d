#pragma once

namespace Quor::Ferlo::Logic::HardwareControls {

// The inspector pages' controls, in the module "Ferlo 1.0".
void registerHardwareControlTypes();

} // namespace Quor::Ferlo::Logic::HardwareControls
