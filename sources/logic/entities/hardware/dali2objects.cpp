/*
 * Sets up the client objects for DALI-2 instances. The base constructor registers the device and
 * instance units and ties the binding bytes to their units; each kind's constructor then adds its
 * own units and calls bindKind(), which fixes the class id. Each kind's destructor calls
 * dropUsers().
 */
#include "logic/entities/hardware/dali2objects.h"

#include "logic/entities/dali2binding.h"
#include "logic/entities/hardware/dalibinding.h"

namespace Quor::Ferlo::Logic::Entities {

Dali2PvdObject::Dali2PvdObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : UnitObjTemplate(record, session)
{
    units().addInOrder(Dali2Unit::deviceUnits, m_gtin, m_gtinOem, m_serial, m_serialOem, m_firmwareVersion,
                       m_hardwareVersion, m_operationMode, m_groups, m_instancesNumber);
    units().addInOrder(Dali2Unit::instanceUnits, m_discovery, m_group0, m_group1, m_group2, m_resolution, m_enabled,
                       m_rawEvent, m_eventScheme, m_eventPriority, m_instanceIndex, m_instanceType, m_featureTypes,
                       m_binding, m_bindingGroup, m_bindingDevice);
    // The lambda asks for writableAttributes() at each change instead of keeping a pointer from
    // construction time.
    followBindingBytes(this, m_bindingGroup, m_bindingDevice, [this] { return writableAttributes(); });
}

void Dali2PvdObject::bindKind(Dali2Kind::Instance instance)
{
    // A result of 0 means no class for this record's type: the units stay unbound and classId()
    // answers 0.
    m_classId = dali2ClassId(instance, record().type);
    if (m_classId != 0)
        units().bind(m_classId, this);
}

Zenkot::BusAddress Dali2PvdObject::busAddress() const
{
    // Read afresh on each call, so nothing cached can fall behind the binding bytes.
    return boundAddress(attributes());
}

JointDali2LSObject::JointDali2LSObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : Dali2PvdObject(record, session)
{
    units().addInOrder(Dali2KindUnit::lightSensor, m_eventFilter, m_deadTime, m_reportTime, m_hysteresis,
                       m_hysteresisMin, m_currentLuminosity);
    // Cannot move into the base constructor, which runs before this kind's units exist.
    bindKind(Dali2Kind::LightSensor);
}

JointDali2LSObject::~JointDali2LSObject()
{
    // The kind's units are still alive in this body; in the base destructor they would already be
    // gone.
    dropUsers();
}

JointDali2PSObject::JointDali2PSObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : Dali2PvdObject(record, session)
{
    units().addInOrder(Dali2KindUnit::presenceSensor, m_eventFilter, m_deadTime, m_reportTime, m_holdTime,
                       m_currentPresence);
    bindKind(Dali2Kind::PresenceSensor);
}

JointDali2PSObject::~JointDali2PSObject()
{
    dropUsers();
}

JointDali2BtnObject::JointDali2BtnObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : Dali2PvdObject(record, session)
{
    units().addInOrder(Dali2KindUnit::pushButton, m_eventFilter, m_shortTime, m_shortTimeMin, m_doubleTime,
                       m_doubleTimeMin, m_repeatTime, m_stuckTime, m_lastEvent);
    bindKind(Dali2Kind::PushButton);
}

JointDali2BtnObject::~JointDali2BtnObject()
{
    dropUsers();
}

} // namespace Quor::Ferlo::Logic::Entities
