#pragma once

#include "logic/entities/lighting/levelcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo dynamic light: its level is the scenario index (0 is off),
// switching on runs the last scenario. A light with fewer than two
// scenarios starts off at index 0 and never goes past it.
class DynamicLightCouple : public GLevelCouple<Bam::DynamicLightAttributes, unsigned int, bool>,
                           public Zenkot::JILbkScenarioSwitch
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "DynamicLightCouple";

    DynamicLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                       const QSharedPointer<HistoryCouple> &history);

    // 1 .. n - 1 for n scenarios; 0 with fewer than two.
    QVariant demoValue() const override;
    uint lowerLimit() const override { return 0; }
    uint upperLimit() const override { return maxValue(); }
    unsigned int minValue() const { return 0; }
    unsigned int maxValue() const { return scenarioCount() > 0 ? scenarioCount() - 1 : 0; }
    uint scenarioCount() const;

    bool groupOn() const override { return m_groupUnit.value; }
    quint8 index() const override { return m_levelUnit.value; }
    void setIndex(uint index, const QUuid &request) { setLevel(index, request); }
};

} // namespace Quor::Ferlo::Logic::Entities
