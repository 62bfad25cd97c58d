#pragma once

#include "bam/entitykinds.h"

namespace Quor::Ferlo::Zenkot {

// What the gateway-side DALI code needs of a provider couple besides its
// function-unit interfaces: the kind of its project record, which decides
// the descriptor it is described by. The gateway-side provider couples
// implement it; the interfaces are then reached by cross-casting.
class ILbkProviderCouple
{
public:
    virtual Bam::ProviderType::Enum providerType() const = 0;
    virtual ~ILbkProviderCouple() {}
};

} // namespace Quor::Ferlo::Zenkot
