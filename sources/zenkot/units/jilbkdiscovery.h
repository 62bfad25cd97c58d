#pragma once

// The gateway-side function-unit interfaces. A couple implements the ones of
// its functions; each getter returns, by value, the current value of one of
// the couple's gateway-side units at the moment of the call. Getters are
// const: the descriptor fillers read couples through const references.
namespace Quor::Ferlo::Zenkot {

class JILbkDiscovery
{
public:
    virtual bool discovery() const = 0;
    virtual ~JILbkDiscovery() {}
};

} // namespace Quor::Ferlo::Zenkot
