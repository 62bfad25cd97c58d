#pragma once

#include <QFlags>
#include <QObject>

// Flag sets of DALI devices and meeting rooms that travel as arrays of keys,
// lowest bit first. Every member is a single bit.
namespace Quor::Ferlo::Zenkot {

// Light-sensor events a device reports.
class LSEventFilter
{
    Q_GADGET
public:
    enum Enum : int { illuminanceLevelEvents = 1 };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// Presence-sensor events a device reports.
class PSEventFilter
{
    Q_GADGET
public:
    enum Enum : int {
        occupiedEvents = 1,
        vacantEvents = 2,
        repeatEvents = 4,
        movementEvents = 8,
        noMovementEvents = 16,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// Push-button events a device reports.
class BtnEventFilter
{
    Q_GADGET
public:
    enum Enum : int {
        buttonReleasedEvents = 1,
        buttonPressedEvents = 2,
        shortPressEvents = 4,
        doublePressEvents = 8,
        longPressStartEvents = 16,
        longPressRepeatEvents = 32,
        longPressStopEvents = 64,
        buttonStuckFreeEvents = 128,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// Failures of an emergency light.
class ELFailureStatus
{
    Q_GADGET
public:
    enum Enum : int {
        circuitFailure = 1,
        batteryDurationFailure = 2,
        batteryFailure = 4,
        emergencyLampFailure = 8,
        functionTestMaxDelayExceeded = 16,
        durationTestMaxDelayExceeded = 32,
        functionTestFailed = 64,
        durationTestFailed = 128,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// Status bits of an emergency light.
class ELEmergencyStatus
{
    Q_GADGET
public:
    enum Enum : int {
        inhibitMode = 1,
        functionTestDoneAndResultValid = 2,
        durationTestDoneAndResultValid = 4,
        batteryFullyCharged = 8,
        functionTestPending = 16,
        durationTestPending = 32,
        identificationActive = 64,
        physicallySelected = 128,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// Wired inputs of an emergency light.
class ELHardwiredSettings
{
    Q_GADGET
public:
    enum Enum : int { hardwiredInhibit = 1, hardwiredSwitchOn = 2 };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

// Equipment of a meeting room. Bit 8 has no key.
class MeetingRoomEquipment
{
    Q_GADGET
public:
    enum Enum : int {
        TV = 1,
        VideoRenderer = 2,
        Screen = 4,
        VideoBoard = 8,
        TouthScreen = 16,
        MarkerBoard = 32,
        AudioRenderer = 64,
        WebCamera = 128,
        SmartLight = 512,
    };
    Q_DECLARE_FLAGS(Flags, Enum)
    Q_ENUM(Enum)
    Q_FLAG(Flags)
};

} // namespace Quor::Ferlo::Zenkot

Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::LSEventFilter::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::PSEventFilter::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::BtnEventFilter::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::ELFailureStatus::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::ELEmergencyStatus::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::ELHardwiredSettings::Flags)
Q_DECLARE_OPERATORS_FOR_FLAGS(Quor::Ferlo::Zenkot::MeetingRoomEquipment::Flags)
