#pragma once

#include "logic/entities/subgineryshell.h"

namespace Quor::Ferlo::Logic::Entities {

// The client-side subginery object; it stays unregistered (use count 0)
// until its location activates it.
class SubgineryObject : public SubgineryShell
{
    Q_OBJECT

public:
    using SubgineryShell::SubgineryShell;
};

// The base of the client-side subginery kinds; A is Bam::Attributes or
// Bam::ClimateAttributes.
template<typename A>
class SubgineryObjTemplate : public AttributedShell<SubgineryObject, A>
{
public:
    using AttributedShell<SubgineryObject, A>::AttributedShell;
};

} // namespace Quor::Ferlo::Logic::Entities
