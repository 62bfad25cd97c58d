#pragma once

#include "logic/entities/lighting/lightingobject.h"

namespace Quor::Ferlo::Logic::Entities {

// An emergency light with its own battery: on, charge level (65535: no
// reading), mode, the two automatic-test switches and the two last-test
// records. Writing true or false to the value of a last-test channel starts
// or stops that test. valid follows the mode alone.
class EmergencyUnitObject : public GLightingObject<Bam::Attributes, bool>, public Zenkot::JIFRLEmerLigting
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "EmergencyUnitObject")
    Q_CLASSINFO("QML.UncreatableReason", "EmergencyUnitObject uncreatable")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::ILightingObject Quor::Ferlo::Zenkot::JIFRLOn
                     Quor::Ferlo::Zenkot::JIFRLEmerLigting)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *chargeLevel READ chargeLevel CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *mode READ mode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *functionAutoTestOn READ functionAutoTestOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *lastFunctionTestInfo READ lastFunctionTestInfo CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *durationAutoTestOn READ durationAutoTestOn CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *lastDurationTestInfo READ lastDurationTestInfo CONSTANT)

public:
    EmergencyUnitObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Q_INVOKABLE void switchOn(bool isSingleAction) override { GLightingObject::switchOn(isSingleAction); }

    Zenkot::FRLNValFUnit<quint16, 1> *chargeLevel() override { return &m_chargeLevel; }
    Zenkot::FRLEnumFUnit<Zenkot::EmergencyMode::Enum, 1> *mode() override { return &m_mode; }
    Zenkot::FRLFUnit<bool, 1> *functionAutoTestOn() override { return &m_functionAutoTestOn; }
    Zenkot::FRLFUnit<QTestInfo, 1> *lastFunctionTestInfo() override { return &m_lastFunctionTestInfo; }
    Zenkot::FRLFUnit<bool, 1> *durationAutoTestOn() override { return &m_durationAutoTestOn; }
    Zenkot::FRLFUnit<QTestInfo, 1> *lastDurationTestInfo() override { return &m_lastDurationTestInfo; }

private:
    Zenkot::FRLNValFUnit<quint16, 1> m_chargeLevel;
    Zenkot::FRLEnumFUnit<Zenkot::EmergencyMode::Enum, 1> m_mode;
    Zenkot::FRLFUnit<bool, 1> m_functionAutoTestOn;
    Zenkot::FRLFUnit<QTestInfo, 1> m_lastFunctionTestInfo;
    Zenkot::FRLFUnit<bool, 1> m_durationAutoTestOn;
    Zenkot::FRLFUnit<QTestInfo, 1> m_lastDurationTestInfo;
};

// A test record of the framed protocol: [stamp, result] or [stamp, duration,
// rated duration, result]; with two elements the durations are -1. Throws
// Value::TypeError for another shape (tags 0 for another length), so a bad
// list is never read past its end.
QTestInfo testInfoOf(const Synchronizer::Value &value, bool allowShort);

} // namespace Quor::Ferlo::Logic::Entities
