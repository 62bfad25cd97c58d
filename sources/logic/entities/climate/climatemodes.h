#pragma once

#include "bam/climateflags.h"

#include <QObject>
#include <QVariant>

namespace Quor::Ferlo::Bam {
class ThermoControlDesc;
}

namespace Quor::Ferlo::Logic::Entities {

// The parameters of a thermoregulator as its couple keeps them: the target
// (a double, kelvin) and the four mode selections (bit indexes).
class ThermoDims
{
    Q_GADGET

public:
    enum Enum : int { Target = 0, Preset = 1, Mode = 2, FanSpeedMode = 3, LouverMode = 4 };
    Q_ENUM(Enum)

    // The key text of a dim ("Mode"); empty for a value without one.
    static QString keyOf(Enum dim);
};

// The bit count of each mode selection: a valid index is 0 .. bits - 1.
template<typename E>
struct ModeBits;
template<>
struct ModeBits<Bam::Preset::Enum>
{
    static constexpr int count = 8;
};
template<>
struct ModeBits<Bam::Mode::Enum>
{
    static constexpr int count = 8;
};
template<>
struct ModeBits<Bam::FanSpeedMode::Enum>
{
    static constexpr int count = 6;
};
template<>
struct ModeBits<Bam::LouverMode::Enum>
{
    static constexpr int count = 7;
};

// The bit index of a single flag of E; -1 for 0, a combination of flags or
// a flag beyond E.
template<typename E>
int modeIndexOf(E flag)
{
    const unsigned bits = unsigned(flag);
    for (int i = 0; i < ModeBits<E>::count; ++i) {
        if (bits == (1u << i))
            return i;
    }
    return -1;
}

// The flag of a bit index into flag. An index outside E (negative, or past
// its last bit) is no flag: flag becomes Auto and false is returned, so that
// the caller can mark the value inconsistent.
template<typename E>
bool modeFlagOf(int index, E &flag)
{
    if (index < 0 || index >= ModeBits<E>::count) {
        flag = E::Auto;
        return false;
    }
    flag = E(1 << index);
    return true;
}

int presetIndex(Bam::Preset::Enum flag);
int modeIndex(Bam::Mode::Enum flag);
int fanSpeedIndex(Bam::FanSpeedMode::Enum flag);
int louverIndex(Bam::LouverMode::Enum flag);

// Whether a thermoregulator with the parameters desc supports value for
// dim. Target: a double within the target's min..max (kelvin, both
// included), else 0.0. The four modes: an int whose flag the dim's set
// holds, else -1. Any other dim: an invalid QVariant. A null desc has
// nothing configured: no target and empty sets.
QVariant validDimValue(const Bam::ThermoControlDesc *desc, ThermoDims::Enum dim, const QVariant &value);

} // namespace Quor::Ferlo::Logic::Entities
