#pragma once

#include "logic/entities/climate/itemequipmentcouple.h"
#include "logic/entities/loopback/loopbackengine.h"
#include "zenkot/units/jilbkclimate.h"
#include "zenkot/units/jilbklighting.h"

namespace Quor::Ferlo::Logic::Entities {

class OnOffLbkResource;

// A duct fan as the demo plays it: on at full velocity, 50.04 Hz, 5.23 A.
// Switching runs the velocity down or up by 10 % every 360 ms; below 70 %
// the fan reports no pressure drop. Running time, frequency, current and
// overheat keep their values and refuse writes. Chart requests are answered
// from the recorded on/off history, which ends on and takes every switch.
class DuctFanCouple : public ItemEquipmentCouple,
                      public Zenkot::JILbkOn,
                      public Zenkot::JILbkDuctFan,
                      public Zenkot::JILbkPressureFeedback
{
public:
    static constexpr const char *className = "DuctFanCouple";
    // The velocity below which the fan builds no pressure.
    static constexpr int pressureThreshold = 6999;

    DuctFanCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
    ~DuctFanCouple() override;

    int flowKind() const;

    QVector<Zenkot::SynItem *> stateItems() override;

    bool on() const override { return m_on.value; }
    uint runningTime() const override { return m_runningTime.value; }
    uint converterFrequency() const override { return m_frequency.value; }
    uint converterAmperage() const override { return m_amperage.value; }
    quint16 velocityLevel() const override { return m_velocity.value; }
    bool overheat() const override { return m_overheat.value; }
    bool noPressureDrop() const override { return m_noPressureDrop.value; }

    LoopbackEngine *engine() const { return m_engine; }
    OnOffLbkResource *resource() const { return m_resource; }

private:
    void onSwitch(const QUuid &request);
    void onVelocityLevelChanged(const QUuid &request, int previous, int value);
    int classOf(int function) const;

    Zenkot::LbkFUnit<bool> m_on;
    Zenkot::LbkFUnit<uint> m_runningTime;
    Zenkot::LbkFUnit<uint> m_frequency;
    Zenkot::LbkFUnit<uint> m_amperage;
    Zenkot::LbkFUnit<quint16> m_velocity;
    Zenkot::LbkFUnit<bool> m_overheat;
    Zenkot::LbkFUnit<bool> m_noPressureDrop;
    Zenkot::LbkDataSetFUnit m_chart;
    // Children of the couple; deleted first by the destructor.
    LoopbackEngine *m_engine;
    OnOffLbkResource *m_resource = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
