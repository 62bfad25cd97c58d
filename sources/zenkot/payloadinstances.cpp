// The enumeration and flag-set payloads the protocol carries, compiled once
// here so that each of them is known to build.
#include "bam/climateflags.h"
#include "bam/recordoptions.h"
#include "zenkot/enumdata.h"
#include "zenkot/eventflags.h"
#include "zenkot/flagsdata.h"

namespace Quor::Ferlo::Zenkot {

// An explicit instantiation definition makes the compiler generate each ordinary member of the
// class, even one nobody calls, so an enumeration lacking something a member needs stops the build
// here instead of at some later first use. The program may hold only one such definition per type:
// repeating a line here or in another source file is an error.
template class EnumData<Bam::BusBinding::Enum>;
template class EnumData<Bam::LouverMode::Enum>;
template class EnumData<Bam::FanSpeedMode::Enum>;
template class EnumData<Bam::Mode::Enum>;
template class EnumData<Bam::Preset::Enum>;
// The enumerations from here to WAHStatus also have their own fromJsonValue specialization,
// declared in protocolenums.h. That declaration has to be seen before any use that would
// instantiate the general template for the same type.
template class EnumData<TuningType::Enum>;
template class EnumData<EventScheme::Enum>;
template class EnumData<ThermalMode::Enum>;
template class EnumData<AlertCommand::Enum>;
template class EnumData<CLTuningSpeed::Enum>;
template class EnumData<EmergencyMode::Enum>;
template class EnumData<OperationMode::Enum>;
template class EnumData<VacancyAction::Enum>;
template class EnumData<MotionFlapState::Enum>;
template class EnumData<OccupancyAction::Enum>;
template class EnumData<MotionFlapCommand::Enum>;
template class EnumData<MotionShadingState::Enum>;
template class EnumData<MotionShadingCommand::Enum>;
template class EnumData<RotationShadingState::Enum>;
template class EnumData<RotationShadingCommand::Enum>;
template class EnumData<CLMode::Enum>;
template class EnumData<ELMode::Enum>;
template class EnumData<CPDelay::Enum>;
template class EnumData<DMCurve::Enum>;
template class EnumData<PBEvent::Enum>;
template class EnumData<FadeRate::Enum>;
template class EnumData<FadeTime::Enum>;
template class EnumData<FanSpeed::Enum>;
template class EnumData<Profiles::Enum>;
template class EnumData<RunStatus::Enum>;
template class EnumData<WACStatus::Enum>;
template class EnumData<WAHStatus::Enum>;

// The argument is the enumeration of the single flags, not a combined flag-set type.
template class FlagsData<LSEventFilter::Enum>;
template class FlagsData<PSEventFilter::Enum>;
template class FlagsData<BtnEventFilter::Enum>;
template class FlagsData<ELFailureStatus::Enum>;
template class FlagsData<ELEmergencyStatus::Enum>;
template class FlagsData<ELHardwiredSettings::Enum>;
template class FlagsData<MeetingRoomEquipment::Enum>;

} // namespace Quor::Ferlo::Zenkot
