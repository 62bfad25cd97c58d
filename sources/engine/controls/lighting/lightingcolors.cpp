/*
 * Turns lamp and sensor readings into marker colours and alphas, and converts DALI level bytes to
 * percent and back. Each function works from its arguments alone, so calls need no order; the
 * animated ones derive their phase from the scene time passed in. The tunable-white colour builds
 * on the channel mix, and the two DALI conversions share the half-up rounding.
 */
#include "engine/controls/lighting/lightingcolors.h"

#include <algorithm>
#include <cmath>

namespace Quor::Ferlo::Engine::Controls::LightingColors {

namespace {
// Halves round up; every caller passes non-negative values.
int roundHalfUp(double v) { return int(std::floor(v + 0.5)); }
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t,
                            a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t,
                            a.alphaF() * (1 - t) + b.alphaF() * t);
}

double invalidEdgeAlpha(qint64 sceneMs)
{
    qint64 m = sceneMs % 1500;
    // The remainder keeps the sign of sceneMs: -100 becomes 1400, an alpha of about 0.93.
    if (m < 0)
        m += 1500;
    return double(m) / 1500.0;
}

double dimmingAlpha(bool on, int effectiveLevel)
{
    if (!on)
        return 0.0;
    // Level 0 (below the lower limit) stays dark rather than going negative.
    const int level = std::clamp(effectiveLevel, 1, 100);
    // Level 1 gives 0.15 and level 100 gives 1.0, so a lit lamp stays visible at its lowest level.
    return double(level - 1) / 99.0 * 0.85 + 0.15;
}

double rgbAlpha(bool on, int r, int g, int b, int w)
{
    if (!on)
        return 0.0;
    const int m = std::max({r, g, b, w});
    return std::clamp(double(m) / 10000.0, 0.0, 1.0);
}

int rgbwLightenFactor(int white255)
{
    // White 0 gives 50, 128 gives 100 and 255 gives 150; QColor::lighter darkens below 100.
    return 50 + int(double(white255) / 2.55);
}

QColor tunableWhiteColor(uint kelvin, uint coolest, uint warmest)
{
    static const QColor cold(0, 161, 254);
    static const QColor white(255, 255, 255);
    static const QColor warm(253, 190, 0);
    // Keeps the unsigned subtraction from wrapping and the division from hitting zero.
    if (coolest <= warmest)
        return white;
    const uint t = std::clamp(kelvin, warmest, coolest);
    const double x = double(coolest - t) / double(coolest - warmest);
    if (x < 0.5)
        return mix(cold, white, 2 * x);
    return mix(white, warm, 2 * x - 1);
}

double tunableWhiteAlpha(bool on, int effectiveLevel, bool demoProject)
{
    if (!on)
        return 0.0;
    const int level = std::clamp(effectiveLevel, 0, 100);
    if (demoProject)
        return level / 100.0;
    // log10 of 0 is infinite, so level 0 shares level 1's alpha of about 0.34.
    const double l = level == 0 ? 1.0 : double(level);
    return ((std::log10(l) + 1.0) * 253.0 / 3.0 + 1.0) / 254.0;
}

ChargeBand emergencyChargeBand(quint16 charge)
{
    if (charge == 65535)
        return ChargeBand::Undefined;
    if (charge <= 999)
        return ChargeBand::Low;
    if (charge <= 1999)
        return ChargeBand::Normal;
    return ChargeBand::High;
}

double sensorFlashFactor(qint64 sceneMs, int phaseMs)
{
    qint64 d = (sceneMs + phaseMs) % 1500;
    if (d < 0)
        d += 1500;
    if (d <= 100)
        return d / 100.0;
    if (d <= 200)
        return 1.0;
    if (d <= 300)
        return 1.0 - (d - 200) / 100.0;
    return 0.0;
}

int arcToPercent(quint8 level, bool linear)
{
    if (linear)
        return std::min(100, roundHalfUp(level * 100.0 / 254.0));
    if (level == 0)
        return 0;
    const double d = std::pow(10.0, (level - 1) * 3.0 / 253.0 - 1.0);
    // Byte 1 is 0.1 % and still reads as 1, so only byte 0 reads as 0.
    if (d > 0.0 && d < 1.0)
        return 1;
    // No upper cap: the mask byte 255 reads as 103.
    return roundHalfUp(d);
}

int percentToArc(int lower, int upper, int percent, bool linear)
{
    int level;
    if (linear) {
        level = roundHalfUp(double(percent * 2.54f));
    } else if (percent <= 0) {
        level = lower;
    } else {
        level = roundHalfUp((std::log10(double(percent)) + 1.0) * 253.0 / 3.0 + 1.0);
    }
    // Needs lower <= upper. On the curve 50 % gives 229, which limits of 100 and 200 cut to 200.
    return std::clamp(level, lower, upper);
}

} // namespace Quor::Ferlo::Engine::Controls::LightingColors
