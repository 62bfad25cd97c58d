/*
 * Simulates a scenario lamp on GLevelCouple by using the scenario index as its level. The
 * constructor picks a random starting scenario, sets the command indexes and only then subscribes.
 */
#include "logic/entities/lighting/dynamiclightcouple.h"

#include "system/conversions.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const LevelCoupleIds dynamicLightCoupleIds{C::DynamicLight_On, C::DynamicLight_ScenarioIndex, C::DynamicLight_GroupOn,
                         {0, 5}, {1, 6}, {3}};

} // namespace

DynamicLightCouple::DynamicLightCouple(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *manager,
                                       const QSharedPointer<HistoryCouple> &history)
    : GLevelCouple(record, providers, manager, history, dynamicLightCoupleIds)
{
    startFrom(demoValue().toUInt());
    setCommandIndexes({0, 1, 3, 5, 6});
    subscribeFirst();
}

uint DynamicLightCouple::scenarioCount() const
{
    return attributes() ? uint(attributes()->scenarios.size()) : 0;
}

QVariant DynamicLightCouple::demoValue() const
{
    const uint count = scenarioCount();
    if (count < 2)
        return 0u;
    // For four scenarios the remainder is 0..2 and the result 1..3, so index 0, which is off, is
    // not drawn. The check above also keeps the divisor from being 0 for a single scenario.
    return uint(System::randomValue()) % (count - 1) + 1;
}

} // namespace Quor::Ferlo::Logic::Entities
