#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardware/daligearcouple.h"
#include "logic/entities/hardware/daligearobject.h"
#include "logic/entities/hardware/daliidentity.h"

namespace Quor::Ferlo::Logic::Entities {

// The class id range a Vantoro gear's units take by its provider type
// (dimmer or relay); 0 for any other type.
int vantoroGearUnitsClassId(Bam::ProviderType::Enum type);
// What a Vantoro dimmer or relay reports as its kind, whichever it is; 0
// for any other type.
int vantoroGearClassId(Bam::ProviderType::Enum type);

// A Vantoro dimmer or relay, client side: the common gear units and a
// version text, addressed by its "channel".
class VantoroDmRlObject : public VantoroObjShell<DaliPvdObject<Bam::VantoroPvdAttributes>>
{
public:
    static constexpr const char *className = "VantoroDmRlObject";

    VantoroDmRlObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);

    int classId() const override { return vantoroGearClassId(record().type); }
};

// A Vantoro dimmer or relay as the demo plays it: version "20", device type
// 6, levels 85/85/85/254/255/255. It publishes no state of its own.
class VantoroDmRlCouple : public VantoroCplShell<SimulatedDaliPvdCouple<Bam::VantoroPvdAttributes>>
{
public:
    static constexpr const char *className = "VantoroDmRlCouple";

    VantoroDmRlCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);

    int classId() const override { return vantoroGearClassId(record().type); }
};

} // namespace Quor::Ferlo::Logic::Entities
