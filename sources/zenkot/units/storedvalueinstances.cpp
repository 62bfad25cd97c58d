/*
 * Emits the single definition of StoredValue for each listed type and checks the list's length.
 */
#include "zenkot/units/storedvalueinstances.h"

namespace Quor::Ferlo {

#define PAVIK_STORED_VALUE(T) template class StoredValue<T>;
PAVIK_STORED_VALUE_TYPES(PAVIK_STORED_VALUE)
#undef PAVIK_STORED_VALUE

namespace {
#define PAVIK_COUNT_ONE(T) +1
constexpr int storedValueTypeCount = 0 PAVIK_STORED_VALUE_TYPES(PAVIK_COUNT_ONE);
#undef PAVIK_COUNT_ONE
// By group: 8 + 6 + 3 + 2 + 3 + 2 + 28 + 7 = 59.
static_assert(storedValueTypeCount == 59, "one instance per value type the units and channels hold");
} // namespace

} // namespace Quor::Ferlo
