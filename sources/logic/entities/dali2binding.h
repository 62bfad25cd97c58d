#pragma once

#include "bam/attributes/providerattributes.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareunits.h"
#include "zenkot/busdata.h"
#include "zenkot/ishareddata.h"
#include "zenkot/units/ilbkprovidercouple.h"
#include "zenkot/units/jilbkdali.h"
#include "zenkot/units/lbkinstances.h"

#include <QMap>
#include <QSharedPointer>
#include <QVector>

#include <array>

Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkDaliDevice, "Zenkot::JILbkDaliDevice")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkOstrelDaliInfo, "Zenkot::JILbkOstrelDaliInfo")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkDali2Desc, "Zenkot::JILbkDali2Desc")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkDali2Instance, "Zenkot::JILbkDali2Instance")
Q_DECLARE_INTERFACE(Quor::Ferlo::Zenkot::JILbkOstrelDaliBinder, "Zenkot::JILbkOstrelDaliBinder")

namespace Quor::Ferlo::Logic::Entities {

// The unit numbers of a DALI-2 instance's class ids (the same for the
// three kinds; the kinds add their own from 29 on).
namespace Dali2Unit {
enum : int {
    On = 1,
    Discovery = 2,
    Binding = 11,
    BindingDevice = 12,
    BindingGroup = 13,
    Address = 21,
    OperationMode = 22,
    Groups = 23,
    Group0 = 24,
    Group1 = 25,
    Group2 = 26,
    EventScheme = 27,
    EventPriority = 28,
    Gtin = 41,
    Serial = 42,
    GtinOem = 43,
    SerialOem = 44,
    FirmwareVersion = 45,
    HardwareVersion = 46,
    InstancesNumber = 47,
    InstanceIndex = 48,
    InstanceType = 49,
    FeatureTypes = 50,
    Resolution = 51,
    RawEvent = 61,
};
// The instance's own units, in the order both sides hold them.
constexpr std::array<int, 15> instanceUnits = {Discovery,     Group0,        Group1,       Group2,       Resolution,
                                               On,            RawEvent,      EventScheme,  EventPriority, InstanceIndex,
                                               InstanceType,  FeatureTypes,  Binding,      BindingGroup, BindingDevice};
// The device-level units a client-side instance keeps its own copies of.
constexpr std::array<int, 9> deviceUnits = {Gtin,           GtinOem,       Serial, SerialOem, FirmwareVersion,
                                            HardwareVersion, OperationMode, Groups, InstancesNumber};
} // namespace Dali2Unit

// The identity every simulated DALI device reports until a client sets it.
namespace SimulatedDali {
inline QString gtin() { return QStringLiteral("0123456789ab"); }
inline QString serial() { return QStringLiteral("0123456789abcdef"); }
inline QString version() { return QStringLiteral("1.0"); }
} // namespace SimulatedDali

// The device-level values of a fresh DALI-2 device: no short address, mode
// 0, in none of the 32 groups, no instances.
class Dali2StartValues : public Zenkot::JILbkOstrelDaliInfo, public Zenkot::JILbkDali2Desc
{
public:
    static const Dali2StartValues &instance();

    QString gtin() const override { return SimulatedDali::gtin(); }
    QString gtinOem() const override { return SimulatedDali::gtin(); }
    QString serial() const override { return SimulatedDali::serial(); }
    QString serialOem() const override { return SimulatedDali::serial(); }
    QString firmwareVersion() const override { return SimulatedDali::version(); }
    QString hardwareVersion() const override { return SimulatedDali::version(); }
    quint8 address() const override { return 255; }
    quint8 operationMode() const override { return 0; }
    QVector<IdxVal<bool>> groups() const override;
    quint16 instancesNumber() const override { return 0; }
};

class JointDali2Header;
// The headers of one manager's DALI-2 devices, by bus address.
using Dali2HeaderMap = QMap<Zenkot::BusAddress, QSharedPointer<JointDali2Header>>;

// The values of a DALI-2 input device that belong to the device rather than
// to one of its instances (identity, short address, operation mode, groups,
// the number of instances), shared by the instance couples bound to it. The
// gateway model makes one per (manager, bus address) and keeps it for its
// lifetime; the header keeps a reference to its manager's map.
//
// The units have no class id of their own: every attached instance
// registers them under its own class ids and puts its address on their
// target lists, so a device-level value set or read through one instance is
// reported to all of them.
class JointDali2Header : public Zenkot::ISharedData,
                         public Zenkot::JILbkOstrelDaliInfo,
                         public Zenkot::JILbkDali2Desc
{
public:
    // A header unit with its unit number under an instance's class id.
    struct Part
    {
        Zenkot::LbkFUnitBase *unit;
        int number;
    };

    JointDali2Header(Synchronizer::IKiroManager *manager, Dali2HeaderMap &headers);
    ~JointDali2Header() override;

    Synchronizer::IKiroManager *manager() const { return m_manager; }
    Dali2HeaderMap &headers() const { return *static_cast<Dali2HeaderMap *>(m_data); }
    // The number of instance couples bound to the device.
    quint16 instanceCount() const { return m_instancesNumber.value; }
    // Counting only: no item goes out and nothing is announced.
    void setInstancesNumber(quint16 count);
    // Gtin, GtinOem, Serial, SerialOem, HardwareVersion, FirmwareVersion,
    // Address, OperationMode, Groups, InstancesNumber.
    QVector<Part> parts();

    QString gtin() const override { return m_gtin.value; }
    QString gtinOem() const override { return m_gtinOem.value; }
    QString serial() const override { return m_serial.value; }
    QString serialOem() const override { return m_serialOem.value; }
    QString firmwareVersion() const override { return m_firmwareVersion.value; }
    QString hardwareVersion() const override { return m_hardwareVersion.value; }
    quint8 address() const override { return m_address.value; }
    quint8 operationMode() const override { return m_operationMode.value; }
    QVector<IdxVal<bool>> groups() const override { return m_groups.values; }
    quint16 instancesNumber() const override { return m_instancesNumber.value; }

private:
    Synchronizer::IKiroManager *m_manager;
    Zenkot::LbkFUnit<QString> m_gtin;
    Zenkot::LbkFUnit<QString> m_gtinOem;
    Zenkot::LbkFUnit<QString> m_serial;
    Zenkot::LbkFUnit<QString> m_serialOem;
    Zenkot::LbkFUnit<QString> m_firmwareVersion;
    Zenkot::LbkFUnit<QString> m_hardwareVersion;
    Zenkot::LbkNValFUnit<quint8> m_address;
    Zenkot::LbkFUnit<quint8> m_operationMode;
    Zenkot::boolLbkIdxValVectorFUnit<32> m_groups;
    Zenkot::LbkFUnit<quint16> m_instancesNumber;
};

// A gateway-side DALI-2 instance couple (light sensor, presence sensor,
// push button): its own instance units, and the device-level values of the
// header of the device its binding names. A set of BindingGroup or
// BindingDevice that changes its address moves it to the header of the new
// one (bindingChanged false, the new byte into its attributes,
// bindingChanged true); one that leaves the address as it is only stores
// the byte. The hardware family builds the instance kinds
// on it; their constructors bind the units to their class ids.
class Dali2PvdCouple : public UnitCplTemplate<ProviderCplTemplate<Bam::DefaultDali2PvdAttributes, void>>,
                       public Zenkot::ILbkProviderCouple,
                       public Zenkot::JILbkDaliDevice,
                       public Zenkot::JILbkOstrelDaliInfo,
                       public Zenkot::JILbkDali2Desc,
                       public Zenkot::JILbkDali2Instance,
                       public Zenkot::JILbkOstrelDaliBinder
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Zenkot::JILbkDaliDevice Quor::Ferlo::Zenkot::JILbkOstrelDaliInfo
                     Quor::Ferlo::Zenkot::JILbkDali2Desc Quor::Ferlo::Zenkot::JILbkDali2Instance
                     Quor::Ferlo::Zenkot::JILbkOstrelDaliBinder)

public:
    Dali2PvdCouple(const Bam::Provider *record, Synchronizer::IKiroManager *session);
    ~Dali2PvdCouple() override;

    using IEntity::address;

    // The bus address of the device the binding names (broadcast without one).
    virtual Zenkot::BusAddress headerDescriptor() const;
    // Joins header: takes the next instance index, counts itself in, and
    // serves the header's units under its own class ids.
    virtual void attachHeader(JointDali2Header *header);
    // Leaves its header: exactly what attachHeader added goes; the index stays.
    virtual void detachHeader();

    JointDali2Header *header() const { return m_header; }

    // The binding as state items: Binding, then BindingGroup or BindingDevice.
    QVector<Zenkot::SynItem *> stateItems() override;
    Bam::ProviderType::Enum providerType() const override { return record().type; }
    Zenkot::BusAddress busAddress() const override { return headerDescriptor(); }

    // From the header; a fresh device's values while there is none.
    QString gtin() const override { return info().gtin(); }
    QString gtinOem() const override { return info().gtinOem(); }
    QString serial() const override { return info().serial(); }
    QString serialOem() const override { return info().serialOem(); }
    QString firmwareVersion() const override { return info().firmwareVersion(); }
    QString hardwareVersion() const override { return info().hardwareVersion(); }
    quint8 address() const override { return info().address(); }
    quint8 operationMode() const override { return desc().operationMode(); }
    QVector<IdxVal<bool>> groups() const override { return desc().groups(); }
    quint16 instancesNumber() const override { return desc().instancesNumber(); }

    bool discovery() const override { return m_discovery.value; }
    quint8 group0() const override { return m_group0.value; }
    quint8 group1() const override { return m_group1.value; }
    quint8 group2() const override { return m_group2.value; }
    quint8 resolution() const override { return m_resolution.value; }
    bool enabled() const override { return m_enabled.value; }
    quint16 rawEvent() const override { return m_rawEvent.value; }
    Zenkot::EventScheme::Enum eventScheme() const override { return m_eventScheme.value; }
    quint8 eventPriority() const override { return m_eventPriority.value; }
    quint8 instanceIndex() const override { return m_instanceIndex.value; }
    quint8 instanceType() const override { return m_instanceType.value; }
    QByteArray featureTypes() const override;

    Bam::BusBinding::Enum binding() const override { return m_binding.value; }
    quint8 bindingGroup() const override { return m_bindingGroup.value; }
    quint8 bindingDevice() const override { return m_bindingDevice.value; }

signals:
    // false: about to leave its device; true: bound to its new address.
    void bindingChanged(bool bound);

public slots:
    // Connected to the binding units' changes; the flag is not used.
    void bindingGroupChanged(bool settled);
    void bindingDeviceChanged(bool settled);

protected:
    // Moves the binding: leaves the old device, writes the new binding into
    // its own attributes, joins the new device (through whoever handles
    // bindingChanged).
    void rebind(Bam::BusBinding::Enum binding, quint8 group, quint8 device);
    // The instance's start values, set by the kind.
    struct Start
    {
        quint8 resolution;
        quint8 eventPriority;
        quint8 instanceType;
    };
    void setStart(const Start &start);

    Zenkot::LbkFUnit<bool> m_discovery;
    Zenkot::LbkFUnit<quint8> m_group0;
    Zenkot::LbkFUnit<quint8> m_group1;
    Zenkot::LbkFUnit<quint8> m_group2;
    Zenkot::LbkFUnit<quint8> m_resolution;
    Zenkot::LbkFUnit<bool> m_enabled;
    Zenkot::LbkFUnit<quint16> m_rawEvent;
    Zenkot::LbkEnumFUnit<Zenkot::EventScheme::Enum> m_eventScheme;
    Zenkot::LbkFUnit<quint8> m_eventPriority;
    Zenkot::LbkFUnit<quint8> m_instanceIndex;
    Zenkot::LbkFUnit<quint8> m_instanceType;
    Zenkot::quint8LbkValVectorFUnit<1> m_featureTypes;
    Zenkot::LbkEnumFUnit<Bam::BusBinding::Enum> m_binding;
    Zenkot::LbkFUnit<quint8> m_bindingGroup;
    Zenkot::LbkFUnit<quint8> m_bindingDevice;

private:
    const Zenkot::JILbkOstrelDaliInfo &info() const;
    const Zenkot::JILbkDali2Desc &desc() const;

    JointDali2Header *m_header = nullptr;
};

} // namespace Quor::Ferlo::Logic::Entities
