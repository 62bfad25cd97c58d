#pragma once

#include "logic/entities/subginerycouple.h"
#include "logic/entities/subgineryobject.h"

namespace Quor::Ferlo::Logic::Entities {

// The generics group: no units and no aggregate; over MQTT with the Tolvex
// protocol it asks for the group's state topics while it has users.
class GenericsObject : public SubgineryObjTemplate<Bam::Attributes>
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "GenericsObject";

    using SubgineryObjTemplate::SubgineryObjTemplate;
    ~GenericsObject() override { dropUsers(); }

    int subscribe() override;
    int unsubscribe() override;
    int classId() const override;

private:
    // The topics the first user subscribed (none without Tolvex over MQTT).
    QStringList m_topics;
};

// The group in the demo model; it adds nothing to the initial state.
class GenericsCouple : public SubgineryCplTemplate<Bam::Attributes>
{
public:
    static constexpr const char *className = "GenericsCouple";

    GenericsCouple(const Bam::Subginery *record, const Children &children, Synchronizer::IKiroManager *session);

    int classId() const override;
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }
};

} // namespace Quor::Ferlo::Logic::Entities
