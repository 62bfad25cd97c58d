#pragma once

#include "logic/entities/lighting/lightingcouple.h"

namespace Quor::Ferlo::Logic::Entities {

// The base of the demo light and presence sensors: they start off and switch
// on command; with items every other unit answers alone and echoes what it
// was set to, otherwise their readings stay at 0.
class SensorCouple : public DemoCouple<EngineryCplTemplate<Bam::Attributes, void>>,
                     public ISensorCouple,
                     public Zenkot::JILbkOn
{
public:
    SensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                 const QSharedPointer<HistoryCouple> &history);

    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    void switchState(bool on, bool fromAttributes, const QUuid &request) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    bool on() const override { return m_onUnit.value; }

protected:
    // The kind's readings as the initial variables (indexes 3 and up).
    virtual QVector<Synchronizer::Variable> readingVariables() const = 0;

    Zenkot::LbkFUnit<bool> m_onUnit;

private:
    int m_onClass;
};

class LightSensorCouple : public SensorCouple, public Zenkot::JILbkLigtingSensor
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "LightSensorCouple";

    LightSensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                      const QSharedPointer<HistoryCouple> &history);

    quint16 currentLuminosity() const override { return m_luminosity.value; }

protected:
    QVector<Synchronizer::Variable> readingVariables() const override;

private:
    Zenkot::LbkFUnit<quint16> m_luminosity;
};

class PresenceSensorCouple : public SensorCouple, public Zenkot::JILbkPresenceSensor
{
public:
    // Its key in the creator tables (no meta-object of its own).
    static constexpr const char *className = "PresenceSensorCouple";

    PresenceSensorCouple(const Bam::Enginery *record, Providers &providers, Synchronizer::IKiroManager *manager,
                         const QSharedPointer<HistoryCouple> &history);

    bool currentPresence() const override { return m_presence.value; }
    quint16 holdTime() const override { return m_holdTime.value; }

protected:
    QVector<Synchronizer::Variable> readingVariables() const override;

private:
    Zenkot::LbkFUnit<bool> m_presence;
    Zenkot::LbkFUnit<quint16> m_holdTime;
};

} // namespace Quor::Ferlo::Logic::Entities
