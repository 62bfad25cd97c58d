/*
 * Builds the RGBW lamp's object from a table of class ids and indexes, and sends colour and white
 * together as one value whenever either of them changes.
 */
#include "logic/entities/lighting/rgbwlightobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const ColourLightIds rgbwLightObjectIds{{C::RgbwLight_On, C::RgbwLight_GroupLevel, false, 0, 1, 7, 8},
                         {C::RgbwLight_BrightnessLevel, C::RgbwLight_GroupLevel, 3, 9},
                         C::RgbwLight_Color,
                         C::RgbwLight_Power,
                         4,
                         6,
                         10,
                         5};

} // namespace

RgbwLightObject::RgbwLightObject(const Bam::Enginery *record, Providers &providers,
                                 Synchronizer::IKiroManager *manager)
    : GColourLightObject(record, providers, manager, rgbwLightObjectIds)
{
    subscribeFirst();
}

void RgbwLightObject::setColorAndWhite(const QColor &color, uint white)
{
    if (color == currentColor() && white == uint(currentWhite()))
        return;
    // Capped while still unsigned, so a huge number can't turn negative in the cast to int; a
    // white of 300 goes out as 255.
    m_colour.setValue(QVariant::fromValue(QRGBWhite(color, int(qMin(white, 255u)))));
}

} // namespace Quor::Ferlo::Logic::Entities
