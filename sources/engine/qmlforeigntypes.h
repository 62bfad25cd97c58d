/*
 * Registers C++ classes and enumerations with QML under chosen names, without touching their own
 * headers. Each macro line below expands to a small struct that holds no data and serves only to
 * carry the registration macros. Three macros cover the cases: enumeration scopes, types QML may
 * name but not create, and types it may create. To add an entry, include the header that defines
 * the type, pick the macro by whether QML should create it, and put the line before the macros are
 * undefined at the end.
 */
#pragma once

#include "app/rgbtypes.h"
#include "app/testinfo.h"
#include "bam/auth/authenums.h"
#include "bam/climateflags.h"
#include "bam/entitykinds.h"
#include "logic/authdata.h"
#include "logic/bamconfigurator.h"
#include "logic/coworkingconfigurator.h"
#include "logic/entities/arrangement.h"
#include "logic/lkiruisession.h"
#include "logic/projectstatus.h"
#include "system/coreoptions.h"
#include "system/sessionsettings.h"
#include "system/settingsenums.h"
#include "zenkot/eventflags.h"
#include "zenkot/protocolenums.h"

#include <QtQml/qqml.h>

// How QML sees the classes of the lower areas, which carry no QML class
// information of their own: one small gadget per class names it and says
// whether QML may create it (QML_FOREIGN hands the class to the module's
// registration).
namespace Quor::Ferlo::Engine::QmlForeign {

// An enumeration scope: SubgineryType.Lighting.
#define FERLO_QML_ENUM(NAME, TYPE) \
    struct NAME \
    { \
        Q_GADGET \
        QML_FOREIGN(TYPE) \
        QML_NAMED_ELEMENT(NAME) \
        QML_UNCREATABLE("It's enum") \
    };

// Known to QML (as a type, a scope or a property type) but never created by it;
// an empty reason leaves Qt's own message.
#define FERLO_QML_UNCREATABLE(NAME, TYPE, REASON) \
    struct NAME \
    { \
        Q_GADGET \
        QML_FOREIGN(TYPE) \
        QML_NAMED_ELEMENT(NAME) \
        QML_UNCREATABLE(REASON) \
    };

// Known to QML and open to creation there, as QML_UNCREATABLE is absent. For example, the
// BamConfigurator entry defines a struct BamConfigurator in this namespace that names
// Logic::BamConfigurator as its foreign type, and QML can then write BamConfigurator { }. TYPE
// needs its namespace spelled out: inside the struct the bare name means the struct itself, which
// would then register itself instead of the class. A TYPE with a comma outside parentheses, such
// as a template with two arguments, would be split into two macro arguments.
#define FERLO_QML_CREATABLE(NAME, TYPE) \
    struct NAME \
    { \
        Q_GADGET \
        QML_FOREIGN(TYPE) \
        QML_NAMED_ELEMENT(NAME) \
    };

// The first argument is the name QML uses and need not match the C++ one: ::QRGBBase is known
// there as RGBBase. It is also the name of the struct, so it must be unique in this namespace; a
// second entry with the same name would not compile, even if its type came from another namespace.
// Renaming an entry breaks the QML files that use the old name, which the C++ compiler does not
// notice. The leading colons on types such as ::QTestInfo reach the global class past the struct
// of the same name.
FERLO_QML_CREATABLE(CoreOptions, Quor::Ferlo::System::CoreOptions)
FERLO_QML_CREATABLE(SessionSettings, Quor::Ferlo::System::SessionSettings)

FERLO_QML_CREATABLE(BamConfigurator, Quor::Ferlo::Logic::BamConfigurator)
FERLO_QML_CREATABLE(CoworkingConfigurator, Quor::Ferlo::Logic::Bars::CoworkingConfigurator)

FERLO_QML_UNCREATABLE(Arrangement, Quor::Ferlo::Logic::Entities::Arrangement, "")
FERLO_QML_UNCREATABLE(AuthData, Quor::Ferlo::Logic::AuthData, "")
FERLO_QML_UNCREATABLE(LKiroUISession, Quor::Ferlo::Logic::LKiroUISession, "")
FERLO_QML_UNCREATABLE(BtnEventFilter, Quor::Ferlo::Zenkot::BtnEventFilter, "BtnEventFilter uncreatable")
FERLO_QML_UNCREATABLE(ELEmergencyStatus, Quor::Ferlo::Zenkot::ELEmergencyStatus, "ELEmergencyStatus uncreatable")
FERLO_QML_UNCREATABLE(ELFailureStatus, Quor::Ferlo::Zenkot::ELFailureStatus, "ELFailureStatus uncreatable")
FERLO_QML_UNCREATABLE(ELHardwiredSettings, Quor::Ferlo::Zenkot::ELHardwiredSettings, "ELHardwiredSettings uncreatable")
FERLO_QML_UNCREATABLE(LSEventFilter, Quor::Ferlo::Zenkot::LSEventFilter, "LSEventFilter uncreatable")
FERLO_QML_UNCREATABLE(PSEventFilter, Quor::Ferlo::Zenkot::PSEventFilter, "PSEventFilter uncreatable")
FERLO_QML_UNCREATABLE(QTestInfo, ::QTestInfo, "")
FERLO_QML_UNCREATABLE(RGBBase, ::QRGBBase, "")
FERLO_QML_UNCREATABLE(RGBWhite, ::QRGBWhite, "")

FERLO_QML_ENUM(AccessRights, Quor::Ferlo::Auth::AccessRights)
FERLO_QML_ENUM(AlertCommand, Quor::Ferlo::Zenkot::AlertCommand)
FERLO_QML_ENUM(AlertStatus, Quor::Ferlo::Zenkot::AlertStatus)
FERLO_QML_ENUM(CHKPassState, Quor::Ferlo::Logic::Bars::CHKPassState)
FERLO_QML_ENUM(EmergencyMode, Quor::Ferlo::Zenkot::EmergencyMode)
FERLO_QML_ENUM(EngineryType, Quor::Ferlo::Bam::EngineryType)
FERLO_QML_ENUM(EntityType, Quor::Ferlo::Bam::EntityType)
FERLO_QML_ENUM(FanSpeed, Quor::Ferlo::Zenkot::FanSpeed)
FERLO_QML_ENUM(FanSpeedMode, Quor::Ferlo::Bam::FanSpeedMode)
FERLO_QML_ENUM(LightAreaFilter, Quor::Ferlo::System::LightAreaFilter)
FERLO_QML_ENUM(LightFilter, Quor::Ferlo::System::LightFilter)
FERLO_QML_ENUM(LightSensFilter, Quor::Ferlo::System::LightSensFilter)
FERLO_QML_ENUM(LouverMode, Quor::Ferlo::Bam::LouverMode)
FERLO_QML_ENUM(ManagerType, Quor::Ferlo::Bam::ManagerType)
FERLO_QML_ENUM(MeetingRoomEquipment, Quor::Ferlo::Zenkot::MeetingRoomEquipment)
FERLO_QML_ENUM(Mode, Quor::Ferlo::Bam::Mode)
FERLO_QML_ENUM(MotionFlapCommand, Quor::Ferlo::Zenkot::MotionFlapCommand)
FERLO_QML_ENUM(MotionFlapState, Quor::Ferlo::Zenkot::MotionFlapState)
FERLO_QML_ENUM(MotionShadingCommand, Quor::Ferlo::Zenkot::MotionShadingCommand)
FERLO_QML_ENUM(MotionShadingState, Quor::Ferlo::Zenkot::MotionShadingState)
FERLO_QML_ENUM(OccupancyAction, Quor::Ferlo::Zenkot::OccupancyAction)
FERLO_QML_ENUM(Oem, Quor::Ferlo::System::Oem)
FERLO_QML_ENUM(OperationMode, Quor::Ferlo::Zenkot::OperationMode)
FERLO_QML_ENUM(Preset, Quor::Ferlo::Bam::Preset)
FERLO_QML_ENUM(Profiles, Quor::Ferlo::Zenkot::Profiles)
FERLO_QML_ENUM(ProjectStatus, Quor::Ferlo::Logic::ProjectStatus)
FERLO_QML_ENUM(ConnectionState, Quor::Ferlo::Logic::ConnectionState)
FERLO_QML_ENUM(ProjectSrc, Quor::Ferlo::System::ProjectSrc)
FERLO_QML_ENUM(ProviderType, Quor::Ferlo::Bam::ProviderType)
FERLO_QML_ENUM(QTestResult, ::QTestResult)
FERLO_QML_ENUM(RotationShadingCommand, Quor::Ferlo::Zenkot::RotationShadingCommand)
FERLO_QML_ENUM(RotationShadingState, Quor::Ferlo::Zenkot::RotationShadingState)
FERLO_QML_ENUM(RunStatus, Quor::Ferlo::Zenkot::RunStatus)
FERLO_QML_ENUM(ServerType, Quor::Ferlo::Bam::ServerType)
FERLO_QML_ENUM(SubgineryColumnView, Quor::Ferlo::System::SubgineryColumnView)
FERLO_QML_ENUM(SubgineryType, Quor::Ferlo::Bam::SubgineryType)
FERLO_QML_ENUM(ThermalMode, Quor::Ferlo::Zenkot::ThermalMode)
FERLO_QML_ENUM(TuningType, Quor::Ferlo::Zenkot::TuningType)
FERLO_QML_ENUM(UnexpectedRowView, Quor::Ferlo::System::UnexpectedRowView)
FERLO_QML_ENUM(VacancyAction, Quor::Ferlo::Zenkot::VacancyAction)
FERLO_QML_ENUM(WACStatus, Quor::Ferlo::Zenkot::WACStatus)
FERLO_QML_ENUM(WAHStatus, Quor::Ferlo::Zenkot::WAHStatus)

#undef FERLO_QML_ENUM
#undef FERLO_QML_UNCREATABLE
#undef FERLO_QML_CREATABLE

} // namespace Quor::Ferlo::Engine::QmlForeign
