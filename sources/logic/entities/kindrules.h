#pragma once

#include "bam/entitykinds.h"

#include <QString>

namespace Quor::Ferlo::Logic::Entities {

struct EntityOptions;

// What the client-side factory does with a record of one kind.
struct KindRule
{
    enum Action {
        Build,  // the object of className, when a creator for it exists
        Silent, // nothing built, nothing reported
        None,   // no client-side object: reported as an unknown kind
    };

    Action action = None;
    QString className;
    // A built object marks the project as having DALI equipment.
    bool dali = false;
    // Meeting the kind marks the project as having Mercury meters.
    bool mercury = false;
};

KindRule providerRule(Bam::ProviderType::Enum type);
// Ews gives the demo manager when the project source is Demo.
KindRule managerRule(Bam::ManagerType::Enum type, const EntityOptions &options);
KindRule serverRule(Bam::ServerType::Enum type);
// Shutters, curtains and blinds give the newer classes (name ending "_")
// when items travel; LightingArea, DoorPhone and VentilationUnit name the
// classes of the factory's post-passes.
KindRule engineryRule(Bam::EngineryType::Enum type, const EntityOptions &options);
KindRule subgineryRule(Bam::SubgineryType::Enum type);

// The same for the gateway-side couples of demo mode; the newer shading
// couples go with Zenkot items in demo mode.
KindRule providerCoupleRule(Bam::ProviderType::Enum type);
KindRule managerCoupleRule(Bam::ManagerType::Enum type);
KindRule serverCoupleRule(Bam::ServerType::Enum type);
KindRule engineryCoupleRule(Bam::EngineryType::Enum type, const EntityOptions &options);
KindRule subgineryCoupleRule(Bam::SubgineryType::Enum type);

} // namespace Quor::Ferlo::Logic::Entities
