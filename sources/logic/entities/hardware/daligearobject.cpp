/*
 * Builds the client side of one DALI gear in layers: common units from the base, then identity and
 * binding, then the units of a part if the type has one. The destructor takes it down the other
 * way round.
 */
#include "logic/entities/hardware/daligearobject.h"

#include "logic/entities/hardware/dalibinding.h"

namespace Quor::Ferlo::Logic::Entities {

JointDaliDmRlObject::JointDaliDmRlObject(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : DaliPvdObject(record, session)
{
    units().addInOrder(DaliGearUnit::identity, m_gtin, m_gtinOem, m_serial, m_serialOem, m_firmwareVersion,
                       m_hardwareVersion, m_binding, m_bindingGroup, m_bindingDevice);
    const Bam::ProviderType::Enum type = this->record().type;
    if (const DaliGearKind *kind = daliGearKind(type)) {
        m_classId = kind->classId;
        // Runs before a part's units join the list: those already took their own class id in the
        // part's constructor.
        units().bind(m_classId, this);
        switch (kind->part) {
        case DaliGearKind::TunableWhite:
            m_tunableWhite = new JointDaliTWObject(type, session, this);
            units().append(m_tunableWhite->units());
            break;
        case DaliGearKind::Rgbwaf:
            m_rgbwaf = new JointDaliRGBWAFObject(type, session, this);
            units().append(m_rgbwaf->units());
            break;
        case DaliGearKind::Emergency:
            m_emergency = new JointDaliELObject(type, session, this);
            units().append(m_emergency->units());
            break;
        case DaliGearKind::NoPart:
            break;
        }
    }
    followBindingBytes(this, m_bindingGroup, m_bindingDevice, [this] { return writableAttributes(); });
}

JointDaliDmRlObject::~JointDaliDmRlObject()
{
    // Readers go while every unit (the part's too) still exists.
    dropUsers();
    // Deleted by hand, because QObject would delete its children only after this class's members
    // are gone. At most one of the three is set; deleting a null pointer does nothing.
    delete m_rgbwaf;
    delete m_tunableWhite;
    delete m_emergency;
}

Zenkot::BusAddress JointDaliDmRlObject::busAddress() const
{
    return boundAddress(attributes());
}

} // namespace Quor::Ferlo::Logic::Entities
