#pragma once

#include "logic/entities/dali2binding.h"
#include "logic/entities/hardware/dalikinds.h"

namespace Quor::Ferlo::Logic::Entities {

// A DALI-2 instance couple of one kind: its class ids by the record's type
// (none when a sensor kind meets another type: its units then answer
// nothing), registered from construction on.
template<Dali2Kind::Instance Kind>
class Dali2KindCouple : public Dali2PvdCouple
{
public:
    Dali2KindCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : Dali2PvdCouple(record, session), m_classId(dali2ClassId(Kind, this->record().type))
    {
    }

    int classId() const override { return m_classId; }

protected:
    // The constructor's last step, after the kind's own units and start values.
    void finish()
    {
        if (m_classId != 0)
            units().bind(m_classId, this, session());
        subscribeSelf();
    }

private:
    int m_classId;
};

// A light sensor instance as the demo plays it: reports every 30 s,
// illuminance 0.
class JointDali2LSCouple : public Dali2KindCouple<Dali2Kind::LightSensor>, public Zenkot::JILbkDali2LightSensor
{
public:
    static constexpr const char *className = "JointDali2LSCouple";

    JointDali2LSCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDali2LSCouple() override;

    QFlags<Zenkot::LSEventFilter::Enum> eventFilter() const override { return m_eventFilter.value; }
    quint8 deadTime() const override { return m_deadTime.value; }
    quint8 reportTime() const override { return m_reportTime.value; }
    quint8 hysteresis() const override { return m_hysteresis.value; }
    quint8 hysteresisMin() const override { return m_hysteresisMin.value; }
    quint16 currentLuminosity() const override { return m_currentLuminosity.value; }

private:
    Zenkot::LbkFlagsFUnit<Zenkot::LSEventFilter::Enum> m_eventFilter;
    Zenkot::LbkFUnit<quint8> m_deadTime;
    Zenkot::LbkFUnit<quint8> m_reportTime;
    Zenkot::LbkFUnit<quint8> m_hysteresis;
    Zenkot::LbkFUnit<quint8> m_hysteresisMin;
    Zenkot::LbkFUnit<quint16> m_currentLuminosity;
};

// A presence sensor instance as the demo plays it: 90 s hold, vacant.
class JointDali2PSCouple : public Dali2KindCouple<Dali2Kind::PresenceSensor>,
                           public Zenkot::JILbkDali2PresenceSensor
{
public:
    static constexpr const char *className = "JointDali2PSCouple";

    JointDali2PSCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDali2PSCouple() override;

    QFlags<Zenkot::PSEventFilter::Enum> eventFilter() const override { return m_eventFilter.value; }
    quint8 deadTime() const override { return m_deadTime.value; }
    quint8 reportTime() const override { return m_reportTime.value; }
    quint8 holdTime() const override { return m_holdTime.value; }
    bool currentPresence() const override { return m_currentPresence.value; }

private:
    Zenkot::LbkFlagsFUnit<Zenkot::PSEventFilter::Enum> m_eventFilter;
    Zenkot::LbkFUnit<quint8> m_deadTime;
    Zenkot::LbkFUnit<quint8> m_reportTime;
    Zenkot::LbkFUnit<quint8> m_holdTime;
    Zenkot::LbkFUnit<bool> m_currentPresence;
};

// A push-button instance as the demo plays it: released, reporting presses,
// long presses and a stuck button.
class JointDali2BtnCouple : public Dali2KindCouple<Dali2Kind::PushButton>, public Zenkot::JILbkDali2PushButton
{
public:
    static constexpr const char *className = "JointDali2BtnCouple";

    JointDali2BtnCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDali2BtnCouple() override;

    QFlags<Zenkot::BtnEventFilter::Enum> eventFilter() const override { return m_eventFilter.value; }
    quint8 shortTime() const override { return m_shortTime.value; }
    quint8 shortTimeMin() const override { return m_shortTimeMin.value; }
    quint8 doubleTime() const override { return m_doubleTime.value; }
    quint8 doubleTimeMin() const override { return m_doubleTimeMin.value; }
    quint8 repeatTime() const override { return m_repeatTime.value; }
    quint8 stuckTime() const override { return m_stuckTime.value; }
    Zenkot::PBEvent::Enum lastEvent() const override { return m_lastEvent.value; }

private:
    Zenkot::LbkFlagsFUnit<Zenkot::BtnEventFilter::Enum> m_eventFilter;
    Zenkot::LbkFUnit<quint8> m_shortTime;
    Zenkot::LbkFUnit<quint8> m_shortTimeMin;
    Zenkot::LbkFUnit<quint8> m_doubleTime;
    Zenkot::LbkFUnit<quint8> m_doubleTimeMin;
    Zenkot::LbkFUnit<quint8> m_repeatTime;
    Zenkot::LbkFUnit<quint8> m_stuckTime;
    Zenkot::LbkEnumFUnit<Zenkot::PBEvent::Enum> m_lastEvent;
};

} // namespace Quor::Ferlo::Logic::Entities
