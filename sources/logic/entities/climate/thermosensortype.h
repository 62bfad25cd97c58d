/*
 * Maps the duct and immersion temperature sensor types to an enumeration that Qt's meta-object
 * system can name, and every other enginery type to Unknown, so callers need no check beforehand.
 */
#pragma once

#include "bam/entitykinds.h"

#include <QObject>

namespace Quor::Ferlo::Logic::Entities {

// Where a thermo sensor of the air block measures.
class ThermoSensorType
{
    Q_GADGET

public:
    enum Enum : int { Unknown = -1, Duct = 0, Immersion = 1 };
    Q_ENUM(Enum)

    static Enum of(Bam::EngineryType::Enum type)
    {
        switch (type) {
        case Bam::EngineryType::DuctTemperatureSensor:
            return Duct;
        case Bam::EngineryType::ImmersionTemperatureSensor:
            return Immersion;
        default:
            return Unknown;
        }
    }
};

} // namespace Quor::Ferlo::Logic::Entities
