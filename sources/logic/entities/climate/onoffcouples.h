#pragma once

#include "logic/entities/climate/climatecouple.h"
#include "zenkot/units/jilbklighting.h"

namespace Quor::Ferlo::Logic::Entities {

// Equipment that is only switched, as the demo plays it: off at first, no
// motion of its own. The fan and the heated floor answer as a
// thermoregulator's on function does (acknowledgement 10 ms ahead, the new
// state 40 ms ahead; or commands 0 and 1, state 2). The duct humidifier
// leaves the whole answer to its unit (acknowledgement 300 ms, state 1200 ms
// ahead), in every mode; its on flag stays false.
class OnOffCouple : public ClimateCplTemplate<Bam::Attributes>, public Zenkot::JILbkOn
{
public:
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool on, bool fromAttributes, const QUuid &requestId) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    bool on() const override { return m_unit.value; }

protected:
    OnOffCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager, int classId,
                bool itemsOnly);

private:
    Zenkot::LbkFUnit<bool> m_unit;
    int m_classId;
    bool m_itemsOnly;
};

class FanCouple : public OnOffCouple
{
public:
    static constexpr const char *className = "FanCouple";
    FanCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class HeatedFloorCouple : public OnOffCouple
{
public:
    static constexpr const char *className = "HeatedFloorCouple";
    HeatedFloorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

class DuctHumidifierCouple : public OnOffCouple
{
public:
    static constexpr const char *className = "DuctHumidifierCouple";
    DuctHumidifierCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);
};

} // namespace Quor::Ferlo::Logic::Entities
