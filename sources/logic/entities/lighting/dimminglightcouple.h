#pragma once

#include "logic/entities/lighting/levelcouple.h"
#include "logic/entities/loopback/kindresources.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo dimmer: on and a level within the attributes' limits.
class DimmingLightCouple : public GLevelCouple<Bam::DimmingLightAttributes, unsigned int, quint8>,
                           public Zenkot::JILbkRawDimmer
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "DimmingLightCouple";

    DimmingLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                       const QSharedPointer<HistoryCouple> &history);
    ~DimmingLightCouple() override;

    // 90..100, then 0 at or below the lower limit, at most the upper one.
    QVariant demoValue() const override;
    uint lowerLimit() const override { return attributes() ? attributes()->lowerLimit : 0; }
    uint upperLimit() const override { return attributes() ? attributes()->upperLimit : 0; }
    unsigned int minValue() const { return 0; }
    unsigned int maxValue() const { return upperLimit(); }

    quint8 level() const override { return m_levelUnit.value; }
    quint8 groupLevel() const override { return m_groupUnit.value; }

    // Made on first use: only a subginery that aggregates its lamps asks.
    EngLbkResource *chartResource() override;

private:
    LampChart m_chart;
};

} // namespace Quor::Ferlo::Logic::Entities
