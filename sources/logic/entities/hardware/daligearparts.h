/*
 * Holds the extra units of tunable-white, colour and emergency gears, once for the client and once
 * for the gateway. A part fills and binds its list in its constructor; the owning gear then
 * appends units() to its own list, so the part has to live as long as that list is in use.
 * Client-side accessors hand out pointers to the units themselves, while gateway-side accessors
 * return the current values.
 */
#pragma once

#include "logic/entities/hardware/dalikinds.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/lbkinstances.h"

#include <QObject>

namespace Quor::Ferlo::Synchronizer {
// A forward declaration is enough, since this header only stores and passes pointers to it; the
// source file includes the full type.
class IKiroManager;
}

namespace Quor::Ferlo::Logic::Entities {

// The parts a DALI-1 gear of a tunable-white, colour or emergency type owns
// beside its common units: no entity of their own, their units register
// under the owning gear. Made with the gear as parent and deleted by it,
// before its own units. Client-side parts (Object) mirror the device;
// gateway-side parts (Couple) play it from fixed start values.
class DaliGearPart : public QObject
{
public:
    // Leaves m_units empty. The units are members of the derived part and do not exist until this
    // constructor is done, so the derived constructor has to list them and call bind.
    DaliGearPart(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent)
        : QObject(parent), m_type(type), m_session(session)
    {
    }

    Bam::ProviderType::Enum providerType() const { return m_type; }
    Synchronizer::IKiroManager *session() const { return m_session; }
    // Read-only, so that the list is changed only by the part itself; the gear reads it once the
    // part is constructed, when ids are already given.
    const HardwareUnits &units() const { return m_units; }

protected:
    // Class ids (and, for the gateway side, the writer) when the part's
    // kind fits the type; none otherwise.
    void bind(DaliGearKind::Part part, bool gatewaySide);

    // As a member of the base it is built before the units of a derived part and destroyed after
    // them, so nothing may go through this list once the derived destructor has finished.
    HardwareUnits m_units;

private:
    // The type of the owning gear. It decides in bind whether the part gets class ids at all.
    Bam::ProviderType::Enum m_type;
    // Not owned. Gateway-side parts use it as the writer of their units.
    Synchronizer::IKiroManager *m_session;
};

// Client side of the tunable-white part. It sets no start values, unlike JointDaliTWCouple: what
// the units hold comes from the device's reports.
class JointDaliTWObject : public DaliGearPart, public Zenkot::JIFRLDaliTW
{
public:
    JointDaliTWObject(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent);

    Zenkot::FRLFUnit<quint16, 0> *temperature() override { return &m_temperature; }
    Zenkot::FRLFUnit<quint16, 0> *warmest() override { return &m_warmest; }
    Zenkot::FRLFUnit<quint16, 0> *coolest() override { return &m_coolest; }

private:
    // Sixteen bits are needed here: the gateway side starts with values such as 3000 and 9000, and
    // a quint8 ends at 255.
    Zenkot::FRLFUnit<quint16, 0> m_temperature;
    Zenkot::FRLFUnit<quint16, 0> m_warmest;
    Zenkot::FRLFUnit<quint16, 0> m_coolest;
};

// Client side of the colour part, which adds a single unit to the gear.
class JointDaliRGBWAFObject : public DaliGearPart, public Zenkot::JIFRLDaliRGBWAF
{
public:
    JointDaliRGBWAFObject(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent);

    Zenkot::FRLFUnit<quint8, 0> *channelsCount() override { return &m_channelsCount; }

private:
    Zenkot::FRLFUnit<quint8, 0> m_channelsCount;
};

// Client side of the emergency part. The ids follow the order of the list in the constructor, not
// the order of the members below, so a new unit has to be entered there and in JointDaliELCouple
// at the same place.
class JointDaliELObject : public DaliGearPart, public Zenkot::JIFRLDaliEL
{
public:
    JointDaliELObject(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent);

    Zenkot::FRLFUnit<quint8, 0> *chargeLevel() override { return &m_chargeLevel; }
    Zenkot::FRLEnumFUnit<Zenkot::ELMode::Enum, 0> *emergencyMode() override { return &m_emergencyMode; }
    Zenkot::FRLFUnit<quint8, 0> *emergencyLevel() override { return &m_emergencyLevel; }
    Zenkot::FRLFUnit<quint8, 0> *emergencyMinLevel() override { return &m_emergencyMinLevel; }
    Zenkot::FRLFUnit<quint8, 0> *emergencyMaxLevel() override { return &m_emergencyMaxLevel; }
    Zenkot::FRLFUnit<quint8, 0> *daysBetweenFunctionTest() override { return &m_daysBetweenFunctionTest; }
    Zenkot::FRLFUnit<quint8, 0> *weeksBetweenDurationTest() override { return &m_weeksBetweenDurationTest; }
    // A flags unit can report several states at once, whereas emergencyMode holds one value of its
    // enum.
    Zenkot::FRLFlagsFUnit<Zenkot::ELEmergencyStatus::Enum, 0> *emergencyStatus() override { return &m_emergencyStatus; }
    Zenkot::FRLFlagsFUnit<Zenkot::ELHardwiredSettings::Enum, 0> *hardwiredSettings() override
    {
        return &m_hardwiredSettings;
    }
    Zenkot::FRLFlagsFUnit<Zenkot::ELFailureStatus::Enum, 0> *failureStatus() override { return &m_failureStatus; }
    Zenkot::FRLFUnit<quint16, 0> *durationTestResult() override { return &m_durationTestResult; }
    Zenkot::FRLFUnit<quint16, 0> *ratedDuration() override { return &m_ratedDuration; }
    Zenkot::FRLFUnit<uint, 0> *untilNextFunctionTest() override { return &m_untilNextFunctionTest; }
    Zenkot::FRLFUnit<uint, 0> *untilNextDurationTest() override { return &m_untilNextDurationTest; }

private:
    Zenkot::FRLFUnit<quint8, 0> m_chargeLevel;
    Zenkot::FRLEnumFUnit<Zenkot::ELMode::Enum, 0> m_emergencyMode;
    Zenkot::FRLFUnit<quint8, 0> m_emergencyLevel;
    Zenkot::FRLFUnit<quint8, 0> m_emergencyMinLevel;
    Zenkot::FRLFUnit<quint8, 0> m_emergencyMaxLevel;
    Zenkot::FRLFUnit<quint8, 0> m_daysBetweenFunctionTest;
    Zenkot::FRLFUnit<quint8, 0> m_weeksBetweenDurationTest;
    Zenkot::FRLFlagsFUnit<Zenkot::ELEmergencyStatus::Enum, 0> m_emergencyStatus;
    Zenkot::FRLFlagsFUnit<Zenkot::ELHardwiredSettings::Enum, 0> m_hardwiredSettings;
    Zenkot::FRLFlagsFUnit<Zenkot::ELFailureStatus::Enum, 0> m_failureStatus;
    Zenkot::FRLFUnit<quint16, 0> m_durationTestResult;
    Zenkot::FRLFUnit<quint16, 0> m_ratedDuration;
    // Wider than the two durations above: the gateway side starts these counters at 596700 and
    // 31367700, and a quint16 ends at 65535.
    Zenkot::FRLFUnit<uint, 0> m_untilNextFunctionTest;
    Zenkot::FRLFUnit<uint, 0> m_untilNextDurationTest;
};

// Starts at 3000 K, between 2000 K and 9000 K.
class JointDaliTWCouple : public DaliGearPart, public Zenkot::JILbkDaliTW
{
public:
    JointDaliTWCouple(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent);

    // Reads the unit on each call, so the answer follows the items that have set it since the
    // start.
    quint16 temperature() const override { return m_temperature.value; }
    quint16 warmest() const override { return m_warmest.value; }
    quint16 coolest() const override { return m_coolest.value; }

private:
    Zenkot::LbkFUnit<quint16> m_temperature;
    Zenkot::LbkFUnit<quint16> m_warmest;
    Zenkot::LbkFUnit<quint16> m_coolest;
};

// Starts with three channels.
class JointDaliRGBWAFCouple : public DaliGearPart, public Zenkot::JILbkDaliRGBWAF
{
public:
    // A type that does not fit the colour part still gets the start value, but its unit has no
    // class id and no writer.
    JointDaliRGBWAFCouple(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent);

    quint8 channelsCount() const override { return m_channelsCount.value; }

private:
    Zenkot::LbkFUnit<quint8> m_channelsCount;
};

// Starts in normal mode, half charged, both tests done, a circuit failure
// reported, hard-wired to switch on.
class JointDaliELCouple : public DaliGearPart, public Zenkot::JILbkDaliEL
{
public:
    // Lists its units in the same order as JointDaliELObject, so that both sides give a value the
    // same id.
    JointDaliELCouple(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session, QObject *parent);

    quint8 chargeLevel() const override { return m_chargeLevel.value; }
    Zenkot::ELMode::Enum emergencyMode() const override { return m_emergencyMode.value; }
    quint8 emergencyLevel() const override { return m_emergencyLevel.value; }
    quint8 emergencyMinLevel() const override { return m_emergencyMinLevel.value; }
    quint8 emergencyMaxLevel() const override { return m_emergencyMaxLevel.value; }
    quint8 daysBetweenFunctionTest() const override { return m_daysBetweenFunctionTest.value; }
    quint8 weeksBetweenDurationTest() const override { return m_weeksBetweenDurationTest.value; }
    // Returns the whole set of flags; a caller tests single ones. At the start three are set: both
    // tests done with a valid result, and the battery fully charged.
    QFlags<Zenkot::ELEmergencyStatus::Enum> emergencyStatus() const override { return m_emergencyStatus.value; }
    QFlags<Zenkot::ELHardwiredSettings::Enum> hardwiredSettings() const override { return m_hardwiredSettings.value; }
    QFlags<Zenkot::ELFailureStatus::Enum> failureStatus() const override { return m_failureStatus.value; }
    quint16 durationTestResult() const override { return m_durationTestResult.value; }
    quint16 ratedDuration() const override { return m_ratedDuration.value; }
    uint untilNextFunctionTest() const override { return m_untilNextFunctionTest.value; }
    uint untilNextDurationTest() const override { return m_untilNextDurationTest.value; }

private:
    Zenkot::LbkFUnit<quint8> m_chargeLevel;
    Zenkot::LbkEnumFUnit<Zenkot::ELMode::Enum> m_emergencyMode;
    Zenkot::LbkFUnit<quint8> m_emergencyLevel;
    Zenkot::LbkFUnit<quint8> m_emergencyMinLevel;
    Zenkot::LbkFUnit<quint8> m_emergencyMaxLevel;
    Zenkot::LbkFUnit<quint8> m_daysBetweenFunctionTest;
    Zenkot::LbkFUnit<quint8> m_weeksBetweenDurationTest;
    Zenkot::LbkFlagsFUnit<Zenkot::ELEmergencyStatus::Enum> m_emergencyStatus;
    Zenkot::LbkFlagsFUnit<Zenkot::ELHardwiredSettings::Enum> m_hardwiredSettings;
    Zenkot::LbkFlagsFUnit<Zenkot::ELFailureStatus::Enum> m_failureStatus;
    Zenkot::LbkFUnit<quint16> m_durationTestResult;
    Zenkot::LbkFUnit<quint16> m_ratedDuration;
    // Holds the value last set and does not count down by itself, as nothing in this class changes
    // it after the constructor.
    Zenkot::LbkFUnit<uint> m_untilNextFunctionTest;
    Zenkot::LbkFUnit<uint> m_untilNextDurationTest;
};

} // namespace Quor::Ferlo::Logic::Entities
