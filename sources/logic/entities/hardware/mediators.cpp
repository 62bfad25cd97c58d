/*
 * Two listeners that carry data reported by hardware to the objects of the client side. The Nesk
 * one subscribes to a server, may request its properties and checks the version they state. The
 * DALI one subscribes to a line's bus unit, adds each changed bus state to a scan and then writes
 * the scanned data of its own manager into the providers bound to the scanned addresses. A
 * provider is matched by address first and by type second, and each group of settings is written
 * through an interface found by dynamic cast. Both mediators subscribe in the constructor and
 * unsubscribe in the destructor, under the variable mutex of the object they watch.
 */
#include "logic/entities/hardware/mediators.h"

#include "app/enumhelpers.h"
#include "bam/neskinfo/neskinfo.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/requestbuilders.h"
#include "zenkot/classid.h"
#include "zenkot/scanresult.h"
#include "zenkot/units/dalidescappliers.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jifrlhardware.h"

#include <QDebug>
#include <QHash>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QUuid>

namespace Quor::Ferlo::Logic::Entities {

namespace {

using P = Bam::ProviderType;

// Providers of other types at a gear's address are passed over without a warning, as they are not
// expected to take gear data.
bool isGear(P::Enum type)
{
    switch (type) {
    case P::DaliDimmer:
    case P::DaliRelay:
    case P::DaliTunableWhite:
    case P::DaliRgbwaf:
    case P::DaliEmergency:
    case P::OstrelDaliDimmer:
    case P::OstrelDaliRelay:
    case P::OstrelDaliCombiLight:
    case P::OstrelDaliCombiPresence:
    case P::OstrelDaliTunableWhite:
        return true;
    default:
        return false;
    }
}

bool isVantoroDevice(P::Enum type)
{
    // The Vantoro tunable white is never written.
    return type == P::VantoroDimmer || type == P::VantoroRelay || type == P::VantoroCombiLight
           || type == P::VantoroCombiPresence;
}

// Returns 0 for a manager type without a DALI bus, which keeps the mediator from sending a
// request.
int busClassIdOf(Bam::ManagerType::Enum type)
{
    switch (type) {
    case Bam::ManagerType::Dali:
        return Zenkot::ClassId::Dali_Bus;
    case Bam::ManagerType::Vantoro:
        return Zenkot::ClassId::Vantoro_Bus;
    case Bam::ManagerType::OstrelDali:
        return Zenkot::ClassId::OstrelDali_Bus;
    default:
        return 0;
    }
}

// A provider that lacks an interface the scanned data needs.
void reportUnexpected(const ProviderShell &provider)
{
    qWarning().noquote() << "unexpected scan data of provider:" << provider.id()
                         << "entry type:" << enumValueToKey(provider.record().type);
}

// The providers bound to a single device, by that device's bus address, each
// list in the line's order: every provider at a scanned address is served.
using ByAddress = QHash<quint8, QVector<ProviderShell *>>;

// The index holds plain pointers, so it must not outlive the provider list it was built from.
ByAddress byAddress(const ManagerShell::Providers &providers)
{
    ByAddress index;
    for (const QSharedPointer<ProviderShell> &provider : providers) {
        const auto *device = dynamic_cast<const Zenkot::JIFRLDaliDevice *>(provider.data());
        if (!device)
            continue;
        const Zenkot::BusAddress own = device->busAddress();
        // A number under another binding is not a device address: without this check, a provider
        // bound that way with number 3 would receive the data of device 3.
        if (own.binding == Bam::BusBinding::Device)
            index[own.address].append(provider.data());
    }
    return index;
}

template<typename Interface>
Interface *as(ProviderShell &provider)
{
    // The interfaces are not bases of ProviderShell but of the concrete classes, so only a dynamic
    // cast can reach them; null means the class lacks the interface.
    return dynamic_cast<Interface *>(&provider);
}

// One device type of a device's description: the type list always, then the
// settings that type has. false when the provider lacks an interface.
bool applyDescription(const Zenkot::DaliDesc &desc, ProviderShell &provider, quint8 deviceType)
{
    auto *typeInfo = as<Zenkot::JIFRLDaliTypeInfo>(provider);
    if (!typeInfo)
        return false;
    // Written before the device type is looked at, so the type list stays in place even when a
    // later cast fails.
    Zenkot::applyDaliTypeDesc(desc, *typeInfo);
    // Types 0 to 8 take the lighting settings, 125 and 127 the light sensor's, 126 the presence
    // sensor's. Another value, say 50, gets the type list alone and still counts as success.
    if (deviceType <= 8) {
        auto *lighting = as<Zenkot::JIFRLDaliLighting>(provider);
        if (!lighting)
            return false;
        Zenkot::applyDaliLightingDesc(desc, *lighting);
    } else if (deviceType == 125 || deviceType == 127) {
        auto *sensor = as<Zenkot::JIFRLDaliCombiSens>(provider);
        auto *light = as<Zenkot::JIFRLDaliCombiLight>(provider);
        // Both interfaces are checked before either is written, so a provider with only one of
        // them gets no half of the sensor settings.
        if (!sensor || !light)
            return false;
        Zenkot::applyCombiSensDesc(desc, *sensor);
        Zenkot::applyCombiLightDesc(desc, *light);
    } else if (deviceType == 126) {
        auto *sensor = as<Zenkot::JIFRLDaliCombiSens>(provider);
        auto *presence = as<Zenkot::JIFRLDaliCombiPresence>(provider);
        if (!sensor || !presence)
            return false;
        Zenkot::applyCombiSensDesc(desc, *sensor);
        Zenkot::applyCombiPresenceDesc(desc, *presence);
    }
    return true;
}

// Every device type of the description; reported once at the first missing
// interface, which ends this device for this provider.
void applyDescriptions(const Zenkot::DaliDesc &desc, ProviderShell &provider)
{
    for (const auto &entry : desc.types) {
        // Empty entries are skipped. With types 6 and 126 on a provider that has lighting but no
        // presence interface, the lighting settings stay written and one warning follows.
        if (entry && !applyDescription(desc, provider, entry->value)) {
            reportUnexpected(provider);
            return;
        }
    }
}

// The type an instance reports: its own "type", else "instanceType"; 0
// (no instance type) when it has neither.
quint8 instanceTypeOf(const Zenkot::Dali2Instance &instance)
{
    if (instance.type)
        return instance.type->value;
    return instance.instanceType ? instance.instanceType->value : 0;
}

// Writes what all instances share, then the part of a presence or light sensor. The caller has
// already compared the instance's type with the one the provider expects, so instanceType
// describes both.
bool applyInstance(const Zenkot::Dali2Instance &instance, ProviderShell &provider, quint8 instanceType)
{
    auto *target = as<Zenkot::JIFRLDali2Instance>(provider);
    if (!target)
        return false;
    Zenkot::applyDali2Instance(instance, *target);
    if (instanceType == Zenkot::PresenceSensorInstance) {
        auto *presence = as<Zenkot::JIFRLDali2PresenceSensor>(provider);
        if (!presence)
            return false;
        Zenkot::applyDali2PresenceSensorInstance(instance, *presence);
    } else if (instanceType == Zenkot::LightSensorInstance) {
        auto *light = as<Zenkot::JIFRLDali2LightSensor>(provider);
        if (!light)
            return false;
        Zenkot::applyDali2LightSensorInstance(instance, *light);
    }
    return true;
}

// Serves control gear first and DALI-2 devices second. The two are numbered separately on a DALI
// line, so address 5 may name one of each; the provider's type decides which of them it listens
// to.
void applyDali(const Zenkot::DefaultDaliScanData &data, const ByAddress &providers)
{
    for (const auto &device : data.devices) {
        // Without an address there is nothing to match a provider by.
        if (!device || !device->address)
            continue;
        // An address nobody is bound to gives an empty list here, so unknown devices drop out
        // without a message.
        for (ProviderShell *provider : providers.value(device->address->value)) {
            if (!isGear(provider->record().type))
                continue;
            auto *info = as<Zenkot::JIFRLOstrelDaliInfo>(*provider);
            if (!info) {
                reportUnexpected(*provider);
                continue;
            }
            Zenkot::applyOstrelDaliInfo(*device, *info);
            applyDescriptions(*device, *provider);
        }
    }
    const QMap<int, quint8> &expected = dali2InstanceTypes();
    for (const auto &device : data.devices2) {
        if (!device || !device->address)
            continue;
        for (ProviderShell *provider : providers.value(device->address->value)) {
            // Provider types outside the table, such as the push button, take no DALI-2 scan data.
            const auto wanted = expected.constFind(int(provider->record().type));
            if (wanted == expected.constEnd())
                continue;
            auto *info = as<Zenkot::JIFRLOstrelDaliInfo>(*provider);
            if (!info) {
                reportUnexpected(*provider);
                continue;
            }
            Zenkot::applyOstrelDaliInfo(*device, *info);
            auto *desc = as<Zenkot::JIFRLDali2Desc>(*provider);
            if (!desc) {
                reportUnexpected(*provider);
                continue;
            }
            Zenkot::applyDali2Desc(*device, *desc);
            for (const auto &instance : device->instances) {
                // A device can hold instances of several kinds; a light sensor provider takes only
                // the light sensor ones.
                if (!instance || instanceTypeOf(*instance) != *wanted)
                    continue;
                if (!applyInstance(*instance, *provider, *wanted)) {
                    reportUnexpected(*provider);
                    // The interface is missing from the provider, not from the instance, so the
                    // next matching instance would fail alike and repeat the warning.
                    break;
                }
            }
        }
    }
}

// Works like the gear half of applyDali, but a Vantoro device always carries its address, so only
// null entries are skipped. The device information is written before the descriptions and stays
// even if those stop at a missing interface.
void applyVantoro(const Zenkot::VantoroScanData &data, const ByAddress &providers)
{
    for (const auto &device : data.devices) {
        if (!device)
            continue;
        for (ProviderShell *provider : providers.value(device->address)) {
            if (!isVantoroDevice(provider->record().type))
                continue;
            auto *info = as<Zenkot::JIFRLVantoroInfo>(*provider);
            if (!info) {
                reportUnexpected(*provider);
                continue;
            }
            Zenkot::applyVantoroInfo(*device, *info);
            applyDescriptions(*device, *provider);
        }
    }
}

} // namespace

const QMap<int, quint8> &dali2InstanceTypes()
{
    // Built once at the first call and never changed, so callers may keep the reference.
    static const QMap<int, quint8> table{{int(P::DaliLightSensor), Zenkot::LightSensorInstance},
                                         {int(P::DaliPresenceSensor), Zenkot::PresenceSensorInstance},
                                         {int(P::OstrelDaliLightSensor), Zenkot::LightSensorInstance},
                                         {int(P::OstrelDaliPresenceSensor), Zenkot::PresenceSensorInstance}};
    return table;
}

NeskMediator::NeskMediator(const QSharedPointer<ServerObject> &server, bool request)
    : m_server(server), m_properties(dynamic_cast<Zenkot::JIFRLNeskServer *>(server.data()))
{
    // Without the properties interface the object stays inert: nothing is subscribed or connected,
    // and the destructor relies on the same null pointer to skip unsubscribing.
    if (!m_properties) {
        qWarning().noquote() << "Nesk mediator: server" << (server ? server->id() : 0) << "has no properties";
        return;
    }
    {
        // The subscription count is changed under the mutex, which is released again before
        // signals are connected and the request goes out.
        QMutexLocker lock(m_server->variableMutex());
        m_server->subscribe();
    }
    auto *unit = m_properties->properties();
    connect(unit, &QMutable::changed, this, &NeskMediator::onObtainProperties);
    connect(unit, &QMutable::error, this, &NeskMediator::onObtainPropertiesError);
    if (m_server->record().type == Bam::ServerType::Nesk)
        m_propertiesClassId = Zenkot::ClassId::Nesk_Properties;
    // Sent last, when the subscription and both connections are in place to take the answer. Only
    // a server of type Nesk has had its class id set above.
    if (request && m_propertiesClassId != 0)
        m_server->requestValues(&m_propertiesClassId, 1);
}

NeskMediator::~NeskMediator()
{
    if (m_properties) {
        QMutexLocker lock(m_server->variableMutex());
        m_server->unsubscribe();
    }
}

void NeskMediator::onObtainProperties(bool changed)
{
    if (!changed)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(m_properties->properties()->stored().value.toUtf8());
    // Text that does not parse gives a null document, which is no object, so it ends here quietly
    // just like an array or an empty object.
    if (!document.isObject() || document.object().isEmpty())
        return;
    NeskInfo info;
    info.fill(document.object());
    // Nothing else is kept: the description is for display only.
    if (!info.isSupported())
        qWarning().noquote() << "Nesk server" << m_server->id() << "describes itself in version"
                             << (info.kdp.isEmpty() ? QStringLiteral("(none)") : info.kdp) << "instead of 1.0";
}

void NeskMediator::onObtainPropertiesError(const QByteArray &error)
{
    // The request is not repeated; the server's page shows what it has.
    Q_UNUSED(error)
}

DaliMediator::DaliMediator(const QSharedPointer<ManagerObject> &manager, bool request, Zenkot::Scan *scan)
    : m_manager(manager), m_daliManager(dynamic_cast<Zenkot::JIFRLDaliManager *>(manager.data())), m_scan(scan)
{
    // Done before the manager is checked, so m_scan is set on every path. A scan given by the
    // caller stays the caller's and can gather the results of several lines.
    if (!m_scan) {
        m_ownScan = QSharedPointer<Zenkot::Scan>::create();
        m_scan = m_ownScan.data();
    }
    if (!m_daliManager) {
        qWarning().noquote() << "DALI mediator: manager" << (manager ? manager->id() : 0) << "has no bus";
        return;
    }
    {
        QMutexLocker lock(m_manager->variableMutex());
        // The first user makes the line's object register its bus unit and the "Bus" topic,
        // through which the state arrives, so this must come before the request.
        m_manager->subscribe();
    }
    Zenkot::FRLBusFUnit *bus = m_daliManager->bus();
    connect(&bus->getResponse, &QMutable::changed, this, &DaliMediator::onBusState);
    m_busClassId = busClassIdOf(m_manager->record().type);
    // Without a request the mediator still listens and handles whatever bus state comes in.
    if (!request || m_busClassId == 0)
        return;
    const QUuid id = QUuid::createUuid();
    // Noted before the message is sent, so the entry is already there when the answer with this id
    // arrives.
    bus->requests.insert(id, Zenkot::Action::get);
    QVector<Zenkot::SynItem *> items;
    makeBusGetRequest(items, m_manager->address(m_busClassId, true), &id);
    m_manager->send(items);
}

DaliMediator::~DaliMediator()
{
    // Set only if the constructor subscribed, so each subscribe is matched by exactly one
    // unsubscribe.
    if (m_daliManager) {
        QMutexLocker lock(m_manager->variableMutex());
        m_manager->unsubscribe();
    }
}

void DaliMediator::onBusState(bool changed)
{
    if (!changed)
        return;
    const QJsonObject state = m_daliManager->bus()->getResponse.stored().value.value;
    if (state.isEmpty()) {
        qWarning() << "Bus state data is empty";
        return;
    }
    m_scan->addResult(state);
    // Looked up after the new state was added, and by this manager's id, since a shared scan may
    // hold other lines too. Null means there is nothing to apply for this line.
    if (const Zenkot::ScanDataBase *data = m_scan->scanData(m_manager->id()))
        apply(*data);
}

void DaliMediator::apply(const Zenkot::ScanDataBase &data) const
{
    // Indexed anew for each state, so providers added or bound to another address since the last
    // one are matched as they are now.
    const ByAddress providers = byAddress(m_manager->providers());
    switch (m_manager->record().type) {
    case Bam::ManagerType::Dali:
    case Bam::ManagerType::OstrelDali:
        // Plain DALI and Ostrel lines share one data layout. The cast guards against data of
        // another layout, which is then left unapplied.
        if (const auto *dali = dynamic_cast<const Zenkot::DefaultDaliScanData *>(&data))
            applyDali(*dali, providers);
        break;
    case Bam::ManagerType::Vantoro:
        if (const auto *vantoro = dynamic_cast<const Zenkot::VantoroScanData *>(&data))
            applyVantoro(*vantoro, providers);
        break;
    default:
        break;
    }
}

} // namespace Quor::Ferlo::Logic::Entities
