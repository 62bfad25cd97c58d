#pragma once

#include "bam/attributes/engineryattributes.h"
#include "logic/entities/alerts.h"
#include "logic/entities/engineryobject.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrlshading.h"

#include <QDateTime>

Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLAlertSensor, "Zenkot::JIFRLAlertSensor")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JIFRLSecurityControl, "Zenkot::JIFRLSecurityControl")

namespace Quor::Ferlo::Logic::Entities {

// An alarm sensor: its triggered unit raises an operator alert that stays
// until the operator accepts it; the demo alarm variable 255 trips it in
// demo mode (the couple answers with the triggered state). Values come as
// items or as variables, by the settings at subscription.
class AlarmSensorObject : public EngineryObjTemplate<Bam::Attributes, bool>,
                          public IAlertObjectWDemo,
                          public Zenkot::JIFRLAlertSensor
{
public:
    ~AlarmSensorObject() override;

    int subscribe() override;
    int unsubscribe() override;
    void ProcessVariable(int index, bool valid, const Synchronizer::Value &value, const QDateTime &time,
                         bool initial) override;

    Zenkot::FRLFUnit<bool, 1> *triggered() override { return &m_triggered; }

    bool isAlarmed() const override { return m_triggered.stored().value; }
    bool isDemoAllowed() const override { return true; }
    // The object changes nothing itself: the answer comes as the triggered value.
    void demoAlarm(bool alarmed) override { postLocalBool(demoAlarmIndex, alarmed); }
    void setAlertHandler(Logic::IAlertController *handler) override { m_alert->setHandler(handler); }

    ZenkotAlert *alert() const { return m_alert; }

    static constexpr int demoAlarmIndex = 255;

protected:
    // A unit that takes its state from a variable index (items: its class id).
    struct StateUnit
    {
        Zenkot::FRLFUnit<bool, 1> *unit;
        int classId;
        int index;
    };

    // triggeredIndex: the variable the triggered state arrives at; raising:
    // whether the alert reports from the start.
    AlarmSensorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager,
                      int triggeredClass, int triggeredIndex, const char *messageKey, bool raising);

    // Adds a unit after the triggered one (registered in that order).
    void addStateUnit(Zenkot::FRLFUnit<bool, 1> &unit, int classId, int index);
    void subscribeFirst();

private:
    Zenkot::FRLFUnit<bool, 1> m_triggered;
    ZenkotAlert *m_alert = nullptr;
    QVector<StateUnit> m_units;
    // The path taken by the subscription, so the last user removes just that.
    bool m_subscribedItems = false;
};

class FireSensorObject : public AlarmSensorObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "FireSensorObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    FireSensorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager);
};

class LeakageSensorObject : public AlarmSensorObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "LeakageSensorObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")

public:
    LeakageSensorObject(const Bam::Enginery *record, const Providers &providers, Synchronizer::IKiroManager *manager);
};

// An intruder sensor: its alert is raised only while it is armed (guard
// true), and arming a triggered one raises at once. Arming goes out as a set
// item or as the arm (0) or disarm (1) variable; the guard shows the answer.
class IntruderSensorObject : public AlarmSensorObject, public Zenkot::JIFRLSecurityControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "IntruderSensorObject")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObjectWDemo Quor::Ferlo::Zenkot::JIFRLAlertSensor
                     Quor::Ferlo::Zenkot::JIFRLSecurityControl)
    // The spelling is the one the scene's QML binds to.
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *triggeried READ triggered CONSTANT)
    Q_PROPERTY(Quor::Ferlo::IStoredChannelProp *guard READ guard CONSTANT)

public:
    IntruderSensorObject(const Bam::Enginery *record, const Providers &providers,
                         Synchronizer::IKiroManager *manager);

    Zenkot::FRLFUnit<bool, 1> *guard() override { return &m_guard; }
    bool isDemoAllowed() const override { return m_guard.stored().value; }

private:
    void onGuard(const QDateTime &time);

    Zenkot::FRLFUnit<bool, 1> m_guard;
};

} // namespace Quor::Ferlo::Logic::Entities
