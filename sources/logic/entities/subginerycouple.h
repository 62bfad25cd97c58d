#pragma once

#include "logic/entities/subgineryshell.h"
#include "synchronizer/variable.h"

#include <QUuid>

namespace Quor::Ferlo::Zenkot {
class SynItem;
}

namespace Quor::Ferlo::Logic::Entities {

class EngineryCouple;
using Couples = QVector<QSharedPointer<EngineryCouple>>;

// The gateway-side subginery couple and its on/off aggregates over its
// children.
class SubgineryCouple : public SubgineryShell
{
    Q_OBJECT

public:
    using SubgineryShell::SubgineryShell;

    virtual QVector<Zenkot::SynItem *> stateItems() = 0;
    virtual QVector<Synchronizer::Variable> stateVariables() = 0;

    // state = AND of the children's isOn (allOn) or of their not-isOn; on a
    // change and publishChange, posted as variable index id (null
    // requestId) or published to class id id (40 ms after now).
    void updateAggregate(const Couples &children, int id, bool &state, bool allOn, const QUuid &requestId,
                         bool publishChange);
    // Both aggregates in one pass; on a change, publishChange and a request
    // id, allOnState is published to classId, flagged inconsistent when the
    // children are mixed.
    void updateAggregates(const Couples &children, int classId, bool &allOnState, bool &allOffState,
                          const QUuid &requestId, bool publishChange);
};

// The base of the gateway-side subginery kinds; A is Bam::Attributes or
// Bam::ClimateAttributes.
template<typename A>
class SubgineryCplTemplate : public AttributedShell<SubgineryCouple, A>
{
public:
    using AttributedShell<SubgineryCouple, A>::AttributedShell;
};

// Switches every couple in order; emitState makes each couple emit
// stateChanged with the request id's text after it switched.
void switchCouples(const Couples &couples, bool on, bool fromAttributes, const QUuid &requestId, bool emitState);

} // namespace Quor::Ferlo::Logic::Entities
