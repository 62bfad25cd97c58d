/*
 * Maps a Vantoro provider type to class ids and passes the result to the shared client and gateway
 * shells. Units take an id range per type, while dimmer and relay report the same class id.
 */
#include "logic/entities/hardware/vantorogear.h"

#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

int vantoroGearUnitsClassId(Bam::ProviderType::Enum type)
{
    switch (type) {
    case Bam::ProviderType::VantoroDimmer:
        return Zenkot::ClassId::VantoroDimmer;
    case Bam::ProviderType::VantoroRelay:
        return Zenkot::ClassId::VantoroRelay;
    default:
        return 0;
    }
}

int vantoroGearClassId(Bam::ProviderType::Enum type)
{
    // A relay's units sit at VantoroRelay, yet it reports VantoroDimmer; an unsupported type stays
    // 0.
    return vantoroGearUnitsClassId(type) != 0 ? int(Zenkot::ClassId::VantoroDimmer) : 0;
}

VantoroDmRlObject::VantoroDmRlObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : VantoroObjShell(record, session, vantoroGearUnitsClassId(record->type))
{
}

VantoroDmRlCouple::VantoroDmRlCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : VantoroCplShell(record, session, vantoroGearUnitsClassId(record->type), QStringLiteral("20"))
{
}

} // namespace Quor::Ferlo::Logic::Entities
