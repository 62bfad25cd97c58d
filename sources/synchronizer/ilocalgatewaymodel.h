#pragma once

#include "synchronizer/variable.h"

#include <QVector>

namespace Quor::Ferlo::Zenkot {
class SynItem;
} // namespace Quor::Ferlo::Zenkot

namespace Quor::Ferlo::Synchronizer {

// What the local gateway emulation asks of the gateway-side live model after
// every INIT answer: the initial state of its couples, list by list, and the
// start of the enginery couples. The model object that the gateway service
// holds implements it next to QObject.
class ILocalGatewayModel
{
public:
    // The couple lists of the model, each in creation order.
    enum class Couples { Providers, Engineries, Subgineries };

    virtual ~ILocalGatewayModel() = default;

    // The initial variables of every couple of the list, in list order
    // (providers have none).
    virtual QVector<Variable> initialVariables(Couples couples) = 0;
    // The initial items of every couple of the list, in list order; new
    // items the caller takes over.
    virtual QVector<Zenkot::SynItem *> initialItems(Couples couples) = 0;
    // Calls start on every enginery couple, in list order (the simulated
    // sensors begin their periodic readings there).
    virtual void startEngineries() = 0;
};

} // namespace Quor::Ferlo::Synchronizer
