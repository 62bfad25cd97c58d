#pragma once

#include "logic/entities/engineryshell.h"

namespace Quor::Ferlo::Logic::Entities {

// The client-side enginery object: mirrors a device.
class EngineryObject : public EngineryShell
{
    Q_OBJECT

public:
    using EngineryShell::EngineryShell;
};

// The base of the client-side enginery kinds: A is the kind's attribute
// record (attributes() is null when the record's block is of another type),
// V names its value type (bool, unsigned int, QRGBPair, QRGBWData, QTWPair
// or void).
template<typename A, typename V>
class EngineryObjTemplate : public AttributedShell<EngineryObject, A>
{
public:
    using ValueType = V;
    using AttributedShell<EngineryObject, A>::AttributedShell;
};

} // namespace Quor::Ferlo::Logic::Entities
