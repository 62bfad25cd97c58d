/*
 * Plays one simulated DALI gear. The constructor registers the identity and binding units, fills
 * them from the simulated data and the record, then looks up the gear kind by the record's type,
 * which gives the class id and at most one extra part for tunable white, colour or emergency.
 * Subscribing comes last, when all units are in place.
 */
#include "logic/entities/hardware/daligearcouple.h"

#include "logic/entities/dali2binding.h"
#include "logic/entities/hardware/dalibinding.h"
#include "logic/entities/requestbuilders.h"

namespace Quor::Ferlo::Logic::Entities {

JointDaliDmRlCouple::JointDaliDmRlCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : DaliPvdCouple(record, session)
{
    units().addInOrder(DaliGearUnit::identity, m_gtin, m_gtinOem, m_serial, m_serialOem, m_firmwareVersion,
                       m_hardwareVersion, m_binding, m_bindingGroup, m_bindingDevice);
    startAsSimulatedGear();
    m_gtin.value = SimulatedDali::gtin();
    m_gtinOem.value = SimulatedDali::gtin();
    m_serial.value = SimulatedDali::serial();
    m_serialOem.value = SimulatedDali::serial();
    m_firmwareVersion.value = SimulatedDali::version();
    m_hardwareVersion.value = SimulatedDali::version();

    followBindingBytes(this, m_bindingGroup, m_bindingDevice, [this] { return writableAttributes(); });
    // Plain assignments: the start values write nothing back.
    if (const Bam::DaliBindDesc *bound = attributes()) {
        m_binding.value = bound->binding;
        m_bindingGroup.value = bound->group;
        m_bindingDevice.value = bound->device;
    }

    const Bam::ProviderType::Enum type = this->record().type;
    if (const DaliGearKind *kind = daliGearKind(type)) {
        m_classId = kind->classId;
        units().bind(m_classId, this, session);
        switch (kind->part) {
        case DaliGearKind::TunableWhite:
            m_tunableWhite = new JointDaliTWCouple(type, session, this);
            // The part keeps its own units; appending them makes them reachable through this
            // couple as well.
            units().append(m_tunableWhite->units());
            break;
        case DaliGearKind::Rgbwaf:
            m_rgbwaf = new JointDaliRGBWAFCouple(type, session, this);
            units().append(m_rgbwaf->units());
            break;
        case DaliGearKind::Emergency:
            m_emergency = new JointDaliELCouple(type, session, this);
            units().append(m_emergency->units());
            break;
        case DaliGearKind::NoPart:
            break;
        }
    }
    subscribeSelf();
}

JointDaliDmRlCouple::~JointDaliDmRlCouple()
{
    // Users are dropped before the parts are deleted, since the parts' units were appended to this
    // couple's. At most one part was made, and deleting a null pointer does nothing.
    dropUsers();
    delete m_rgbwaf;
    delete m_tunableWhite;
    delete m_emergency;
}

QVector<Zenkot::SynItem *> JointDaliDmRlCouple::stateItems()
{
    QVector<Zenkot::SynItem *> items;
    // The ids below are offsets added to the class id, so without one they would be meaningless
    // and the list stays empty.
    if (m_classId != 0) {
        makeBusBindingRequest(items, *this, this, m_classId + DaliGearUnit::BindingGroup,
                              m_classId + DaliGearUnit::BindingDevice, m_classId + DaliGearUnit::Binding);
    }
    return items;
}

Zenkot::BusAddress JointDaliDmRlCouple::busAddress() const
{
    // Works without a class id; group and device changes reach it through the attributes.
    return boundAddress(attributes());
}

} // namespace Quor::Ferlo::Logic::Entities
