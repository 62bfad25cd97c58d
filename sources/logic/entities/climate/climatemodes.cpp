/*
 * Translates single mode flags into bit indexes and checks a value for one thermoregulator
 * parameter against what the descriptor supports. The four typed index functions all go through
 * modeIndexOf; validDimValue goes the other way, choosing the flag set of the dim and letting
 * validIndex turn the index back into a flag.
 */
#include "logic/entities/climate/climatemodes.h"

#include "bam/attributes/descriptors.h"
#include "bam/attributes/nestedrecords.h"

#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

QString ThermoDims::keyOf(Enum dim)
{
    // valueToKey returns null for a number without an enumerator, and fromLatin1 makes an empty
    // string of that.
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(dim));
}

int presetIndex(Bam::Preset::Enum flag)
{
    return modeIndexOf(flag);
}

int modeIndex(Bam::Mode::Enum flag)
{
    return modeIndexOf(flag);
}

int fanSpeedIndex(Bam::FanSpeedMode::Enum flag)
{
    return modeIndexOf(flag);
}

int louverIndex(Bam::LouverMode::Enum flag)
{
    return modeIndexOf(flag);
}

namespace {

// An int index whose flag the set holds.
template<typename E>
QVariant validIndex(QFlags<E> supported, const QVariant &value)
{
    // Only a QVariant holding exactly an int passes, so the double 2.0 ends as -1.
    if (supported && value.type() == QVariant::Int) {
        E flag;
        // With bits 0 and 2 supported, index 2 becomes flag 4 and passes; index 1 becomes flag 2,
        // which the set lacks, and gives -1.
        if (modeFlagOf<E>(value.toInt(), flag) && supported.testFlag(flag))
            return value;
    }
    return QVariant(-1);
}

} // namespace

QVariant validDimValue(const Bam::ThermoControlDesc *desc, ThermoDims::Enum dim, const QVariant &value)
{
    switch (dim) {
    case ThermoDims::Target: {
        const Bam::ThermoTarget *target = desc ? desc->target.constData() : nullptr;
        // An int is refused here even within the range, and NaN fails both comparisons below;
        // either ends as 0.0.
        if (target && value.type() == QVariant::Double) {
            const double kelvin = value.toDouble();
            if (target->min <= kelvin && kelvin <= target->max)
                return value;
        }
        return QVariant(0.0);
    }
    case ThermoDims::Preset:
        return validIndex(desc ? desc->presets : Bam::Preset::Flags(), value);
    case ThermoDims::Mode:
        return validIndex(desc ? desc->modes : Bam::Mode::Flags(), value);
    case ThermoDims::FanSpeedMode:
        return validIndex(desc ? desc->fanSpeedModes : Bam::FanSpeedMode::Flags(), value);
    case ThermoDims::LouverMode:
        return validIndex(desc ? desc->louverModes : Bam::LouverMode::Flags(), value);
    }
    return QVariant();
}

} // namespace Quor::Ferlo::Logic::Entities
