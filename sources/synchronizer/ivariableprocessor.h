#pragma once

namespace Quor::Ferlo::Synchronizer {

class Variable;

// The entry of received framed-protocol variables into an entity. The
// variable manager calls process while it holds its mutex.
class IVariableProcessor
{
public:
    virtual ~IVariableProcessor() {}

    // initial is true for the first variable of the key delivered since the
    // key was registered or the connection was (re)established.
    virtual void process(const Variable &variable, bool initial) = 0;
};

} // namespace Quor::Ferlo::Synchronizer
