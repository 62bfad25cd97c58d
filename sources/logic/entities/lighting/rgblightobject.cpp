/*
 * Builds the RGB lamp's object on the shared colour-light base, which gets its class ids and
 * channel indexes from one table, and sends a colour only when it differs from the current one.
 */
#include "logic/entities/lighting/rgblightobject.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

using C = Zenkot::ClassId;

const ColourLightIds rgbLightObjectIds{{C::RgbLight_On, C::RgbLight_GroupLevel, false, 0, 1, 5, 6},
                         {C::RgbLight_BrightnessLevel, C::RgbLight_GroupLevel, 7, 9},
                         C::RgbLight_Color,
                         C::RgbLight_Power,
                         8,
                         4,
                         10,
                         3};

} // namespace

RgbLightObject::RgbLightObject(const Bam::Enginery *record, Providers &providers,
                               Synchronizer::IKiroManager *manager)
    : GColourLightObject(record, providers, manager, rgbLightObjectIds)
{
    // This kind reports wrongly typed states as warnings.
    states().setWarnOnly(true);
    // Kept last so the warning mode is already set when the subscription starts.
    subscribeFirst();
}

void RgbLightObject::setColor(const QColor &color)
{
    if (color == currentColor())
        return;
    m_colour.setValue(QVariant::fromValue(QRGBBase(color)));
}

} // namespace Quor::Ferlo::Logic::Entities
