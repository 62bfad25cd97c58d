#pragma once

#include "bam/recordoptions.h"

#include <QString>
#include <QVector>

// The texts the lighting and sensor labels write, apart from the sources
// they read, so every format can be checked on its own.
namespace Quor::Ferlo::Engine::LightingLabelTexts {

// A DALI level byte in percent on the provider's curve: one decimal, none at 100.
QString daliLevel(quint8 level, bool linear);
// As daliLevel, with the mask byte 255 shown as "MASK" (power-on, failure levels).
QString daliLevelOrMask(quint8 level, bool linear);
QString daliMinMax(quint8 minLevel, quint8 maxLevel, bool linear);

// Member groups of a luminaire: "none", one number, or all joined by ';'.
QString lightGroups(const QVector<int> &groups);
// Member groups of a sensor: at most three, joined by ',', "..." when more.
QString sensorGroups(const QVector<int> &groups);

// Language-pack keys of a fade time / fade rate value; empty outside the range.
QString fadeTimeKey(int value);
QString fadeRateKey(int value);

// Brightness of a non-simple colour lamp from its largest channel (0..10000).
QString colourBrightness(int largestChannel);
// Colour temperature rounded down to whole hundreds.
QString colourTemperature(uint kelvin);
// Charge and mode of an emergency unit; an empty part stands for "invalid".
QString emergency(bool chargeValid, uint charge, bool modeValid, const QString &modeKey);

// Bus address of a DALI device: a letter for the binding and the byte.
QString daliAddress(Bam::BusBinding::Enum binding, quint8 address);

// Hold time of a presence sensor, reported in tens of seconds.
QString holdTime(uint raw);

} // namespace Quor::Ferlo::Engine::LightingLabelTexts
