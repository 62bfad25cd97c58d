#pragma once

#include <QColor>
#include <QtGlobal>

// The arithmetic behind the lamp and sensor markers and the DALI level
// conversions, kept free of the scene so it can be checked without GL.
namespace Quor::Ferlo::Engine::Controls::LightingColors {

// Channel-wise a × (1 − t) + b × t over red, green, blue and alpha fractions.
QColor mix(const QColor &a, const QColor &b, double t);

// Alpha of an invalid marker's edge: fades in over every 1.5 s of scene time.
double invalidEdgeAlpha(qint64 sceneMs);

// Dimming lamp fill alpha from its effective level (0..100).
double dimmingAlpha(bool on, int effectiveLevel);

// RGB(W) lamp fill alpha: the largest channel (0..10000) over 10000.
double rgbAlpha(bool on, int r, int g, int b, int w = 0);

// RGBW lighten factor for QColor::lighter from the white channel (0..255).
int rgbwLightenFactor(int white255);

// Tunable-white display colour of a temperature between the lamp's limits.
// The temperature is clamped to [warm, cold]; limits without a range give white.
QColor tunableWhiteColor(uint kelvin, uint coolest, uint warmest);

// Tunable-white fill alpha: linear in demo projects, on the DALI curve elsewhere.
double tunableWhiteAlpha(bool on, int effectiveLevel, bool demoProject);

enum class ChargeBand { Undefined, Low, Normal, High };
ChargeBand emergencyChargeBand(quint16 charge);

// Sensor flash: 0 shows fill 0, 1 shows fill 1; phase is the kind's offset.
double sensorFlashFactor(qint64 sceneMs, int phaseMs);
constexpr int LightSensorPhase = 750;
constexpr int PresenceSensorPhase = 0;

// DALI arc-power byte <-> percent.
int arcToPercent(quint8 level, bool linear);
int percentToArc(int lower, int upper, int percent, bool linear);

} // namespace Quor::Ferlo::Engine::Controls::LightingColors
