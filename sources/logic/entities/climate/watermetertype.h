#pragma once

#include "bam/entitykinds.h"

#include <QObject>

namespace Quor::Ferlo::Logic::Entities {

// Which water a meter counts.
class WaterMeterType
{
    Q_GADGET

public:
    enum Enum : int { Unknown = -1, Cold = 0, Hot = 1, Waste = 2 };
    Q_ENUM(Enum)

    static Enum of(Bam::EngineryType::Enum type)
    {
        switch (type) {
        case Bam::EngineryType::ColdWaterMeter:
            return Cold;
        case Bam::EngineryType::HotWaterMeter:
            return Hot;
        case Bam::EngineryType::WasteWaterMeter:
            return Waste;
        default:
            return Unknown;
        }
    }
    // The volume unit's class id, 1 04 EE 01 (EE 02 cold, 03 hot, 04
    // waste); 0 for Unknown.
    static int volumeClassOf(Enum type) { return type == Unknown ? 0 : 1040000 + (type + 2) * 100 + 1; }
};

} // namespace Quor::Ferlo::Logic::Entities
