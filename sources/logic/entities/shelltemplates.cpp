// The shell template instances the equipment kinds derive from, compiled once.
#include "app/rgbtypes.h"
#include "bam/attributes/engineryattributes.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/engineryobject.h"
#include "logic/entities/subginerycouple.h"
#include "logic/entities/subgineryobject.h"

namespace Quor::Ferlo::Logic::Entities {

// An explicit instantiation generates every ordinary member function of the named class, used or
// not, so whatever is added to a template has to compile for all the arguments listed for it. It
// does not reach into base classes, so the shell templates need lines of their own beside the
// kinds. The same argument list may be explicitly instantiated only once in the whole program.
template class EquShellTemplate<Bam::Enginery>;
template class EquShellTemplate<Bam::Subginery>;

template class EngineryObjTemplate<Bam::Attributes, bool>;
// The second argument is part of the type: this instance and the bool one above are unrelated
// classes, and a kind has to name the exact pair. VeilObject_ derives from this one through
// ShadingUnits.
template class EngineryObjTemplate<Bam::Attributes, void>;
template class EngineryObjTemplate<Bam::BasicLightAttributes, QRGBPair>;
template class EngineryObjTemplate<Bam::BasicLightAttributes, QRGBWData>;
template class EngineryObjTemplate<Bam::BasicLightAttributes, bool>;
template class EngineryObjTemplate<Bam::ButtonAttributes, void>;
template class EngineryObjTemplate<Bam::CameraAttributes, bool>;
template class EngineryObjTemplate<Bam::CoworkingResourceAttributes, void>;
template class EngineryObjTemplate<Bam::DashboardAttributes, void>;
template class EngineryObjTemplate<Bam::DimmingLightAttributes, unsigned int>;
template class EngineryObjTemplate<Bam::DoorPhoneAttributes, bool>;
template class EngineryObjTemplate<Bam::DynamicLightAttributes, unsigned int>;
template class EngineryObjTemplate<Bam::EditorAttributes, void>;
template class EngineryObjTemplate<Bam::IndicatorAttributes, void>;
template class EngineryObjTemplate<Bam::PortalAttributes, void>;
template class EngineryObjTemplate<Bam::RegulatorAttributes, void>;
template class EngineryObjTemplate<Bam::ScenarioAttributes, bool>;
template class EngineryObjTemplate<Bam::SelectorAttributes, void>;
template class EngineryObjTemplate<Bam::ThermoregulatorAttributes, void>;
template class EngineryObjTemplate<Bam::TunableWhiteLightAttributes, QTWPair>;
template class EngineryObjTemplate<Bam::VentilationUnitAttributes, void>;

// The pairs need not mirror the object side: ScenarioAttributes goes with bool there and with void
// here, and CameraAttributes has no couple instance in this list.
template class EngineryCplTemplate<Bam::Attributes, bool>;
template class EngineryCplTemplate<Bam::Attributes, void>;
template class EngineryCplTemplate<Bam::BasicLightAttributes, QRGBPair>;
template class EngineryCplTemplate<Bam::BasicLightAttributes, QRGBWData>;
template class EngineryCplTemplate<Bam::BasicLightAttributes, void>;
template class EngineryCplTemplate<Bam::ButtonAttributes, void>;
template class EngineryCplTemplate<Bam::DashboardAttributes, void>;
template class EngineryCplTemplate<Bam::DimmingLightAttributes, unsigned int>;
template class EngineryCplTemplate<Bam::DynamicLightAttributes, unsigned int>;
template class EngineryCplTemplate<Bam::EditorAttributes, void>;
template class EngineryCplTemplate<Bam::IndicatorAttributes, void>;
template class EngineryCplTemplate<Bam::PortalAttributes, void>;
template class EngineryCplTemplate<Bam::RegulatorAttributes, void>;
template class EngineryCplTemplate<Bam::ScenarioAttributes, void>;
template class EngineryCplTemplate<Bam::SelectorAttributes, void>;
template class EngineryCplTemplate<Bam::ThermoregulatorAttributes, void>;
template class EngineryCplTemplate<Bam::TunableWhiteLightAttributes, QTWPair>;
template class EngineryCplTemplate<Bam::VentilationUnitAttributes, void>;

// ShadingObject builds on this instance through ShadingUnits. Both subginery templates take just
// the attributes type; they add nothing but inherited constructors, and the members of their base
// AttributedShell are not part of the explicit instantiation.
template class SubgineryObjTemplate<Bam::Attributes>;
template class SubgineryObjTemplate<Bam::ClimateAttributes>;
template class SubgineryCplTemplate<Bam::Attributes>;
template class SubgineryCplTemplate<Bam::ClimateAttributes>;

} // namespace Quor::Ferlo::Logic::Entities
