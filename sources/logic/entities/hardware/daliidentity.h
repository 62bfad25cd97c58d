/*
 * Wraps a device class in a shell that adds identity and a bus address, with a client and a
 * gateway shell for each of two lines. Device first builds its own units, the shell adds its
 * identity units to the same list, and bind then gives the combined list its ids; gateway shells
 * register themselves after that. Vantoro shells take the address from the attributes as a device
 * address, Ostrel shells from the binding held there. Every shell drops its users first when it is
 * destroyed.
 */
#pragma once

#include "logic/entities/dali2binding.h"
#include "logic/entities/hardware/dalibinding.h"
#include "logic/entities/hardware/dalikinds.h"
#include "logic/entities/requestbuilders.h"
#include "zenkot/units/frlinstances.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/lbkinstances.h"

namespace Quor::Ferlo::Logic::Entities {

// How a DALI device of a Vantoro or an Ostrel line is identified and
// addressed, laid over the device's own units (Device, a shell with a
// units() list): the line's identity units join that list, and the whole
// list takes the class ids of unitsClassId (none when it is 0: a type the
// kind does not serve). The couples register themselves as the last step.

namespace VantoroUnit {
// An offset from the class id, not an id: with a class id of 1000 the version would be unit 1011.
// It must differ from the offsets that Device uses for its own units.
enum : int { Version = 11 };
} // namespace VantoroUnit

// A version text; addressed by the attributes' "channel" as a device.
template<typename Device>
class VantoroObjShell : public Device, public Zenkot::JIFRLDaliDevice, public Zenkot::JIFRLVantoroInfo
{
public:
    // Device has to accept record and session and to offer units(), attributes() and dropUsers(),
    // which the shell calls on it.
    VantoroObjShell(const Bam::Provider *record, Synchronizer::IKiroManager *session, int unitsClassId)
        : Device(record, session)
    {
        this->units().add(m_version, VantoroUnit::Version);
        // Comes after the add, because bind works on the list as it stands, Device's units
        // included.
        if (unitsClassId != 0)
            this->units().bind(unitsClassId, this);
    }
    // This body runs before m_version is destroyed, so readers leave while it still exists.
    // Device's own destructor would be too late for that.
    ~VantoroObjShell() override { this->dropUsers(); }

    Zenkot::FRLFUnit<QString, 0> *version() override { return &m_version; }
    Zenkot::BusAddress busAddress() const override
    {
        // This is the whole attributes record, from which deviceBusAddress makes the address.
        // Without a record the result is a default-constructed address.
        const auto *channel = this->attributes();
        return channel ? Zenkot::deviceBusAddress(*channel) : Zenkot::BusAddress();
    }

private:
    Zenkot::FRLFUnit<QString, 0> m_version;
};

// Gateway side of the same line. It answers with the version text given by the caller and forms
// its address just as VantoroObjShell does, so equal attributes lead to equal addresses on both
// sides.
template<typename Device>
class VantoroCplShell : public Device, public Zenkot::JILbkDaliDevice, public Zenkot::JILbkVantoroInfo
{
public:
    VantoroCplShell(const Bam::Provider *record, Synchronizer::IKiroManager *session, int unitsClassId,
                    const QString &version)
        : Device(record, session)
    {
        this->units().add(m_version, VantoroUnit::Version);
        // Set before bind brings in the writer, so the start text is only stored.
        m_version.value = version;
        if (unitsClassId != 0)
            this->units().bind(unitsClassId, this, session);
        // Registers last, so that the first item to arrive finds the units with their values, ids
        // and writer. It runs for a class id of 0 as well.
        this->subscribeSelf();
    }
    ~VantoroCplShell() override { this->dropUsers(); }

    QString version() const override { return m_version.value; }
    Zenkot::BusAddress busAddress() const override
    {
        const auto *channel = this->attributes();
        return channel ? Zenkot::deviceBusAddress(*channel) : Zenkot::BusAddress();
    }

private:
    Zenkot::LbkFUnit<QString> m_version;
};

// Six identity texts and the binding; addressed by the binding. A received
// BindingGroup or BindingDevice moves the bus address at once; Binding
// keeps the project's kind.
template<typename Device>
class OstrelObjShell : public Device,
                       public Zenkot::JIFRLDaliDevice,
                       public Zenkot::JIFRLOstrelDaliInfo,
                       public Zenkot::JIFRLOstrelDaliBinder
{
public:
    OstrelObjShell(const Bam::Provider *record, Synchronizer::IKiroManager *session, int unitsClassId)
        : Device(record, session)
    {
        // Nine units, paired by position with DaliGearUnit::identity. OstrelCplShell lists them in
        // the same order, which keeps the ids of both sides equal.
        this->units().addInOrder(DaliGearUnit::identity, m_gtin, m_gtinOem, m_serial, m_serialOem,
                                 m_firmwareVersion, m_hardwareVersion, m_binding, m_bindingGroup, m_bindingDevice);
        if (unitsClassId != 0)
            this->units().bind(unitsClassId, this);
        // The lambda asks for the attributes when it is called instead of holding a pointer from
        // now. The explicit this is needed because the method comes from a base that depends on
        // the template parameter.
        followBindingBytes(this, m_bindingGroup, m_bindingDevice, [this] { return this->writableAttributes(); });
    }
    ~OstrelObjShell() override { this->dropUsers(); }

    Zenkot::FRLFUnit<QString, 0> *gtin() override { return &m_gtin; }
    Zenkot::FRLFUnit<QString, 0> *gtinOem() override { return &m_gtinOem; }
    Zenkot::FRLFUnit<QString, 0> *serial() override { return &m_serial; }
    Zenkot::FRLFUnit<QString, 0> *serialOem() override { return &m_serialOem; }
    Zenkot::FRLFUnit<QString, 0> *firmwareVersion() override { return &m_firmwareVersion; }
    Zenkot::FRLFUnit<QString, 0> *hardwareVersion() override { return &m_hardwareVersion; }
    Zenkot::FRLEnumFUnit<Bam::BusBinding::Enum, 0> *binding() override { return &m_binding; }
    Zenkot::FRLFUnit<quint8, 0> *bindingGroup() override { return &m_bindingGroup; }
    Zenkot::FRLFUnit<quint8, 0> *bindingDevice() override { return &m_bindingDevice; }
    // Worked out from the attributes on each call. The binding units are not read here; a received
    // byte counts because followBindingBytes carries it into the attributes.
    Zenkot::BusAddress busAddress() const override { return boundAddress(this->attributes()); }

private:
    Zenkot::FRLFUnit<QString, 0> m_gtin;
    Zenkot::FRLFUnit<QString, 0> m_gtinOem;
    Zenkot::FRLFUnit<QString, 0> m_serial;
    Zenkot::FRLFUnit<QString, 0> m_serialOem;
    Zenkot::FRLFUnit<QString, 0> m_firmwareVersion;
    Zenkot::FRLFUnit<QString, 0> m_hardwareVersion;
    Zenkot::FRLEnumFUnit<Bam::BusBinding::Enum, 0> m_binding;
    Zenkot::FRLFUnit<quint8, 0> m_bindingGroup;
    Zenkot::FRLFUnit<quint8, 0> m_bindingDevice;
};

// The simulated identity, the project's binding as start values, and no
// short address (255) whatever comes.
template<typename Device>
class OstrelCplShell : public Device,
                       public Zenkot::JILbkDaliDevice,
                       public Zenkot::JILbkOstrelDaliInfo,
                       public Zenkot::JILbkOstrelDaliBinder
{
public:
    OstrelCplShell(const Bam::Provider *record, Synchronizer::IKiroManager *session, int unitsClassId)
        : Device(record, session), m_unitsClassId(unitsClassId)
    {
        this->units().addInOrder(DaliGearUnit::identity, m_gtin, m_gtinOem, m_serial, m_serialOem,
                                 m_firmwareVersion, m_hardwareVersion, m_binding, m_bindingGroup, m_bindingDevice);
        // Article number, serial and version each serve twice: the OEM texts repeat the device's
        // own, and the hardware version repeats the firmware version.
        m_gtin.value = SimulatedDali::gtin();
        m_gtinOem.value = SimulatedDali::gtin();
        m_serial.value = SimulatedDali::serial();
        m_serialOem.value = SimulatedDali::serial();
        m_firmwareVersion.value = SimulatedDali::version();
        m_hardwareVersion.value = SimulatedDali::version();
        followBindingBytes(this, m_bindingGroup, m_bindingDevice, [this] { return this->writableAttributes(); });
        // Plain assignments: the start values write nothing back.
        if (const Bam::DaliBindDesc *bound = this->attributes()) {
            // Without attributes these three units keep the values they were constructed with.
            m_binding.value = bound->binding;
            m_bindingGroup.value = bound->group;
            m_bindingDevice.value = bound->device;
        }
        if (unitsClassId != 0)
            this->units().bind(unitsClassId, this, session);
        // Last step, once start values and ids are in place, because items can reach the units
        // from here on.
        this->subscribeSelf();
    }
    ~OstrelCplShell() override { this->dropUsers(); }

    using IEntity::address;

    // The binding as state items: Binding, then BindingGroup or BindingDevice.
    QVector<Zenkot::SynItem *> stateItems() override
    {
        QVector<Zenkot::SynItem *> items;
        // With a class id of 0 the sums below would be bare offsets that name no bound unit, so
        // the list stays empty.
        if (m_unitsClassId != 0) {
            // The ids go in as group, device, binding, which is not the order in which the items
            // come out.
            makeBusBindingRequest(items, *this, this, m_unitsClassId + DaliGearUnit::BindingGroup,
                                  m_unitsClassId + DaliGearUnit::BindingDevice,
                                  m_unitsClassId + DaliGearUnit::Binding);
        }
        return items;
    }

    Zenkot::BusAddress busAddress() const override { return boundAddress(this->attributes()); }
    QString gtin() const override { return m_gtin.value; }
    QString gtinOem() const override { return m_gtinOem.value; }
    QString serial() const override { return m_serial.value; }
    QString serialOem() const override { return m_serialOem.value; }
    QString firmwareVersion() const override { return m_firmwareVersion.value; }
    QString hardwareVersion() const override { return m_hardwareVersion.value; }
    quint8 address() const override { return m_address.value; }
    Bam::BusBinding::Enum binding() const override { return m_binding.value; }
    quint8 bindingGroup() const override { return m_bindingGroup.value; }
    quint8 bindingDevice() const override { return m_bindingDevice.value; }

private:
    // Kept from the constructor because stateItems has to work out the unit ids again later.
    int m_unitsClassId;
    Zenkot::LbkFUnit<QString> m_gtin;
    Zenkot::LbkFUnit<QString> m_gtinOem;
    Zenkot::LbkFUnit<QString> m_serial;
    Zenkot::LbkFUnit<QString> m_serialOem;
    Zenkot::LbkFUnit<QString> m_firmwareVersion;
    Zenkot::LbkFUnit<QString> m_hardwareVersion;
    // No class id, writer or registration: no item reaches it.
    Zenkot::LbkNValFUnit<quint8> m_address;
    Zenkot::LbkEnumFUnit<Bam::BusBinding::Enum> m_binding;
    Zenkot::LbkFUnit<quint8> m_bindingGroup;
    Zenkot::LbkFUnit<quint8> m_bindingDevice;
};

} // namespace Quor::Ferlo::Logic::Entities
