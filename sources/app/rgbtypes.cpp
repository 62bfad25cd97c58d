/*
 * Converts between QColor's 8-bit channels and the wider channel scale of the light types,
 * rounding to the nearest integer in both directions.
 */
#include "app/rgbtypes.h"

#include <cmath>

namespace Quor::Ferlo::ColorScale {

int fromByte(int value)
{
    // For example, 128 * 39.2157 is about 5019.6 and gives 5020; toByte(5020) yields about 128.01
    // and returns 128.
    return int(std::lround(value * factor));
}

int toByte(int channel)
{
    return int(std::lround(channel / factor));
}

} // namespace Quor::Ferlo::ColorScale

using namespace Quor::Ferlo;

QRGBBase::QRGBBase(const QColor &color)
{
    // Converted first, so colours held in another model such as HSV are read as RGB channels.
    const QColor rgb = color.toRgb();
    m_r = ColorScale::fromByte(rgb.red());
    m_g = ColorScale::fromByte(rgb.green());
    m_b = ColorScale::fromByte(rgb.blue());
}

QColor QRGBBase::toColor(bool rgb) const
{
    QColor color = QColor::fromRgb(ColorScale::toByte(m_r), ColorScale::toByte(m_g), ColorScale::toByte(m_b), 255);
    return rgb ? color : color.toHsv();
}

QRGBWhite::QRGBWhite(const QColor &color, int white255)
    : QRGBBase(color)
    , m_w(ColorScale::fromByte(white255))
{
}

int QRGBWhite::white255() const
{
    return ColorScale::toByte(m_w);
}
