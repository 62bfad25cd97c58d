#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "zenkot/busdata.h"
#include "zenkot/ishareddata.h"

#include <QMap>
#include <QSharedPointer>

namespace Quor::Ferlo::Logic::Entities {

class JointDali2Header;
// The headers of one manager's DALI-2 devices, by bus address.
using Dali2HeaderMap = QMap<Zenkot::BusAddress, QSharedPointer<JointDali2Header>>;

// The values of a DALI-2 input device that belong to the device rather than
// to one of its instances, shared by the instance couples bound to it. The
// gateway model makes one per (manager, bus address) and keeps it for its
// lifetime; the header keeps a reference to its manager's map. The hardware
// family gives it its units.
class JointDali2Header : public Zenkot::ISharedData
{
public:
    JointDali2Header(Synchronizer::IKiroManager *manager, Dali2HeaderMap &headers);

    Synchronizer::IKiroManager *manager() const { return m_manager; }
    Dali2HeaderMap &headers() const { return *static_cast<Dali2HeaderMap *>(m_data); }
    // The number of instance couples bound to the device.
    quint16 instanceCount() const { return m_instanceCount; }
    void setInstanceCount(quint16 count) { m_instanceCount = count; }

private:
    Synchronizer::IKiroManager *m_manager;
    quint16 m_instanceCount = 0;
};

// A gateway-side DALI-2 instance couple (light sensor, presence sensor,
// push button): bound to the header of the device its binding names, and
// moved to another header when the binding changes (bindingChanged false,
// the new binding, bindingChanged true). The hardware family builds the
// instance kinds on it.
class Dali2PvdCouple : public ProviderCplTemplate<Bam::DefaultDali2PvdAttributes, void>
{
    Q_OBJECT

public:
    Dali2PvdCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);

    // The bus address of the device the binding names (broadcast without one).
    virtual Zenkot::BusAddress headerDescriptor() const;
    // Joins header: counts itself as one of its instances.
    virtual void attachHeader(JointDali2Header *header);
    // Leaves the header it is attached to.
    virtual void detachHeader();

    JointDali2Header *header() const { return m_header; }

signals:
    void bindingChanged(bool bound);

protected:
    // Moves the binding: leaves the old device, writes the new binding into
    // the record, joins the new device (through whoever handles bindingChanged).
    void rebind(Bam::BusBinding::Enum binding, quint8 group, quint8 device);

private:
    JointDali2Header *m_header = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
