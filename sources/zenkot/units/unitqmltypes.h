#pragma once

namespace Quor::Ferlo::Zenkot {

// Registers the channel classes, StoreType and the list entries NamedAlert
// and NamedValue in the QML module "Ferlo" 1.0, all uncreatable: QML reads
// channels the live objects hand out and compares states (StoreType.IsValid),
// it never makes any of them.
void registerUnitQmlTypes();

} // namespace Quor::Ferlo::Zenkot
