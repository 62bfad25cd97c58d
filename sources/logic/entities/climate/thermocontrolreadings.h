#pragma once

#include "bam/attributes/descriptors.h"

namespace Quor::Ferlo::Logic::Entities {

// What a thermo control description allows (set-point range and step, the
// presets, modes, fan speeds and louver modes), read for a thermoregulator
// or a climate group alike; nothing is allowed without a description.
// Derived gives `parameters()`.
template<typename Derived>
class ThermoControlReadings
{
public:
    bool hasTarget() const
    {
        const Bam::ThermoControlDesc *desc = description();
        return desc && desc->target;
    }
    double minTmp() const { return hasTarget() ? description()->target->min : 0.0; }
    double maxTmp() const { return hasTarget() ? description()->target->max : 0.0; }
    double step() const { return hasTarget() ? description()->target->step : 0.0; }
    Bam::Preset::Flags presets() const { return description() ? description()->presets : Bam::Preset::Flags(); }
    Bam::Mode::Flags modes() const { return description() ? description()->modes : Bam::Mode::Flags(); }
    Bam::FanSpeedMode::Flags fanSpeeds() const
    {
        return description() ? description()->fanSpeedModes : Bam::FanSpeedMode::Flags();
    }
    Bam::LouverMode::Flags louverModes() const
    {
        return description() ? description()->louverModes : Bam::LouverMode::Flags();
    }

private:
    const Bam::ThermoControlDesc *description() const { return static_cast<const Derived *>(this)->parameters(); }
};

} // namespace Quor::Ferlo::Logic::Entities
