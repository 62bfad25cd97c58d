/*
 * Lets several DALI-2 instance couples share the device-level values of the device they are bound
 * to. A couple joins a JointDali2Header through attachHeader, which registers the header's units
 * under the couple's class ids, and leaves through detachHeader. When a binding byte changes,
 * rebind signals before and after the attributes are written, so that a handler can swap headers
 * in between. Without a header, device-level getters fall back to the shared start values.
 */
#include "logic/entities/dali2binding.h"

#include "logic/entities/requestbuilders.h"
#include "synchronizer/ikiromanager.h"
#include "zenkot/classid.h"

namespace Quor::Ferlo::Logic::Entities {

using namespace Dali2Unit;

// One instance serves every couple without a header; its initialization on first use is
// thread-safe by the rules of C++.
const Dali2StartValues &Dali2StartValues::instance()
{
    static const Dali2StartValues values;
    return values;
}

// One entry per group, with index 0 to 31 matching its position.
QVector<IdxVal<bool>> Dali2StartValues::groups() const
{
    QVector<IdxVal<bool>> all(32);
    for (int i = 0; i < all.size(); ++i)
        all[i].index = quint8(i);
    return all;
}

// Only the address of the map is kept, so the map has to outlive the header.
JointDali2Header::JointDali2Header(Synchronizer::IKiroManager *manager, Dali2HeaderMap &headers)
    : Zenkot::ISharedData(&headers), m_manager(manager)
{
    const Dali2StartValues &start = Dali2StartValues::instance();
    m_gtin.value = start.gtin();
    m_gtinOem.value = start.gtinOem();
    m_serial.value = start.serial();
    m_serialOem.value = start.serialOem();
    m_firmwareVersion.value = start.firmwareVersion();
    m_hardwareVersion.value = start.hardwareVersion();
    m_address.value = start.address();
    m_operationMode.value = start.operationMode();
    m_instancesNumber.value = start.instancesNumber();
    for (const Part &part : parts()) {
        part.unit->setWriter(manager);
        part.unit->setParent(this);
    }
}

JointDali2Header::~JointDali2Header() = default;

void JointDali2Header::setInstancesNumber(quint16 count)
{
    if (m_instancesNumber.value != count)
        m_instancesNumber.value = count;
}

// The single list of shared units: the constructor, attachHeader and detachHeader all walk it, so
// a unit left out gets no writer and is not served by the instances. The pointers refer to members
// and are valid as long as the header.
QVector<JointDali2Header::Part> JointDali2Header::parts()
{
    return {{&m_gtin, Gtin},
            {&m_gtinOem, GtinOem},
            {&m_serial, Serial},
            {&m_serialOem, SerialOem},
            {&m_hardwareVersion, HardwareVersion},
            {&m_firmwareVersion, FirmwareVersion},
            {&m_address, Address},
            {&m_operationMode, OperationMode},
            {&m_groups, Groups},
            {&m_instancesNumber, InstancesNumber}};
}

Dali2PvdCouple::Dali2PvdCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : UnitCplTemplate(record, session)
{
    // Units are matched to instanceUnits by position, so both orders must change together: the
    // sixth number, On, belongs to m_enabled.
    units().addInOrder(instanceUnits, m_discovery, m_group0, m_group1, m_group2, m_resolution, m_enabled,
                       m_rawEvent, m_eventScheme, m_eventPriority, m_instanceIndex, m_instanceType, m_featureTypes,
                       m_binding, m_bindingGroup, m_bindingDevice);
    m_eventScheme.value = Zenkot::EventScheme::esIndexAndType;

    connect(&m_bindingGroup, &QMutable::changed, this, &Dali2PvdCouple::bindingGroupChanged);
    connect(&m_bindingDevice, &QMutable::changed, this, &Dali2PvdCouple::bindingDeviceChanged);
    // The units start from the stored binding; later the attributes follow the units through
    // rebind.
    if (const Bam::DaliBindDesc *bound = attributes()) {
        m_binding.value = bound->binding;
        m_bindingGroup.value = bound->group;
        m_bindingDevice.value = bound->device;
    }
}

Dali2PvdCouple::~Dali2PvdCouple() = default;

void Dali2PvdCouple::setStart(const Start &start)
{
    for (auto *group : {&m_group0, &m_group1, &m_group2})
        group->value = 255;
    m_resolution.value = start.resolution;
    m_eventPriority.value = start.eventPriority;
    m_instanceType.value = start.instanceType;
    m_featureTypes.values = {32};
}

Zenkot::BusAddress Dali2PvdCouple::headerDescriptor() const
{
    const Bam::DaliBindDesc *bound = attributes();
    return bound ? Zenkot::busAddress(*bound) : Zenkot::BusAddress();
}

// Does not leave a previous header: call detachHeader first, or the couple stays counted and
// registered there. Null merely clears the pointer.
void Dali2PvdCouple::attachHeader(JointDali2Header *header)
{
    m_header = header;
    if (!m_header)
        return;
    // The index is the count before joining: the third instance of a device gets index 2 and
    // raises the count to 3.
    m_instanceIndex.value = quint8(m_header->instancesNumber());
    m_header->setInstancesNumber(quint16(m_header->instancesNumber() + 1));
    QMutexLocker lock(variableMutex());
    for (const JointDali2Header::Part &part : m_header->parts()) {
        // Each instance has its own id for the same shared unit: with a class id of 1000, Gtin is
        // served as 1041.
        const int classId = this->classId() + part.number;
        part.unit->addTarget({id(), classId, QString()});
        registerReader(classId, part.unit);
    }
}

void Dali2PvdCouple::detachHeader()
{
    if (!m_header)
        return;
    {
        QMutexLocker lock(variableMutex());
        for (const JointDali2Header::Part &part : m_header->parts()) {
            // Recomputed rather than stored, so the couple's class id must be the same as when it
            // attached.
            const int classId = this->classId() + part.number;
            part.unit->removeTarget({id(), classId, QString()});
            unregisterReader(classId);
        }
    }
    // Attach and detach come in pairs; a stray detach must not wrap the count.
    if (m_header->instancesNumber() > 0)
        m_header->setInstancesNumber(quint16(m_header->instancesNumber() - 1));
    // Cleared last, as the steps above still need the header.
    m_header = nullptr;
}

QVector<Zenkot::SynItem *> Dali2PvdCouple::stateItems()
{
    QVector<Zenkot::SynItem *> items;
    // A couple whose class id is 0 has no unit ids to name, so it reports no binding items.
    if (classId() != 0) {
        makeBusBindingRequest(items, *this, this, classId() + BindingGroup, classId() + BindingDevice,
                              classId() + Binding);
    }
    return items;
}

QByteArray Dali2PvdCouple::featureTypes() const
{
    const QVector<quint8> &types = m_featureTypes.values;
    // This constructor copies the bytes, so the result stays valid when the unit's vector changes.
    return QByteArray(reinterpret_cast<const char *>(types.constData()), types.size());
}

// The unit already holds the new group while the attributes hold the old one; binding kind and
// device are taken from the attributes, so just one byte changes.
void Dali2PvdCouple::bindingGroupChanged(bool)
{
    const Bam::DaliBindDesc *bound = attributes();
    rebind(bound ? bound->binding : Bam::BusBinding::Broadcast, m_bindingGroup.value,
           bound ? bound->device : quint8(0));
}

void Dali2PvdCouple::bindingDeviceChanged(bool)
{
    const Bam::DaliBindDesc *bound = attributes();
    rebind(bound ? bound->binding : Bam::BusBinding::Broadcast, bound ? bound->group : quint8(0),
           m_bindingDevice.value);
}

// Couples without writable attributes are left alone, with no signal. Otherwise, for a couple
// bound by group, going from group 3 to 5 emits bindingChanged(false), stores 5 and emits
// bindingChanged(true).
void Dali2PvdCouple::rebind(Bam::BusBinding::Enum binding, quint8 group, quint8 device)
{
    Bam::DaliBindDesc *bound = writableAttributes();
    if (!bound)
        return;
    Bam::DaliBindDesc next;
    next.binding = binding;
    next.group = group;
    next.device = device;
    // The same address again (or a byte the binding does not use) keeps the
    // header: leaving and joining it would count the instance twice.
    const bool moves = !(Zenkot::busAddress(next) == headerDescriptor());
    if (moves)
        emit bindingChanged(false);
    // Written between the two signals: a handler calling headerDescriptor gets the old address at
    // false and the new one at true.
    bound->binding = binding;
    bound->group = group;
    bound->device = device;
    if (moves)
        emit bindingChanged(true);
}

// The reference may point into the header, so it should not be kept beyond a detach.
const Zenkot::JILbkOstrelDaliInfo &Dali2PvdCouple::info() const
{
    if (m_header)
        return *m_header;
    return Dali2StartValues::instance();
}

// The same choice as in info, through the other interface that both the header and the start
// values implement.
const Zenkot::JILbkDali2Desc &Dali2PvdCouple::desc() const
{
    if (m_header)
        return *m_header;
    return Dali2StartValues::instance();
}

} // namespace Quor::Ferlo::Logic::Entities
