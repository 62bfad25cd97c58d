#pragma once

namespace Quor::Ferlo::Zenkot {

// Registers the channel classes and StoreType in the QML module "Ferlo" 1.0,
// all uncreatable: QML reads channels the live objects hand out and compares
// states (StoreType.IsValid), it never makes either.
void registerUnitQmlTypes();

} // namespace Quor::Ferlo::Zenkot
