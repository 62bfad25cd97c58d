/*
 * Keeps the on/off aggregates of a subginery in step with its children and switches groups of
 * couples. The caller owns the flags: both update methods recompute them from isOn, leave them
 * alone when there are no children, and report only a change.
 */
#include "logic/entities/subginerycouple.h"

#include "logic/entities/enginerycouple.h"
#include "zenkot/atomdata.h"

namespace Quor::Ferlo::Logic::Entities {

void SubgineryCouple::updateAggregate(const Couples &children, int id, bool &state, bool allOn,
                                      const QUuid &requestId, bool publishChange)
{
    if (children.isEmpty())
        return;
    bool value = true;
    for (const QSharedPointer<EngineryCouple> &child : children) {
        // With allOn false, one child that is on makes the aggregate false. A null child counts
        // neither way.
        if (child && child->isOn() != allOn) {
            value = false;
            break;
        }
    }
    if (value == state)
        return;
    state = value;
    if (!publishChange)
        return;
    if (requestId.isNull())
        postLocalBool(id, state);
    else
        publish(id, &requestId, 40, new Zenkot::AtomData<bool>(state), false);
}

void SubgineryCouple::updateAggregates(const Couples &children, int classId, bool &allOnState, bool &allOffState,
                                       const QUuid &requestId, bool publishChange)
{
    if (children.isEmpty())
        return;
    bool on = true;
    bool off = true;
    for (const QSharedPointer<EngineryCouple> &child : children) {
        if (!child)
            continue;
        const bool isOn = child->isOn();
        on = on && isOn;
        off = off && !isOn;
    }
    if (on == allOnState && off == allOffState)
        return;
    // Stored even when nothing is published, so a repeated call with the same children does not
    // publish the change later.
    allOnState = on;
    allOffState = off;
    // With one child on and one off both flags are false, hence equal, and the published false is
    // flagged inconsistent.
    if (publishChange && !requestId.isNull())
        publish(classId, &requestId, 40, new Zenkot::AtomData<bool>(allOnState), allOnState == allOffState);
}

void switchCouples(const Couples &couples, bool on, bool fromAttributes, const QUuid &requestId, bool emitState)
{
    const QByteArray request = requestId.toByteArray();
    for (const QSharedPointer<EngineryCouple> &couple : couples) {
        if (!couple)
            continue;
        couple->switchState(on, fromAttributes, requestId);
        if (emitState)
            emit couple->stateChanged(couple.data(), request);
    }
}

} // namespace Quor::Ferlo::Logic::Entities
