/*
 * Compares records field by field, with the invalid flag and time stamp where a record has them,
 * so two NamedValue entries with equal values but different stamps count as different.
 */
#include "zenkot/units/storedrecords.h"

namespace Quor::Ferlo::Zenkot {

namespace {
bool sameFlag(const QSharedPointer<bool> &a, const QSharedPointer<bool> &b)
{
    // Two null flags are equal and one null flag differs from any set one, so null against false
    // is unequal. After this test both pointers can be dereferenced.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return *a == *b;
}
} // namespace

bool operator==(const NamedValue &a, const NamedValue &b)
{
    return a.name == b.name && a.value == b.value && a.invalid == b.invalid && a.timestamp == b.timestamp;
}

bool operator==(const NamedAlert &a, const NamedAlert &b)
{
    return a.name == b.name && a.object == b.object && a.invalid == b.invalid && a.timestamp == b.timestamp;
}

bool operator==(const GenericSurface &a, const GenericSurface &b)
{
    return a.signature == b.signature && a.fillColor == b.fillColor && a.edgeColor == b.edgeColor
           && sameFlag(a.useLight, b.useLight) && sameFlag(a.writeToDepth, b.writeToDepth)
           && a.invalid == b.invalid && a.timestamp == b.timestamp;
}

bool operator==(const BusFoundEvent &a, const BusFoundEvent &b)
{
    return a.total == b.total && a.scope == b.scope && a.value == b.value;
}

bool operator==(const BusGetResponce &a, const BusGetResponce &b)
{
    return a.value == b.value;
}

} // namespace Quor::Ferlo::Zenkot
