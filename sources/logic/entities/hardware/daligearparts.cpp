/*
 * Fills the unit lists of the tunable-white, colour and emergency parts, for the client side and
 * the gateway side. Each constructor lists its units first and calls bind last, so that bind meets
 * the full list. The gateway-side constructors set their start values even earlier, by plain
 * assignment, while the units have neither class ids nor a writer.
 */
#include "logic/entities/hardware/daligearparts.h"

#include "synchronizer/ikiromanager.h"

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Temperature, warmest and coolest follow each other from the first.
constexpr std::array<int, 3> tunableWhiteUnits = {0, 1, 2};

} // namespace

void DaliGearPart::bind(DaliGearKind::Part part, bool gatewaySide)
{
    // A class id of 0 means that the part does not fit the gear's type; the units then stay listed
    // but unbound. The session goes along as writer for gateway-side parts only, and client-side
    // parts pass null.
    if (const int classId = daliPartClassId(part, m_type))
        m_units.bind(classId, this, gatewaySide ? m_session : nullptr);
}

JointDaliTWObject::JointDaliTWObject(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session,
                                     QObject *parent)
    : DaliGearPart(type, session, parent)
{
    // Offsets and units pair up by position: temperature gets 0, warmest 1, coolest 2. Swapping
    // two arguments would swap their ids.
    m_units.addInOrder(tunableWhiteUnits, m_temperature, m_warmest, m_coolest);
    bind(DaliGearKind::TunableWhite, false);
}

JointDaliRGBWAFObject::JointDaliRGBWAFObject(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session,
                                             QObject *parent)
    : DaliGearPart(type, session, parent)
{
    m_units.add(m_channelsCount, DaliGearUnit::ChannelsCount);
    bind(DaliGearKind::Rgbwaf, false);
}

JointDaliELObject::JointDaliELObject(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session,
                                     QObject *parent)
    : DaliGearPart(type, session, parent)
{
    // The fourteen units must stand in the order of DaliGearUnit::emergency, and in the same order
    // as in JointDaliELCouple, or the two sides would use different ids for the same value.
    m_units.addInOrder(DaliGearUnit::emergency, m_chargeLevel, m_emergencyMode, m_emergencyLevel,
                       m_emergencyMinLevel, m_emergencyMaxLevel, m_daysBetweenFunctionTest,
                       m_weeksBetweenDurationTest, m_emergencyStatus, m_hardwiredSettings, m_failureStatus,
                       m_durationTestResult, m_ratedDuration, m_untilNextFunctionTest, m_untilNextDurationTest);
    bind(DaliGearKind::Emergency, false);
}

JointDaliTWCouple::JointDaliTWCouple(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session,
                                     QObject *parent)
    : DaliGearPart(type, session, parent)
{
    m_temperature.value = 3000;
    m_warmest.value = 2000;
    m_coolest.value = 9000;
    m_units.addInOrder(tunableWhiteUnits, m_temperature, m_warmest, m_coolest);
    bind(DaliGearKind::TunableWhite, true);
}

JointDaliRGBWAFCouple::JointDaliRGBWAFCouple(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session,
                                             QObject *parent)
    : DaliGearPart(type, session, parent)
{
    m_channelsCount.value = 3;
    m_units.add(m_channelsCount, DaliGearUnit::ChannelsCount);
    bind(DaliGearKind::Rgbwaf, true);
}

JointDaliELCouple::JointDaliELCouple(Bam::ProviderType::Enum type, Synchronizer::IKiroManager *session,
                                     QObject *parent)
    : DaliGearPart(type, session, parent)
{
    using S = Zenkot::ELEmergencyStatus;
    m_chargeLevel.value = 50;
    m_emergencyMode.value = Zenkot::ELMode::Normal;
    m_emergencyLevel.value = 255;
    m_emergencyMinLevel.value = 255;
    m_emergencyMaxLevel.value = 255;
    m_daysBetweenFunctionTest.value = 7;
    m_weeksBetweenDurationTest.value = 52;
    // The flags are joined with OR, so the unit starts with three of them set at once.
    m_emergencyStatus.value = S::functionTestDoneAndResultValid | S::durationTestDoneAndResultValid
                              | S::batteryFullyCharged;
    m_hardwiredSettings.value = Zenkot::ELHardwiredSettings::hardwiredSwitchOn;
    m_failureStatus.value = Zenkot::ELFailureStatus::circuitFailure;
    // Starts equal to the rated duration below, so the last duration test reads as having reached
    // the full rating.
    m_durationTestResult.value = 30600;
    m_ratedDuration.value = 30600;
    m_untilNextFunctionTest.value = 596700;
    m_untilNextDurationTest.value = 31367700;
    m_units.addInOrder(DaliGearUnit::emergency, m_chargeLevel, m_emergencyMode, m_emergencyLevel,
                       m_emergencyMinLevel, m_emergencyMaxLevel, m_daysBetweenFunctionTest,
                       m_weeksBetweenDurationTest, m_emergencyStatus, m_hardwiredSettings, m_failureStatus,
                       m_durationTestResult, m_ratedDuration, m_untilNextFunctionTest, m_untilNextDurationTest);
    // True hands the session to the units as their writer, which the client-side twin of this part
    // goes without.
    bind(DaliGearKind::Emergency, true);
}

} // namespace Quor::Ferlo::Logic::Entities
