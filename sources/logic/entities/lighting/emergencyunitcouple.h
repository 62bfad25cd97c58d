#pragma once

#include "logic/entities/lighting/lightingcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The demo emergency light: starts on in mode Normal with a random charge
// level (0..10000, never changing). A started test sets its mode for ten
// seconds, then reports a passed test and Normal again. Stopping a test is
// not simulated; the mode cannot be written from outside.
class EmergencyUnitCouple : public GLightingCouple<Bam::Attributes, void>,
                            public Zenkot::JILbkOn,
                            public Zenkot::JILbkGroupLevel,
                            public Zenkot::JILbkEmerLigting
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "EmergencyUnitCouple";

    static constexpr int testSeconds = 10;

    EmergencyUnitCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                        const QSharedPointer<HistoryCouple> &history);

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool on, bool fromAttributes, const QUuid &request) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    // The on state only.
    void publishState(int part, const QUuid &request) override;
    QVariant demoValue() const override { return true; }

    // Sets mode m and ends the test after seconds; nothing when start is false.
    void startTest(const QUuid &request, int seconds, Zenkot::EmergencyMode::Enum mode, bool start);

    int chargeLevelValue() const { return m_charge; }
    Zenkot::EmergencyMode::Enum modeValue() const { return m_mode; }

    bool on() const override { return m_onUnit.value; }
    quint8 groupLevel() const override { return m_groupUnit.value; }
    quint16 chargeLevel() const override { return m_chargeUnit.value; }
    Zenkot::EmergencyMode::Enum mode() const override { return m_modeUnit.value; }
    bool functionAutoTestOn() const override { return false; }
    bool durationAutoTestOn() const override { return false; }

private:
    void finishTest(const QUuid &request, int seconds, Zenkot::EmergencyMode::Enum mode);
    void changeMode(Zenkot::EmergencyMode::Enum mode, const QUuid &request);

    Zenkot::LbkFUnit<bool> m_onUnit;
    Zenkot::LbkFUnit<quint8> m_groupUnit;
    Zenkot::LbkNValFUnit<quint16> m_chargeUnit;
    Zenkot::LbkEnumFUnit<Zenkot::EmergencyMode::Enum> m_modeUnit;
    Zenkot::LbkFUnit<bool> m_functionTestUnit;
    Zenkot::LbkFUnit<bool> m_durationTestUnit;
    int m_charge = 0;
    Zenkot::EmergencyMode::Enum m_mode = Zenkot::EmergencyMode::Normal;
};

} // namespace Quor::Ferlo::Logic::Entities
