#pragma once

#include "logic/entities/climate/climatemodes.h"
#include "logic/entities/climate/climateobject.h"
#include "logic/entities/climate/thermocontrolreadings.h"
#include "zenkot/units/jifrlclimate.h"
#include "zenkot/units/jifrllighting.h"

namespace Quor::Ferlo::Logic::Entities {

// A room climate controller as the controllers report it: on, the target
// temperature (hundredths of a kelvin) and up to four mode selections, each
// a single flag. Units the project record does not configure are shown but
// never registered, and count as valid. A write from QML leaves as a set
// item or a command variable; the values change only with the answer.
//
// Framed indexes (state / command): on 2 / 0 on, 1 off (value true);
// target 4 / 3; preset 6 / 5; mode 8 / 7; fan speed 10 / 9; louver 12 / 11.
// The four selections travel as bit indexes; one outside its enumeration
// is kept as Auto, marked inconsistent.
class ThermoregulatorObject : public ClimateObjTemplate<Bam::ThermoregulatorAttributes>,
                              public Zenkot::JIFRLOn,
                              public Zenkot::JIFRLClimaticThermoControl,
                              public ThermoControlReadings<ThermoregulatorObject>
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "ThermoregulatorObject")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Zenkot::JIFRLOn)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *on READ on CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *targetTemp READ targetTemp CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *preset READ preset CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *mode READ mode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *fsMode READ fsMode CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *lvMode READ lvMode CONSTANT)
    Q_PROPERTY(bool hasTarget READ hasTarget CONSTANT)
    Q_PROPERTY(double minTmp READ minTmp CONSTANT)
    Q_PROPERTY(double maxTmp READ maxTmp CONSTANT)
    Q_PROPERTY(double step READ step CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::Preset::Flags presets READ presets CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::Mode::Flags modes READ modes CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::FanSpeedMode::Flags fanSpeeds READ fanSpeeds CONSTANT)
    Q_PROPERTY(Quor::Ferlo::Bam::LouverMode::Flags louverModes READ louverModes CONSTANT)

public:
    ThermoregulatorObject(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *on() override { return &m_on; }
    Zenkot::FRLFUnit<quint16, 1> *targetTemp() override { return &m_targetTemp; }
    Zenkot::FRLEnumFUnit<Bam::Preset::Enum, 1> *preset() override { return &m_preset; }
    Zenkot::FRLEnumFUnit<Bam::Mode::Enum, 1> *mode() override { return &m_mode; }
    Zenkot::FRLEnumFUnit<Bam::FanSpeedMode::Enum, 1> *fsMode() override { return &m_fsMode; }
    Zenkot::FRLEnumFUnit<Bam::LouverMode::Enum, 1> *lvMode() override { return &m_lvMode; }

    // The record's parameters; null when it has no thermoregulator
    // attributes, which counts as nothing configured.
    const Bam::ThermoControlDesc *parameters() const { return attributes(); }
    // Kelvin; 0.0 without a target.

private:
    // A mode selection of class classId, in use when its set is not empty.
    template<typename E>
    void addModeUnit(Zenkot::FRLEnumFUnit<E, 1> &unit, int classId, int stateIndex, bool inUse);

    Zenkot::FRLFUnit<bool, 1> m_on;
    Zenkot::FRLFUnit<quint16, 1> m_targetTemp;
    Zenkot::FRLEnumFUnit<Bam::Preset::Enum, 1> m_preset;
    Zenkot::FRLEnumFUnit<Bam::Mode::Enum, 1> m_mode;
    Zenkot::FRLEnumFUnit<Bam::FanSpeedMode::Enum, 1> m_fsMode;
    Zenkot::FRLEnumFUnit<Bam::LouverMode::Enum, 1> m_lvMode;
};

} // namespace Quor::Ferlo::Logic::Entities
