#pragma once

#include "logic/entities/lighting/lightingcouple.h"
#include "logic/entities/loopback/kindresources.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo relay: on or off, starting on. A group level switches it on when
// not 0.
class SwitchingLightCouple : public GLightingCouple<Bam::BasicLightAttributes, void>,
                             public Zenkot::JILbkOn,
                             public Zenkot::JILbkGroupLevel
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "SwitchingLightCouple";

    SwitchingLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                         const QSharedPointer<HistoryCouple> &history);
    ~SwitchingLightCouple() override;

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool on, bool fromAttributes, const QUuid &request) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    // The on state, whatever the part.
    void publishState(int part, const QUuid &request) override;
    QVariant demoValue() const override { return true; }

    bool on() const override { return m_onUnit.value; }
    quint8 groupLevel() const override { return m_groupUnit.value; }

    // Made on first use: only a subginery that aggregates its lamps asks.
    EngLbkResource *chartResource() override;

private:
    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<quint8> m_groupUnit;
    LampChart m_chart;
};

} // namespace Quor::Ferlo::Logic::Entities
