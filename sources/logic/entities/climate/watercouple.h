#pragma once

#include "logic/entities/subginerycouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The water group as the demo plays it: no state of its own; its users are
// counted from birth.
class WaterCouple : public SubgineryCplTemplate<Bam::Attributes>
{
public:
    static constexpr const char *className = "WaterCouple";

    WaterCouple(const Bam::Subginery *record, const Children &children, Synchronizer::IKiroManager *manager);
    ~WaterCouple() override;

    int classId() const override;
    QVector<Zenkot::SynItem *> stateItems() override { return {}; }
    QVector<Synchronizer::Variable> stateVariables() override { return {}; }
};

} // namespace Quor::Ferlo::Logic::Entities
