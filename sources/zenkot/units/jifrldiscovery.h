#pragma once

#include "zenkot/units/frlinstances.h"

// The client-side function-unit interfaces. A live object implements the
// ones of its functions; code that knows it only as an entity reaches a unit
// through a dynamic downcast to the interface (null when not implemented).
// An accessor never returns null; the unit lives as long as the object.
namespace Quor::Ferlo::Zenkot {

// Whether the device answers a discovery; the base of the lighting-area and
// the configurable DALI interfaces.
class JIFRLDiscovery
{
public:
    virtual FRLFUnit<bool, 1> *discovery() = 0;
    virtual ~JIFRLDiscovery() {}
};

} // namespace Quor::Ferlo::Zenkot
