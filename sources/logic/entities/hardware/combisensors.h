/*
 * Defines the combined light and presence sensors for both ends: client objects that expose
 * channels, and demo couples that return plain values. Each end registers its units from the same
 * CombiUnit list in the same order, which is how an item for a given number meets the matching
 * unit on the other side. CombiSensor lays a line's identity and a class id over these templates.
 * The eight classes at the end choose the template, the attribute record and the kind.
 */
#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardware/daliidentity.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/classid.h"
#include "zenkot/units/ilbkprovidercouple.h"
#include "zenkot/units/lbkbusfunit.h"

#include <array>

namespace Quor::Ferlo::Logic::Entities {

// The unit numbers of the combined light and presence sensors, in the order
// both sides hold them.
namespace CombiUnit {
// The position decides the meaning: 12 is the type list, 13 discovery, 14 the target group, 15 the
// mode, 16 the tuning speed, 17 the target and 18 the measured luminosity.
constexpr std::array<int, 7> light = {12, 13, 14, 15, 16, 17, 18};
// Same numbers, other meanings from 15 on: 15 is the delay, 16 the sensitivity, 17 the raw target
// level and 18 the level as a number. A unit number therefore says nothing without the sensor's
// kind.
constexpr std::array<int, 7> presence = {12, 13, 14, 15, 16, 17, 18};
// Stands apart from the shared lists because only the couple registers this unit; the client
// object has no counterpart.
enum : int { TestTarget = 19 };
} // namespace CombiUnit

// The client side of a combined light sensor with attribute record T: its
// type list, discovery, target group, regulation mode, tuning speed and
// luminosities as the controller reports them. Its setters store a scan's
// values locally; the measured luminosity has none.
template<typename T>
class DaliCLObject : public UnitObjTemplate<ProviderObjTemplate<T, void>>,
                     public Zenkot::JIFRLDaliTypeInfo,
                     public Zenkot::JIFRLDaliCombiSens,
                     public Zenkot::JIFRLDaliCombiLight
{
public:
    DaliCLObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : UnitObjTemplate<ProviderObjTemplate<T, void>>(record, session)
    {
        // Seven units for seven numbers. A new unit needs a number in CombiUnit::light and the
        // same position in this call and in DaliCLCouple's; swapping two here would pair them with
        // the wrong units there. The explicit this is required because units() comes from a base
        // that depends on T.
        this->units().addInOrder(CombiUnit::light, m_types, m_discovery, m_targetGroup, m_mode, m_tuningSpeed,
                                 m_targetLuminosity, m_currentLuminosity);
    }

    // The getters hand out pointers to members, so what they return lives as long as the sensor
    // object and must not be deleted.
    Zenkot::FRLValVectorFUnit<quint8, 0> *types() override { return &m_types; }
    Zenkot::FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    Zenkot::FRLNValFUnit<quint8, 0> *targetGroup() override { return &m_targetGroup; }
    Zenkot::FRLEnumFUnit<Zenkot::CLMode::Enum, 0> *mode() override { return &m_mode; }
    Zenkot::FRLEnumFUnit<Zenkot::CLTuningSpeed::Enum, 0> *tuningSpeed() override { return &m_tuningSpeed; }
    Zenkot::FRLFUnit<quint16, 0> *targetLuminosity() override { return &m_targetLuminosity; }
    Zenkot::FRLFUnit<quint16, 0> *currentLuminosity() override { return &m_currentLuminosity; }

private:
    // The numbering comes from the call in the constructor, not from this order of declaration.
    Zenkot::FRLValVectorFUnit<quint8, 0> m_types;
    Zenkot::FRLFUnit<bool, 1> m_discovery;
    Zenkot::FRLNValFUnit<quint8, 0> m_targetGroup;
    Zenkot::FRLEnumFUnit<Zenkot::CLMode::Enum, 0> m_mode;
    Zenkot::FRLEnumFUnit<Zenkot::CLTuningSpeed::Enum, 0> m_tuningSpeed;
    Zenkot::FRLFUnit<quint16, 0> m_targetLuminosity;
    Zenkot::FRLFUnit<quint16, 0> m_currentLuminosity;
};

// The client side of a combined presence sensor: type list, discovery,
// target group, delay, sensitivity and target level (raw and as a number).
template<typename T>
class DaliCPObject : public UnitObjTemplate<ProviderObjTemplate<T, void>>,
                     public Zenkot::JIFRLDaliTypeInfo,
                     public Zenkot::JIFRLDaliCombiSens,
                     public Zenkot::JIFRLDaliCombiPresence
{
public:
    DaliCPObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : UnitObjTemplate<ProviderObjTemplate<T, void>>(record, session)
    {
        // Must list the units in the same order as DaliCPCouple does, or the delay and the
        // sensitivity, for example, would change places between the two sides.
        this->units().addInOrder(CombiUnit::presence, m_types, m_discovery, m_targetGroup, m_delay, m_sensitivity,
                                 m_targetLevelRaw, m_targetLevel);
    }

    Zenkot::FRLValVectorFUnit<quint8, 0> *types() override { return &m_types; }
    Zenkot::FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    Zenkot::FRLNValFUnit<quint8, 0> *targetGroup() override { return &m_targetGroup; }
    Zenkot::FRLEnumFUnit<Zenkot::CPDelay::Enum, 0> *delay() override { return &m_delay; }
    Zenkot::FRLFUnit<quint8, 0> *sensitivity() override { return &m_sensitivity; }
    Zenkot::FRLFUnit<quint8, 0> *targetLevelRaw() override { return &m_targetLevelRaw; }
    Zenkot::FRLFUnit<double, 0> *targetLevel() override { return &m_targetLevel; }

private:
    Zenkot::FRLValVectorFUnit<quint8, 0> m_types;
    Zenkot::FRLFUnit<bool, 1> m_discovery;
    Zenkot::FRLNValFUnit<quint8, 0> m_targetGroup;
    Zenkot::FRLEnumFUnit<Zenkot::CPDelay::Enum, 0> m_delay;
    Zenkot::FRLFUnit<quint8, 0> m_sensitivity;
    // The raw level and the level as a number are two separate units, 17 and 18; nothing in this
    // class works one out from the other.
    Zenkot::FRLFUnit<quint8, 0> m_targetLevelRaw;
    Zenkot::FRLFUnit<double, 0> m_targetLevel;
};

// The gateway side of a combined light sensor as the demo plays it: device
// type 127, no target group, threshold mode at the fastest tuning, both
// luminosities 0. It regulates nothing: values change only when an item
// sets them.
template<typename T>
class DaliCLCouple : public UnitCplTemplate<ProviderCplTemplate<T, void>>,
                     public Zenkot::ILbkProviderCouple,
                     public Zenkot::JILbkDaliTypeInfo,
                     public Zenkot::JILbkDaliCombiSens,
                     public Zenkot::JILbkDaliCombiLight
{
public:
    DaliCLCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : UnitCplTemplate<ProviderCplTemplate<T, void>>(record, session)
    {
        // Mirrors the call in DaliCLObject position by position; change both together.
        this->units().addInOrder(CombiUnit::light, m_types, m_discovery, m_targetGroup, m_mode, m_tuningSpeed,
                                 m_targetLuminosity, m_currentLuminosity);
        // The one value set by hand. The other starting values are the defaults of the unit types,
        // so changing such a default changes this sensor too.
        m_types.values = {127};
    }

    // Read from the project's record, as the same template serves providers of different lines.
    Bam::ProviderType::Enum providerType() const override { return this->record().type; }
    QByteArray types() const override
    {
        // Copies the bytes, so the result stays good when the list changes later. The size is
        // passed explicitly, so a type 0 in the list would not cut it short. For {127} the result
        // is the single byte 0x7F.
        return QByteArray(reinterpret_cast<const char *>(m_types.values.constData()), m_types.values.size());
    }
    bool discovery() const override { return m_discovery.value; }
    quint8 targetGroup() const override { return m_targetGroup.value; }
    Zenkot::CLMode::Enum mode() const override { return m_mode.value; }
    Zenkot::CLTuningSpeed::Enum tuningSpeed() const override { return m_tuningSpeed.value; }
    quint16 targetLuminosity() const override { return m_targetLuminosity.value; }
    quint16 currentLuminosity() const override { return m_currentLuminosity.value; }

private:
    Zenkot::quint8LbkValVectorFUnit<1> m_types;
    Zenkot::LbkFUnit<bool> m_discovery;
    Zenkot::LbkNValFUnit<quint8> m_targetGroup;
    Zenkot::LbkEnumFUnit<Zenkot::CLMode::Enum> m_mode;
    Zenkot::LbkEnumFUnit<Zenkot::CLTuningSpeed::Enum> m_tuningSpeed;
    Zenkot::LbkFUnit<quint16> m_targetLuminosity;
    Zenkot::LbkFUnit<quint16> m_currentLuminosity;
};

// The gateway side of a combined presence sensor as the demo plays it:
// device type 126, no target group, 30 s delay, sensitivity 0, raw target
// level 1. Its test target swallows the inspector's presence test: no
// acknowledgement, no state, nothing changes (it simulates no occupancy).
template<typename T>
class DaliCPCouple : public UnitCplTemplate<ProviderCplTemplate<T, void>>,
                     public Zenkot::ILbkProviderCouple,
                     public Zenkot::JILbkDaliTypeInfo,
                     public Zenkot::JILbkDaliCombiSens,
                     public Zenkot::JILbkDaliCombiPresence
{
public:
    DaliCPCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : UnitCplTemplate<ProviderCplTemplate<T, void>>(record, session)
    {
        // Mirrors the call in DaliCPObject; the test target is left out here because the client
        // side does not hold it.
        this->units().addInOrder(CombiUnit::presence, m_types, m_discovery, m_targetGroup, m_delay, m_sensitivity,
                                 m_targetLevelRaw, m_targetLevel);
        // Registered on its own under 19, one past the shared range, so it cannot collide with the
        // seven units above.
        this->units().add(m_testTarget, CombiUnit::TestTarget);
        m_types.values = {126};
        // Sets the raw level alone; m_targetLevel is a unit of its own and keeps its default.
        m_targetLevelRaw.value = 1;
    }

    Bam::ProviderType::Enum providerType() const override { return this->record().type; }
    QByteArray types() const override
    {
        // Same copy as in the light sensor; {126} gives the single byte 0x7E.
        return QByteArray(reinterpret_cast<const char *>(m_types.values.constData()), m_types.values.size());
    }
    bool discovery() const override { return m_discovery.value; }
    quint8 targetGroup() const override { return m_targetGroup.value; }
    Zenkot::CPDelay::Enum delay() const override { return m_delay.value; }
    quint8 sensitivity() const override { return m_sensitivity.value; }
    quint8 targetLevelRaw() const override { return m_targetLevelRaw.value; }
    double targetLevel() const override { return m_targetLevel.value; }

private:
    Zenkot::quint8LbkValVectorFUnit<1> m_types;
    Zenkot::LbkFUnit<bool> m_discovery;
    Zenkot::LbkNValFUnit<quint8> m_targetGroup;
    Zenkot::LbkEnumFUnit<Zenkot::CPDelay::Enum> m_delay;
    Zenkot::LbkFUnit<quint8> m_sensitivity;
    Zenkot::LbkFUnit<quint8> m_targetLevelRaw;
    Zenkot::LbkFUnit<double> m_targetLevel;
    Zenkot::ServerRunUnit m_testTarget;
};

// The concrete sensors: each line's identity over the sensor, with the
// kind's class id (the units take the same range).
template<typename Shell, int Kind>
class CombiSensor : public Shell
{
public:
    // Kind is passed up as an argument because a virtual call to classId() from a base constructor
    // would not reach the override below. The extra arguments follow it in order; six of the eight
    // classes pass none, and two couples add a version text.
    template<typename... Extra>
    CombiSensor(const Bam::Provider *record, Synchronizer::IKiroManager *session, Extra... extra)
        : Shell(record, session, Kind, extra...)
    {
    }

    // Returns the same template argument that the constructor passes to Shell, so the two cannot
    // drift apart.
    int classId() const override { return Kind; }
};

// A combi sensor's Vantoro version text.
inline QString vantoroSensorVersion() { return QStringLiteral("2"); }

// Adds no behaviour of its own: the base's arguments fix everything, and the inherited constructor
// is called with a record and a session.
class VantoroCLObject
    : public CombiSensor<VantoroObjShell<DaliCLObject<Bam::VantoroPvdAttributes>>, Zenkot::ClassId::VantoroCombiLight>
{
public:
    // Spelled out because the class has no Q_OBJECT, so its meta-object would report a base's
    // name. It has to be changed by hand when the class is renamed.
    static constexpr const char *className = "VantoroCLObject";
    using CombiSensor::CombiSensor;
};

// Its unit numbers are the same as the light sensor's, so the class id is what tells the two
// apart.
class VantoroCPObject : public CombiSensor<VantoroObjShell<DaliCPObject<Bam::VantoroPvdAttributes>>,
                                           Zenkot::ClassId::VantoroCombiPresence>
{
public:
    static constexpr const char *className = "VantoroCPObject";
    using CombiSensor::CombiSensor;
};

// The same light template over another attribute record and identity shell; a change in
// DaliCLObject reaches both lines.
class OstrelDaliCLObject : public CombiSensor<OstrelObjShell<DaliCLObject<Bam::DefaultDaliPvdAttributes>>,
                                              Zenkot::ClassId::OstrelDaliCombiLight>
{
public:
    static constexpr const char *className = "OstrelDaliCLObject";
    using CombiSensor::CombiSensor;
};

class OstrelDaliCPObject : public CombiSensor<OstrelObjShell<DaliCPObject<Bam::DefaultDaliPvdAttributes>>,
                                              Zenkot::ClassId::OstrelDaliCombiPresence>
{
public:
    static constexpr const char *className = "OstrelDaliCPObject";
    using CombiSensor::CombiSensor;
};

class VantoroCLCouple : public CombiSensor<VantoroCplShell<DaliCLCouple<Bam::VantoroPvdAttributes>>,
                                           Zenkot::ClassId::VantoroCombiLight>
{
public:
    static constexpr const char *className = "VantoroCLCouple";
    // Written out instead of inherited because the shell needs the version text as well. Callers
    // still pass just a record and a session, as for the other sensors.
    VantoroCLCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : CombiSensor(record, session, vantoroSensorVersion())
    {
    }
};

class VantoroCPCouple : public CombiSensor<VantoroCplShell<DaliCPCouple<Bam::VantoroPvdAttributes>>,
                                           Zenkot::ClassId::VantoroCombiPresence>
{
public:
    static constexpr const char *className = "VantoroCPCouple";
    // Adds the same version text as the light couple, so both sensors of this line report one
    // version.
    VantoroCPCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
        : CombiSensor(record, session, vantoroSensorVersion())
    {
    }
};

// This line's shell takes no version text, so the inherited constructor is enough.
class OstrelDaliCLCouple : public CombiSensor<OstrelCplShell<DaliCLCouple<Bam::DefaultDaliPvdAttributes>>,
                                              Zenkot::ClassId::OstrelDaliCombiLight>
{
public:
    static constexpr const char *className = "OstrelDaliCLCouple";
    using CombiSensor::CombiSensor;
};

// Pairs with OstrelDaliCPObject: same attribute record and class id, with the couple template in
// place of the object one.
class OstrelDaliCPCouple : public CombiSensor<OstrelCplShell<DaliCPCouple<Bam::DefaultDaliPvdAttributes>>,
                                              Zenkot::ClassId::OstrelDaliCombiPresence>
{
public:
    static constexpr const char *className = "OstrelDaliCPCouple";
    using CombiSensor::CombiSensor;
};

} // namespace Quor::Ferlo::Logic::Entities
