/*
 * Declares the client objects that mirror DALI-2 instances: a common base holding the shared
 * units, and one subclass per kind with its own. Units are plain members handed out by pointer
 * through the interface getters, so callers read and change the same objects that units() was
 * given at construction. The class id starts at 0 and is set by bindKind(), the last step of each
 * subclass constructor. The bus address takes another path: it comes from the record's attributes,
 * which changes of the group and device units update.
 */
#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardware/dalikinds.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrldali.h"

namespace Quor::Ferlo::Logic::Entities {

// The client side of one instance of a DALI-2 input device: its own copies
// of the device-level values (identity, mode, groups, instance count), the
// instance's configuration, its last raw event and its binding, as the
// controllers report them. It sends nothing: its setters store a scan's
// values locally. A received BindingGroup or BindingDevice moves its own bus
// address at once. The kinds (light sensor, presence sensor, push button)
// add their units and bind them to their class ids.
class Dali2PvdObject : public UnitObjTemplate<ProviderObjTemplate<Bam::DefaultDali2PvdAttributes, void>>,
                       public Zenkot::JIFRLDaliDevice,
                       public Zenkot::JIFRLOstrelDaliInfo,
                       public Zenkot::JIFRLDali2Desc,
                       public Zenkot::JIFRLDali2Instance,
                       public Zenkot::JIFRLOstrelDaliBinder
{
public:
    // Runs before the subclass members exist, so it can register only the shared units; the class
    // id is still 0 when it returns.
    Dali2PvdObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);

    // 0 until bindKind() has run, and still 0 afterwards when the record's type has no class for
    // the kind.
    int classId() const override { return m_classId; }

    // This getter and those below return the address of a member: never null, owned by this object
    // and valid only as long as it lives.
    Zenkot::FRLFUnit<QString, 0> *gtin() override { return &m_gtin; }
    Zenkot::FRLFUnit<QString, 0> *gtinOem() override { return &m_gtinOem; }
    Zenkot::FRLFUnit<QString, 0> *serial() override { return &m_serial; }
    Zenkot::FRLFUnit<QString, 0> *serialOem() override { return &m_serialOem; }
    Zenkot::FRLFUnit<QString, 0> *firmwareVersion() override { return &m_firmwareVersion; }
    Zenkot::FRLFUnit<QString, 0> *hardwareVersion() override { return &m_hardwareVersion; }
    Zenkot::FRLFUnit<quint8, 0> *operationMode() override { return &m_operationMode; }
    // Registered with the device units, unlike group0() to group2(), which belong to the instance
    // units; the two are separate values and setting one does not touch the other here.
    Zenkot::FRLIdxValVectorFUnit<bool, 0> *groups() override { return &m_groups; }
    Zenkot::FRLFUnit<quint16, 0> *instancesNumber() override { return &m_instancesNumber; }
    // The one unit in this class with 1 as its second template argument; the getter's type and the
    // member's must agree on it.
    Zenkot::FRLFUnit<bool, 1> *discovery() override { return &m_discovery; }
    Zenkot::FRLFUnit<quint8, 0> *group0() override { return &m_group0; }
    Zenkot::FRLFUnit<quint8, 0> *group1() override { return &m_group1; }
    Zenkot::FRLFUnit<quint8, 0> *group2() override { return &m_group2; }
    Zenkot::FRLFUnit<quint8, 0> *resolution() override { return &m_resolution; }
    Zenkot::FRLFUnit<bool, 0> *enabled() override { return &m_enabled; }
    // Kept as a 16-bit number, 0 to 65535. Values such as currentLuminosity() are units of their
    // own and are not worked out from it here.
    Zenkot::FRLFUnit<quint16, 0> *rawEvent() override { return &m_rawEvent; }
    Zenkot::FRLEnumFUnit<Zenkot::EventScheme::Enum, 0> *eventScheme() override { return &m_eventScheme; }
    Zenkot::FRLFUnit<quint8, 0> *eventPriority() override { return &m_eventPriority; }
    Zenkot::FRLFUnit<quint8, 0> *instanceIndex() override { return &m_instanceIndex; }
    Zenkot::FRLFUnit<quint8, 0> *instanceType() override { return &m_instanceType; }
    Zenkot::FRLValVectorFUnit<quint8, 0> *featureTypes() override { return &m_featureTypes; }
    // Changing this unit leaves busAddress() as it was, since only the group and device units are
    // followed.
    Zenkot::FRLEnumFUnit<Bam::BusBinding::Enum, 0> *binding() override { return &m_binding; }
    Zenkot::FRLFUnit<quint8, 0> *bindingGroup() override { return &m_bindingGroup; }
    Zenkot::FRLFUnit<quint8, 0> *bindingDevice() override { return &m_bindingDevice; }
    // Answers from the record's attributes, not from the units; a device unit changed to 5 shows
    // up here because the change handler has first copied 5 into the attributes.
    Zenkot::BusAddress busAddress() const override;

protected:
    // After the kind's own units: class ids and parent when the record's
    // type is one of instance's (the push button takes any).
    void bindKind(Dali2Kind::Instance instance);

private:
    // From here to m_instancesNumber are the nine device units, in the order the constructor
    // registers them. No start values are assigned, unlike in the simulated couples.
    Zenkot::FRLFUnit<QString, 0> m_gtin;
    Zenkot::FRLFUnit<QString, 0> m_gtinOem;
    Zenkot::FRLFUnit<QString, 0> m_serial;
    Zenkot::FRLFUnit<QString, 0> m_serialOem;
    Zenkot::FRLFUnit<QString, 0> m_firmwareVersion;
    Zenkot::FRLFUnit<QString, 0> m_hardwareVersion;
    Zenkot::FRLFUnit<quint8, 0> m_operationMode;
    Zenkot::FRLIdxValVectorFUnit<bool, 0> m_groups;
    Zenkot::FRLFUnit<quint16, 0> m_instancesNumber;
    // From here to m_bindingDevice are the fifteen instance units, again in registration order;
    // add a unit in both places.
    Zenkot::FRLFUnit<bool, 1> m_discovery;
    Zenkot::FRLFUnit<quint8, 0> m_group0;
    Zenkot::FRLFUnit<quint8, 0> m_group1;
    Zenkot::FRLFUnit<quint8, 0> m_group2;
    Zenkot::FRLFUnit<quint8, 0> m_resolution;
    Zenkot::FRLFUnit<bool, 0> m_enabled;
    Zenkot::FRLFUnit<quint16, 0> m_rawEvent;
    Zenkot::FRLEnumFUnit<Zenkot::EventScheme::Enum, 0> m_eventScheme;
    Zenkot::FRLFUnit<quint8, 0> m_eventPriority;
    Zenkot::FRLFUnit<quint8, 0> m_instanceIndex;
    Zenkot::FRLFUnit<quint8, 0> m_instanceType;
    Zenkot::FRLValVectorFUnit<quint8, 0> m_featureTypes;
    Zenkot::FRLEnumFUnit<Bam::BusBinding::Enum, 0> m_binding;
    // This unit and m_bindingDevice are the two whose change signals write to the attributes.
    Zenkot::FRLFUnit<quint8, 0> m_bindingGroup;
    Zenkot::FRLFUnit<quint8, 0> m_bindingDevice;
    // Written only by bindKind(); 0 stands for no class and keeps the units unbound.
    int m_classId = 0;
};

// A DALI-2 light sensor instance (types 52 and 67).
class JointDali2LSObject : public Dali2PvdObject, public Zenkot::JIFRLDali2LightSensor
{
public:
    static constexpr const char *className = "JointDali2LSObject";

    JointDali2LSObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    // Defined in the source file because it has to call dropUsers() while the units below still
    // exist.
    ~JointDali2LSObject() override;

    // Declared per kind rather than in the base, because each kind has its own set of filter
    // flags.
    Zenkot::FRLFlagsFUnit<Zenkot::LSEventFilter::Enum, 0> *eventFilter() override { return &m_eventFilter; }
    Zenkot::FRLFUnit<quint8, 0> *deadTime() override { return &m_deadTime; }
    Zenkot::FRLFUnit<quint8, 0> *reportTime() override { return &m_reportTime; }
    Zenkot::FRLFUnit<quint8, 0> *hysteresis() override { return &m_hysteresis; }
    Zenkot::FRLFUnit<quint8, 0> *hysteresisMin() override { return &m_hysteresisMin; }
    // Two bytes wide, while the timing and hysteresis values are single bytes and end at 255.
    Zenkot::FRLFUnit<quint16, 0> *currentLuminosity() override { return &m_currentLuminosity; }

private:
    // These six units are registered in this order, ahead of the bindKind() call.
    Zenkot::FRLFlagsFUnit<Zenkot::LSEventFilter::Enum, 0> m_eventFilter;
    Zenkot::FRLFUnit<quint8, 0> m_deadTime;
    Zenkot::FRLFUnit<quint8, 0> m_reportTime;
    Zenkot::FRLFUnit<quint8, 0> m_hysteresis;
    Zenkot::FRLFUnit<quint8, 0> m_hysteresisMin;
    Zenkot::FRLFUnit<quint16, 0> m_currentLuminosity;
};

// A DALI-2 presence (occupancy) sensor instance (types 53 and 68).
class JointDali2PSObject : public Dali2PvdObject, public Zenkot::JIFRLDali2PresenceSensor
{
public:
    static constexpr const char *className = "JointDali2PSObject";

    // Same sequence as the light sensor: shared units first, then this kind's five, then
    // bindKind().
    JointDali2PSObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDali2PSObject() override;

    Zenkot::FRLFlagsFUnit<Zenkot::PSEventFilter::Enum, 0> *eventFilter() override { return &m_eventFilter; }
    Zenkot::FRLFUnit<quint8, 0> *deadTime() override { return &m_deadTime; }
    Zenkot::FRLFUnit<quint8, 0> *reportTime() override { return &m_reportTime; }
    Zenkot::FRLFUnit<quint8, 0> *holdTime() override { return &m_holdTime; }
    // A plain yes or no, held apart from the raw event in the base.
    Zenkot::FRLFUnit<bool, 0> *currentPresence() override { return &m_currentPresence; }

private:
    Zenkot::FRLFlagsFUnit<Zenkot::PSEventFilter::Enum, 0> m_eventFilter;
    Zenkot::FRLFUnit<quint8, 0> m_deadTime;
    Zenkot::FRLFUnit<quint8, 0> m_reportTime;
    Zenkot::FRLFUnit<quint8, 0> m_holdTime;
    Zenkot::FRLFUnit<bool, 0> m_currentPresence;
};

// A DALI-2 push-button instance (always the DaliPushButton class).
class JointDali2BtnObject : public Dali2PvdObject, public Zenkot::JIFRLDali2PushButton
{
public:
    static constexpr const char *className = "JointDali2BtnObject";

    JointDali2BtnObject(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~JointDali2BtnObject() override;

    // The same getter name as in the sensor kinds but with button flags, so code handling several
    // kinds must go through the matching interface.
    Zenkot::FRLFlagsFUnit<Zenkot::BtnEventFilter::Enum, 0> *eventFilter() override { return &m_eventFilter; }
    Zenkot::FRLFUnit<quint8, 0> *shortTime() override { return &m_shortTime; }
    // The short and double times each have a minimum in a unit of its own; nothing here holds a
    // time to its minimum.
    Zenkot::FRLFUnit<quint8, 0> *shortTimeMin() override { return &m_shortTimeMin; }
    Zenkot::FRLFUnit<quint8, 0> *doubleTime() override { return &m_doubleTime; }
    Zenkot::FRLFUnit<quint8, 0> *doubleTimeMin() override { return &m_doubleTimeMin; }
    Zenkot::FRLFUnit<quint8, 0> *repeatTime() override { return &m_repeatTime; }
    Zenkot::FRLFUnit<quint8, 0> *stuckTime() override { return &m_stuckTime; }
    // Holds one event value, so a newer event replaces the older one and no history is kept.
    Zenkot::FRLEnumFUnit<Zenkot::PBEvent::Enum, 0> *lastEvent() override { return &m_lastEvent; }

private:
    // Eight units in registration order, the same order as in the simulated push button.
    Zenkot::FRLFlagsFUnit<Zenkot::BtnEventFilter::Enum, 0> m_eventFilter;
    Zenkot::FRLFUnit<quint8, 0> m_shortTime;
    Zenkot::FRLFUnit<quint8, 0> m_shortTimeMin;
    Zenkot::FRLFUnit<quint8, 0> m_doubleTime;
    Zenkot::FRLFUnit<quint8, 0> m_doubleTimeMin;
    Zenkot::FRLFUnit<quint8, 0> m_repeatTime;
    Zenkot::FRLFUnit<quint8, 0> m_stuckTime;
    Zenkot::FRLEnumFUnit<Zenkot::PBEvent::Enum, 0> m_lastEvent;
};

} // namespace Quor::Ferlo::Logic::Entities
