#include "logic/entities/dali2binding.h"

namespace Quor::Ferlo::Logic::Entities {

JointDali2Header::JointDali2Header(Synchronizer::IKiroManager *manager, Dali2HeaderMap &headers)
    : Zenkot::ISharedData(&headers), m_manager(manager)
{
}

Dali2PvdCouple::Dali2PvdCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session)
    : ProviderCplTemplate(record, session)
{
}

Zenkot::BusAddress Dali2PvdCouple::headerDescriptor() const
{
    const auto *binding = dynamic_cast<const Bam::DaliBindDesc *>(record().attributes().constData());
    return binding ? Zenkot::busAddress(*binding) : Zenkot::BusAddress();
}

void Dali2PvdCouple::attachHeader(JointDali2Header *header)
{
    m_header = header;
    if (m_header)
        m_header->setInstanceCount(m_header->instanceCount() + 1);
}

void Dali2PvdCouple::detachHeader()
{
    if (m_header && m_header->instanceCount() > 0)
        m_header->setInstanceCount(m_header->instanceCount() - 1);
    m_header = nullptr;
}

void Dali2PvdCouple::rebind(Bam::BusBinding::Enum binding, quint8 group, quint8 device)
{
    emit bindingChanged(false);
    if (auto *attributes = dynamic_cast<Bam::DaliBindDesc *>(mutableRecord().mutableAttributes())) {
        attributes->binding = binding;
        attributes->group = group;
        attributes->device = device;
    }
    emit bindingChanged(true);
}

} // namespace Quor::Ferlo::Logic::Entities
