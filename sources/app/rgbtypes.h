#pragma once

#include <QColor>
#include <QMetaType>
#include <QObject>

// Colours of RGB and RGBW lights keep each channel on a 0..10000 scale where
// 10000 stands for the 8-bit value 255. Conversions round halves away from
// zero and do not clamp: out-of-range channels stay out of range.
namespace Quor::Ferlo::ColorScale {
constexpr double factor = 39.2156862745098;
int fromByte(int value);
int toByte(int channel);
} // namespace Quor::Ferlo::ColorScale

class QRGBBase
{
    Q_GADGET
    Q_PROPERTY(int r READ r WRITE setR)
    Q_PROPERTY(int g READ g WRITE setG)
    Q_PROPERTY(int b READ b WRITE setB)

public:
    QRGBBase() = default;
    QRGBBase(int r, int g, int b) : m_r(r), m_g(g), m_b(b) {}
    explicit QRGBBase(const QColor &color);
    virtual ~QRGBBase() = default;
    QRGBBase(const QRGBBase &) = default;
    QRGBBase &operator=(const QRGBBase &) = default;

    int r() const { return m_r; }
    int g() const { return m_g; }
    int b() const { return m_b; }
    void setR(int r) { m_r = r; }
    void setG(int g) { m_g = g; }
    void setB(int b) { m_b = b; }

    // Scaled down to 8 bits with alpha 255; in the HSV colour model unless rgb is set.
    QColor toColor(bool rgb) const;

    // By channels; a QRGBWhite compares with its own operator, white included.
    friend bool operator==(const QRGBBase &a, const QRGBBase &b) { return a.m_r == b.m_r && a.m_g == b.m_g && a.m_b == b.m_b; }
    friend bool operator!=(const QRGBBase &a, const QRGBBase &b) { return !(a == b); }

private:
    int m_r = 0;
    int m_g = 0;
    int m_b = 0;
};

class QRGBWhite : public QRGBBase
{
    Q_GADGET
    Q_PROPERTY(int w READ w WRITE setW)

public:
    QRGBWhite() = default;
    QRGBWhite(int r, int g, int b, int w) : QRGBBase(r, g, b), m_w(w) {}
    QRGBWhite(const QColor &color, int white255);

    int w() const { return m_w; }
    void setW(int w) { m_w = w; }
    int white255() const;

    friend bool operator==(const QRGBWhite &a, const QRGBWhite &b)
    {
        return static_cast<const QRGBBase &>(a) == static_cast<const QRGBBase &>(b) && a.m_w == b.m_w;
    }
    friend bool operator!=(const QRGBWhite &a, const QRGBWhite &b) { return !(a == b); }

private:
    int m_w = 0;
};

// Level with a colour: the state of an RGB dimmer.
class QRGBPair
{
public:
    QRGBPair() = default;
    QRGBPair(int level, const QColor &color) : m_level(level), m_color(color) {}
    virtual ~QRGBPair() = default;
    QRGBPair(const QRGBPair &) = default;
    QRGBPair &operator=(const QRGBPair &) = default;

    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color) { m_color = color; }

private:
    int m_level = 0;
    QColor m_color;
};

// Level, colour and white: the state of an RGBW dimmer.
class QRGBWData : public QRGBPair
{
public:
    QRGBWData() = default;
    QRGBWData(int level, const QColor &color, int white) : QRGBPair(level, color), m_white(white) {}

    int white() const { return m_white; }
    void setWhite(int white) { m_white = white; }

private:
    int m_white = 0;
};

// Level with a colour temperature: the state of a tunable-white dimmer.
class QTWPair
{
public:
    QTWPair() = default;
    QTWPair(int level, int temperature) : m_level(level), m_temperature(temperature) {}
    virtual ~QTWPair() = default;
    QTWPair(const QTWPair &) = default;
    QTWPair &operator=(const QTWPair &) = default;

    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    int temperature() const { return m_temperature; }
    void setTemperature(int temperature) { m_temperature = temperature; }

private:
    int m_level = 0;
    int m_temperature = 0;
};

Q_DECLARE_METATYPE(QRGBBase)
Q_DECLARE_METATYPE(QRGBWhite)
Q_DECLARE_METATYPE(QRGBPair)
Q_DECLARE_METATYPE(QRGBWData)
Q_DECLARE_METATYPE(QTWPair)
