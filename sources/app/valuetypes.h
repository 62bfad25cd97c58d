#pragma once

namespace Quor::Ferlo {
// Registers the value types with the meta-type system under their class names.
void registerValueTypes();
} // namespace Quor::Ferlo
