/*
 * Sets up the demo RGBW lamp by handing the shared colour couple a table of ids and indexes, then
 * starting it from its demo state.
 */
#include "logic/entities/lighting/rgbwlightcouple.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The indexes agree with rgbwLightObjectIds, so change both together; the two closing lists differ
// only by 3 and 9, the level pair.
const ColourCoupleIds rgbwLightCoupleIds{C::RgbwLight_On,
                          C::RgbwLight_BrightnessLevel,
                          C::RgbwLight_GroupLevel,
                          C::RgbwLight_Color,
                          4,
                          6,
                          {0, 7},
                          {1, 8},
                          {3, 9},
                          5,
                          {0, 1, 5, 7, 8},
                          {0, 1, 3, 9, 5, 7, 8}};

} // namespace

RgbwLightCouple::RgbwLightCouple(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager, const QSharedPointer<HistoryCouple> &history)
    : GColourCouple(record, providers, manager, history, rgbwLightCoupleIds)
{
    startFromDemo();
}

} // namespace Quor::Ferlo::Logic::Entities
