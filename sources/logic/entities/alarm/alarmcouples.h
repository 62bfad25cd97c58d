#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/subginerycouple.h"
#include "zenkot/units/jilbkshading.h"
#include "zenkot/units/lbkfunit.h"

Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkSecurityManager, "Zenkot::JILbkSecurityManager")

namespace Quor::Ferlo::Logic::Entities {

// The demo side of an alarm sensor: its triggered state changes only through
// the demo alarm variable 255 the client object posts, and is answered as a
// state item or as the sensor's triggered variable. The path (items or
// variables) follows the demo's JSON packet setting at construction.
class AlarmSensorCouple : public EngineryCplTemplate<Bam::Attributes, bool>, public Zenkot::JILbkAlertSensor
{
public:
    ~AlarmSensorCouple() override;

    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    // Fire and leakage sensors are always on and switch nothing.
    void switchState(bool, bool, const QUuid &) override {}
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    bool triggered() const override { return m_triggeredState; }

    static constexpr int demoAlarmIndex = 255;

protected:
    AlarmSensorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager,
                      int triggeredClass, int triggeredIndex);

    // A unit answering items (only when items travel), registered after the
    // triggered one.
    void addUnit(Zenkot::LbkFUnit<bool> &unit, int classId, int replyMode, qint64 replyDelay);
    // Variables the couple takes besides 255 (variables only).
    void setCommandIndexes(const QVector<int> &indexes) { m_commandIndexes = indexes; }
    // The kind's own commands; index 255 is taken before.
    virtual void processCommand(int index, bool valid);
    bool itemsTravel() const { return m_items; }
    void subscribeFirst();

    bool m_triggeredState = false;
    Zenkot::LbkFUnit<bool> m_triggeredUnit;

private:
    void demoAlarm(const Synchronizer::Value &value);

    int m_triggeredClass;
    int m_triggeredIndex;
    bool m_items;
    QVector<Zenkot::LbkFUnit<bool> *> m_units;
    QVector<int> m_unitClasses;
    QVector<int> m_commandIndexes;
};

class FireSensorCouple : public AlarmSensorCouple
{
public:
    static constexpr const char *className = "FireSensorCouple";
    FireSensorCouple(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager);
};

class LeakageSensorCouple : public AlarmSensorCouple
{
public:
    static constexpr const char *className = "LeakageSensorCouple";
    LeakageSensorCouple(const Bam::Enginery *record, const Providers &providers,
                        Synchronizer::IKiroManager *manager);
};

// An intruder sensor in demo mode: also armed (guard) and disarmed, by a set
// item on its guard or by the arm (0) and disarm (1) variables, and by its
// group. isOn is the guard state.
class IntruderSensorCouple : public AlarmSensorCouple, public Zenkot::JILbkSecurityControl
{
public:
    static constexpr const char *className = "IntruderSensorCouple";
    IntruderSensorCouple(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *manager);

    void switchState(bool on, bool fromAttributes, const QUuid &requestId) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;
    bool guard() const override { return m_on; }

protected:
    void processCommand(int index, bool valid) override;

private:
    Zenkot::LbkFUnit<bool> m_guardUnit;
};

// An alarm group in demo mode: whether all its intruder sensors are armed or
// all disarmed, published as they change, and arming or disarming them all
// on the group's command.
class AlarmCouple : public SubgineryCplTemplate<Bam::Attributes>, public Zenkot::JILbkSecurityManager
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JILbkSecurityManager)

public:
    enum Index { ArmAll = 0, AllArmed = 1, DisarmAll = 2, AllDisarmed = 3 };

    AlarmCouple(const Bam::Subginery *record, const Children &members, Synchronizer::IKiroManager *manager);
    ~AlarmCouple() override;

    int classId() const override;
    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;
    QVector<Zenkot::SynItem *> stateItems() override;
    QVector<Synchronizer::Variable> stateVariables() override;

    bool guard() const override { return m_allArmed; }
    bool allArmed() const { return m_allArmed; }
    bool allDisarmed() const { return m_allDisarmed; }

protected:
    void onItemStateChanged(const QObject *item, QByteArray requestId) override;

private:
    void recompute(bool publishChange, const QUuid &requestId);
    // Switches every intruder sensor unless all already are so.
    bool command(bool arm, const QUuid &requestId);

    Zenkot::LbkFUnit<bool> m_guardUnit;
    bool m_allArmed = false;
    bool m_allDisarmed = true;
    Couples m_intruders;
    bool m_items;
};

} // namespace Quor::Ferlo::Logic::Entities
