#pragma once

// The lighting family's controls and labels over real live objects: the
// family's kinds, and their objects as the program's creator table makes
// them, on the recording session of the entity tests.
#include "logic/entities/lighting/lightingtesting.h"
#include "zenkot/dalitesting.h"

#include "bam/entitykinds.h"
#include "logic/entities/entitycreators.h"

#include <QVector>

namespace LightingSceneTesting {

using namespace LightingTesting;

// The family's enginery kinds: the lamps, the sensors, the lighting area
// and the emergency unit.
inline QVector<Bam::EngineryType::Enum> kinds()
{
    using E = Bam::EngineryType;
    return {E::SwitchingLight, E::DimmingLight, E::TunableWhiteLight, E::RgbLight, E::RgbwLight,
            E::DynamicLight, E::LightSensor, E::PresenceSensor, E::LightingArea, E::EmergencyUnit};
}

// The live object the process-wide creator table makes for a kind named
// by its type ("DimmingLight"); null without a creator.
inline EngineryObject *makeObject(const QString &type, const Bam::Enginery *record, ProviderList &providers,
                                  Synchronizer::IKiroManager *session)
{
    const auto create = EntityCreators::global().engineries.value(type + QStringLiteral("Object"));
    return create ? create(record, providers, session) : nullptr;
}

} // namespace LightingSceneTesting
