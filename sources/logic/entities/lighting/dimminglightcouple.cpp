/*
 * Sets up a simulated dimmer on top of GLevelCouple. The constructor hands the base its class ids
 * and variable indexes, starts from a random demo level and subscribes last, once the state and
 * command indexes are set.
 */
#include "logic/entities/lighting/dimminglightcouple.h"

#include "logic/entities/loopback/kindresources.h"
#include "system/conversions.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const LevelCoupleIds dimmingLightCoupleIds{C::DimmingLight_On, C::DimmingLight_BrightnessLevel, C::DimmingLight_GroupLevel,
                         {0, 5}, {1, 6}, {3, 7}};

} // namespace

DimmingLightCouple::DimmingLightCouple(const Bam::Enginery *record, Providers &providers,
                                       Synchronizer::IKiroManager *manager,
                                       const QSharedPointer<HistoryCouple> &history)
    : GLevelCouple(record, providers, manager, history, dimmingLightCoupleIds)
{
    startFrom(demoValue().toUInt());
    setCommandIndexes({0, 1, 3, 5, 6, 7});
    subscribeFirst();
}

DimmingLightCouple::~DimmingLightCouple() = default;

EngLbkResource *DimmingLightCouple::chartResource()
{
    return m_chart.resource(this, couplesUseItems());
}

QVariant DimmingLightCouple::demoValue() const
{
    const uint level = uint(System::randomValue() % 11 + 90);
    // With limits 92 and 98, a draw of 92 gives 0 and a draw of 100 gives 98. Without attributes
    // both limits are 0, so the result is 0.
    if (level <= lowerLimit())
        return 0u;
    return qMin(level, upperLimit());
}

} // namespace Quor::Ferlo::Logic::Entities
