#pragma once

// How well a text reads, as the web's accessibility guidelines measure it:
// the contrast ratio of two colours, and of a text's ink on its ground in a
// window's image. Header-only.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace TestSupport {

inline double relativeLuminance(const QColor &c)
{
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

inline double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A text drawn inside area of image: its ground is the area's commonest
// colour, its ink the pixel that stands out from the ground most (a stem at
// full cover; the glyphs' edges are blends), and the ratio of the two: 1
// where nothing is drawn on the ground, 0 for an area off the image.
struct Ink
{
    QColor ground;
    QColor ink;
    double ratio = 0;
};
inline Ink inkOn(const QImage &image, const QRect &area)
{
    const QRect inside = area.intersected(image.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y) | 0xFF000000u];
    Ink found;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            found.ground = QColor::fromRgb(it.key());
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double ratio = contrastRatio(QColor::fromRgb(it.key()), found.ground);
        if (ratio > found.ratio) {
            found.ratio = ratio;
            found.ink = QColor::fromRgb(it.key());
        }
    }
    return found;
}

} // namespace TestSupport
