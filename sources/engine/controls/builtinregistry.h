#pragma once

// Where the equipment families' controls join the engine. The creator
// tables are filled by registerBuiltinControls (mnemo/mnemocontrolfactory.h)
// and registerBuiltinLabels (mnemo/mnemolabelcontrol.h), defined beside this.
namespace Quor::Ferlo::Engine {

// The families' control classes that QML names, in the module "Ferlo 1.0";
// part of registerQmlTypes.
void registerBuiltinControlTypes();

} // namespace Quor::Ferlo::Engine
