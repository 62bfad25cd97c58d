/*
 * Supplies the class ids and indexes that turn the general colour couple into an RGB lamp; the
 * behaviour comes from the base class.
 */
#include "logic/entities/lighting/rgblightcouple.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

// The values are matched to the fields of ColourCoupleIds by position, so their order must follow
// that type.
const ColourCoupleIds rgbLightCoupleIds{C::RgbLight_On,
                          C::RgbLight_BrightnessLevel,
                          C::RgbLight_GroupLevel,
                          C::RgbLight_Color,
                          8,
                          4,
                          {0, 5},
                          {1, 6},
                          {7, 9},
                          3,
                          {0, 1, 3, 5, 6},
                          {0, 1, 7, 9, 3, 5, 6}};

} // namespace

RgbLightCouple::RgbLightCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                               const QSharedPointer<HistoryCouple> &history)
    : GColourCouple(record, providers, manager, history, rgbLightCoupleIds)
{
    // Called in the body, when the base has already received its ids.
    startFromDemo();
}

} // namespace Quor::Ferlo::Logic::Entities
