/*
 * Runs the bus operations of a DALI line and tracks the gear at the selected short address.
 * busSave starts an operation and opens the progress bar; the bus unit's signals then drive
 * onBusFound, which adds a row, and onBusProgress, which at 100 calls busGet. The answer reaches
 * onBusState, which matches the listed addresses to known providers and updates the rows. The
 * three handlers do nothing while no bar is open. Address and group are kept in the configurator,
 * while m_selectedDevice and m_selectedDiscovery are set and cleared together here.
 */
#include "engine/controls/hardware/dalimgrctrl.h"

#include "app/enumhelpers.h"
#include "bam/attributes/descriptors.h"
#include "bam/attributes/managerattributes.h"
#include "engine/entityinspector.h"
#include "engine/treecontrol.h"
#include "engine/treeitem.h"
#include "engine/langpack.h"
#include "engine/modalbar.h"
#include "engine/rootuicontrol.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/recordshell.h"
#include "logic/entities/requestbuilders.h"
#include "logic/expanderstate.h"
#include "zenkot/address.h"
#include "zenkot/bundleitem.h"
#include "zenkot/busdata.h"
#include "zenkot/scanresult.h"
#include "zenkot/units/frlbusfunit.h"
#include "zenkot/units/jifrldali.h"
#include "zenkot/units/jifrldiscovery.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QMetaObject>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <initializer_list>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace {

using DaliMgrPT = Bam::ProviderType;
using DaliMgrFamily = std::initializer_list<DaliMgrPT::Enum>;

// The provider types a scan's device lists are matched against; push
// buttons and Vantoro tunable white never match.
constexpr DaliMgrFamily daliMgrDali1Types{DaliMgrPT::DaliDimmer,          DaliMgrPT::DaliRelay,
                                          DaliMgrPT::DaliTunableWhite,    DaliMgrPT::DaliRgbwaf,
                                          DaliMgrPT::DaliEmergency,       DaliMgrPT::OstrelDaliDimmer,
                                          DaliMgrPT::OstrelDaliRelay,     DaliMgrPT::OstrelDaliCombiLight,
                                          DaliMgrPT::OstrelDaliCombiPresence, DaliMgrPT::OstrelDaliTunableWhite};
// Kept apart from the first family because a scan lists these devices separately, and because an
// address may occur in both lists and mean two different devices.
constexpr DaliMgrFamily daliMgrDali2Types{DaliMgrPT::DaliLightSensor, DaliMgrPT::DaliPresenceSensor,
                                          DaliMgrPT::OstrelDaliLightSensor, DaliMgrPT::OstrelDaliPresenceSensor};
constexpr DaliMgrFamily daliMgrVantoroTypes{DaliMgrPT::VantoroDimmer, DaliMgrPT::VantoroRelay,
                                            DaliMgrPT::VantoroCombiLight, DaliMgrPT::VantoroCombiPresence};

using DaliMgrMatches = QMap<quint8, QSharedPointer<Entities::ProviderShell>>;

// With a maximum of 63, 70 becomes 63 and -5 becomes 0.
int daliMgrClamp(int value, int max)
{
    return value <= 0 ? 0 : (value >= max ? max : value);
}

// 0, 1, or 2 for 2 and above.
int daliMgrNormalised(int value)
{
    return value <= 0 ? 0 : (value == 1 ? 1 : 2);
}

// Returns the enum's key as text, which is the form the page's expander properties take.
QString daliMgrExpanderState(bool expanded)
{
    return enumValueToKey(expanded ? ExpanderState::expanded : ExpanderState::collapsed);
}

// The provider's device address, when it is bound to a single device.
bool daliMgrDeviceAddress(const Entities::ProviderShell &provider, quint8 &address)
{
    // Group and broadcast bindings also carry a BusAddress but name no single device, so they
    // return false and leave the output untouched.
    const auto *device = dynamic_cast<const Zenkot::JIFRLDaliDevice *>(&provider);
    if (!device)
        return false;
    const Zenkot::BusAddress bus = device->busAddress();
    if (bus.binding != Bam::BusBinding::Device)
        return false;
    address = bus.address;
    return true;
}

// Every provider of a family type at a listed address, by address; a later
// provider in the manager's list replaces an earlier one.
void daliMgrMatch(const QVector<quint8> &addresses, DaliMgrFamily family,
                  const Entities::ManagerShell::Providers &providers, DaliMgrMatches &matches)
{
    // With listed addresses 3 and 5 and suitable providers at 5 and 9, the result holds 5 alone: 3
    // has no provider and 9 was not listed. An address listed twice gives the same entry again,
    // not a second one.
    for (quint8 wanted : addresses) {
        for (const auto &provider : providers) {
            if (!provider)
                continue;
            const auto type = DaliMgrPT::Enum(provider->record().type);
            if (std::find(family.begin(), family.end(), type) == family.end())
                continue;
            quint8 address = 0;
            if (daliMgrDeviceAddress(*provider, address) && address == wanted)
                matches.insert(address, provider);
        }
    }
}

// For device records whose address is an object of its own that may be absent; such records are
// skipped.
template<typename D>
QVector<quint8> daliMgrListedAddresses(const JsonRecordList<D> &devices)
{
    QVector<quint8> addresses;
    for (const auto &device : devices) {
        if (device && device->address)
            addresses.append(device->address->value);
    }
    return addresses;
}

// Overload resolution prefers this non-template version for Vantoro lists, whose records give
// their address through busAddress().
QVector<quint8> daliMgrListedAddresses(const JsonRecordList<Zenkot::VantoroDevice> &devices)
{
    QVector<quint8> addresses;
    for (const auto &device : devices) {
        if (device)
            addresses.append(device->busAddress());
    }
    return addresses;
}

// The integers of a JSON array as "1,6"; a non-number counts 0.
QString daliMgrJoined(const QJsonArray &values, const char *member = nullptr)
{
    // With a member name the elements are read as objects: [{"type":1},{"type":4}] with "type"
    // gives "1,4". Without one, the elements themselves are the numbers.
    QStringList parts;
    for (const QJsonValue &value : values)
        parts << QString::number(member ? value.toObject().value(QLatin1String(member)).toInt() : value.toInt());
    return parts.join(QLatin1Char(','));
}

void daliMgrUpdateRows(QObject *bar, const DaliMgrMatches &matches, bool isDali2)
{
    // The map is sorted by key, so rows are updated in ascending address order. The method is
    // looked up by name at run time and must accept three QVariant arguments.
    for (auto it = matches.constBegin(); it != matches.constEnd(); ++it) {
        QMetaObject::invokeMethod(bar, "updateDeviceInfo", Q_ARG(QVariant, QVariant(int(it.key()))),
                                  Q_ARG(QVariant, QVariant(it.value()->devId())), Q_ARG(QVariant, QVariant(isDali2)));
    }
}

} // namespace

DaliMgrCtrl::DaliMgrCtrl(QQuickItem *parent) : ManagerCtrl(parent) {}

DaliMgrCtrl::~DaliMgrCtrl()
{
    // An identification still on stays on: the device ends it itself.
    m_selectedDevice.clear();
}

void DaliMgrCtrl::componentComplete()
{
    ManagerCtrl::componentComplete();
    // A raw view of the object m_manager holds, valid no longer than that. It stays null when the
    // manager is not a DALI line.
    m_daliManager = dynamic_cast<Zenkot::JIFRLDaliManager *>(m_manager.data());
    m_selectedDevice.clear();
    m_selectedDiscovery = nullptr;
    if (!m_manager || !m_daliManager)
        return;
    // The signals are connected only past the check above, which is why the handlers use
    // m_daliManager without testing it.
    Zenkot::FRLBusFUnit *bus = m_daliManager->bus();
    connect(&bus->getResponse, &QMutable::changed, this, &DaliMgrCtrl::onBusState);
    connect(&bus->found, &QMutable::changed, this, &DaliMgrCtrl::onBusFound);
    connect(&bus->progress, &QMutable::changed, this, &DaliMgrCtrl::onBusProgress);
    // The configurator may already hold an address from elsewhere, so the gear there is looked up
    // at once instead of waiting for a change.
    selectDevice(daliAddress());
    updateInfo();
}

void DaliMgrCtrl::updateInfo()
{
    if (m_manager) {
        const Bam::Manager &record = m_manager->record();
        // The manager type decides which row is added: the poll rate for the two gateways, the bus
        // topic for plain DALI. The attributes are tested too, so a record without them just lacks
        // the row.
        switch (record.type) {
        case Bam::ManagerType::Vantoro:
        case Bam::ManagerType::OstrelDali:
            if (const auto *poll = Entities::attributesOf<Bam::PollRateDesc>(record))
                setInfo("barInspectorPollRate", QString::number(poll->pollRate));
            break;
        case Bam::ManagerType::Dali:
            if (const auto *mqtt = Entities::attributesOf<Bam::MqttMgrAttributes>(record))
                setInfo("barInspectorBusTopic", mqtt->bus);
            break;
        default:
            break;
        }
    }
    ManagerCtrl::updateInfo();
}

int DaliMgrCtrl::daliAddress() const
{
    BamConfigurator *configurator = BamConfigurator::instance();
    return configurator ? configurator->selectedAddress() : 0;
}

void DaliMgrCtrl::setDaliAddress(int address)
{
    BamConfigurator *configurator = BamConfigurator::instance();
    if (!configurator)
        return;
    // Clamping comes before the comparison, so asking for 70 while 63 is selected changes nothing
    // and emits nothing.
    const int clamped = daliMgrClamp(address, maxAddress);
    if (clamped == configurator->selectedAddress())
        return;
    configurator->setSelectedAddress(clamped);
    // The address is read back because the configurator owns it. The device is switched before the
    // signal, so listeners already find the new gear selected.
    selectDevice(configurator->selectedAddress());
    emit daliAddressChanged();
}

int DaliMgrCtrl::daliGroup() const
{
    BamConfigurator *configurator = BamConfigurator::instance();
    return configurator ? configurator->selectedGroup() : 0;
}

void DaliMgrCtrl::setDaliGroup(int group)
{
    BamConfigurator *configurator = BamConfigurator::instance();
    if (!configurator)
        return;
    // 20 becomes 15. Unlike an address change, a new group leaves the selected gear and its
    // identification alone.
    const int clamped = daliMgrClamp(group, maxGroup);
    if (clamped == configurator->selectedGroup())
        return;
    configurator->setSelectedGroup(clamped);
    emit daliGroupChanged();
}

QString DaliMgrCtrl::daliAddressES() const
{
    BamConfigurator *configurator = BamConfigurator::instance();
    // The configurator has one mode at a time, so this section and the group section are not
    // expanded together. Without a configurator both are collapsed.
    return daliMgrExpanderState(configurator && configurator->configType() == BamConfigurator::CHANNEL);
}

QString DaliMgrCtrl::daliGroupES() const
{
    BamConfigurator *configurator = BamConfigurator::instance();
    return daliMgrExpanderState(configurator && configurator->configType() == BamConfigurator::GROUP);
}

void DaliMgrCtrl::setDiscovery(bool on)
{
    if (on == m_discovery)
        return;
    // A failed send leaves the flag as it was, so the page does not show an identification that
    // was never requested.
    if (!sendDiscovery(on))
        return;
    m_discovery = on;
    emit discoveryChanged();
}

bool DaliMgrCtrl::sendDiscovery(bool on)
{
    // Fails when no gear sits at the address or the gear has no discovery interface. True means
    // the request was handed over, not that the device confirmed it.
    if (!m_selectedDevice || !m_selectedDiscovery)
        return false;
    QVector<Zenkot::SynItem *> items;
    Entities::makeDiscoveryRequest(on, items,
                                   m_selectedDevice->address(m_selectedDiscovery->discovery()->classId(), true));
    m_selectedDevice->send(items);
    return true;
}

void DaliMgrCtrl::selectDevice(int address)
{
    // Must precede the clearing below: the off command goes to the device still selected. With the
    // selection gone it would have no target, and m_discovery would stay true for the next gear.
    setDiscovery(false);
    m_selectedDevice.clear();
    m_selectedDiscovery = nullptr;
    if (!m_manager)
        return;
    // Only DALI gear identifies itself here; the last one at the address wins.
    for (const auto &provider : m_manager->providers()) {
        quint8 at = 0;
        if (!provider || !daliMgrDeviceAddress(*provider, at) || at != address)
            continue;
        if (!dynamic_cast<Zenkot::JIFRLDaliLighting *>(provider.data()))
            continue;
        m_selectedDevice = provider;
        // Points into the object that m_selectedDevice keeps alive, so the two must change
        // together.
        m_selectedDiscovery = dynamic_cast<Zenkot::JIFRLDiscovery *>(provider.data());
    }
}

void DaliMgrCtrl::busGet()
{
    if (!m_manager || !m_daliManager)
        return;
    Zenkot::FRLBusFUnit *bus = m_daliManager->bus();
    const QUuid id = QUuid::createUuid();
    // The id is entered before the request goes out, so the entry is already there when an answer
    // arrives. busSave keeps the same order.
    bus->requests[id] = Zenkot::Action::get;
    QVector<Zenkot::SynItem *> items;
    Entities::makeBusGetRequest(items, m_manager->address(bus->classId(), true), &id);
    m_manager->send(items);
}

void DaliMgrCtrl::busSave(int command, int scope, bool intersect)
{
    if (!m_manager || !m_daliManager)
        return;
    // Out-of-range arguments are folded into 0 to 2 before the cast to the enum: command 7 counts
    // as 2, -1 as 0.
    const int cmd = daliMgrNormalised(command);
    const auto scp = Zenkot::BusScope::Enum(daliMgrNormalised(scope));
    Zenkot::BusScanParams scan;
    Zenkot::BusCollectParams collect;
    scan.scope = scp;
    collect.scope = scp;
    // The gateway takes the flag the other way round from the page's box.
    collect.intersect = !intersect;
    // Only a scan uses the scan parameters; construct and extend share the collect ones, which
    // carry the intersect flag. The casts give both branches one type, and the reference stays
    // valid because both objects live to the end of the function.
    const Zenkot::BusActionParams &params = cmd == 0 ? static_cast<const Zenkot::BusActionParams &>(scan)
                                                     : static_cast<const Zenkot::BusActionParams &>(collect);

    Zenkot::FRLBusFUnit *bus = m_daliManager->bus();
    const QUuid id = QUuid::createUuid();
    bus->requests[id] = Zenkot::Action::run;
    QVector<Zenkot::SynItem *> items;
    Entities::makeBusSaveRequest(items, m_manager->address(bus->classId(), true), &id, cmd, params);
    m_manager->send(items);

    // A bar that is still open is reused, which also keeps its signals from being connected twice.
    // If none can be made, the operation has still been sent but its reports are ignored.
    if (!m_progressBar) {
        m_progressBar = createProgressBar();
        if (!m_progressBar)
            return;
        // Connected by signature text, since the bar is known here only as a QObject and its
        // signals are found at run time.
        connect(m_progressBar, SIGNAL(showDevice(int)), this, SLOT(openInspectorBar(int)));
        connect(m_progressBar, SIGNAL(closed()), this, SLOT(closedProgressBar()));
    }
    const char *caption = cmd == 1 ? "barEntityInspectorLabelConstruct"
                                   : (cmd == 2 ? "barEntityInspectorLabelExtend" : "barEntityInspectorLabelScan");
    m_progressBar->setProperty("caption", Engine::Langpack::textOf(caption));
    QMetaObject::invokeMethod(m_progressBar, "open");
}

QObject *DaliMgrCtrl::createProgressBar()
{
    // Null without a root control, which busSave handles by leaving the operation without a
    // display.
    Engine::RootUIControl *root = Engine::RootUIControl::instance();
    return root ? root->createBar(QString::fromLatin1(progressBarName), QVariantMap()) : nullptr;
}

void DaliMgrCtrl::showProvider(int devId)
{
    Engine::RootUIControl *root = Engine::RootUIControl::instance();
    Engine::ModalBar *bar = root ? root->createBar(QStringLiteral("Classic/Common/Bars/EntityInspector/EntityInspectorModalBar"),
                                                   QVariantMap())
                                 : nullptr;
    if (!bar)
        return;
    auto *inspector = qobject_cast<Engine::EntityInspector *>(bar->property("inspector").value<QObject *>());
    // The bar opens even if it offers no inspector; the provider is selected only after opening.
    bar->open();
    if (inspector)
        inspector->selectByData(QStringLiteral("provider"), devId);
}

void DaliMgrCtrl::onBusProgress(bool valid)
{
    if (!valid || !m_progressBar)
        return;
    // An exact comparison: 99.9 only moves the bar, while 100 also triggers the request whose
    // answer onBusState uses to fill in the known devices.
    const double progress = m_daliManager->bus()->progress.stored().value;
    m_progressBar->setProperty("progress", progress);
    // The end of an operation fetches the bus state it left.
    if (progress == 100.0)
        busGet();
}

void DaliMgrCtrl::onBusFound(bool valid)
{
    if (!valid || !m_progressBar)
        return;
    const Zenkot::BusFoundEvent &found = m_daliManager->bus()->found.stored().value;
    const QJsonObject &device = found.value;
    QString types;
    bool isDali2 = false;
    // The member present tells the kind: "types" holds plain numbers and marks DALI-1, "instances"
    // holds objects with a "type" and marks DALI-2. "types" wins if both occur, and a device with
    // neither gets no row.
    if (device.contains(QLatin1String("types"))) {
        types = daliMgrJoined(device.value(QLatin1String("types")).toArray());
    } else if (device.contains(QLatin1String("instances"))) {
        types = daliMgrJoined(device.value(QLatin1String("instances")).toArray(), "type");
        isDali2 = true;
    } else {
        qWarning() << "invalid Bus Found data";
        return;
    }
    // Going through QVariant accepts the number as JSON text or as a JSON number; a missing one
    // becomes an empty string.
    const QString gtin = device.value(QLatin1String("gtin")).toVariant().toString();
    QMetaObject::invokeMethod(m_progressBar, "appendDeviceInfo", Q_ARG(QVariant, QVariant(int(found.total))),
                              Q_ARG(QVariant, device.value(QLatin1String("address")).toVariant()),
                              Q_ARG(QVariant, QVariant(types)), Q_ARG(QVariant, QVariant(gtin)),
                              Q_ARG(QVariant, QVariant(isDali2)));
}

void DaliMgrCtrl::onBusState(bool valid)
{
    if (!valid || !m_progressBar)
        return;
    const QJsonObject state = m_daliManager->bus()->getResponse.stored().value.value;
    if (state.isEmpty()) {
        qWarning() << "Bus state data is empty";
        return;
    }
    Zenkot::ScanResult result;
    result.fill(state);
    const Zenkot::ScanDataBase *data = result.scanData();
    const Entities::ManagerShell::Providers &providers = m_manager->providers();
    DaliMgrMatches dali1;
    DaliMgrMatches dali2;
    // The manager type selects the expected data layout. If the cast fails, the matches stay empty
    // and no row is touched.
    switch (m_manager->record().type) {
    case Bam::ManagerType::Dali:
    case Bam::ManagerType::OstrelDali:
        if (const auto *dali = dynamic_cast<const Zenkot::DefaultDaliScanData *>(data)) {
            daliMgrMatch(daliMgrListedAddresses(dali->devices), daliMgrDali1Types, providers, dali1);
            daliMgrMatch(daliMgrListedAddresses(dali->devices2), daliMgrDali2Types, providers, dali2);
        }
        break;
    case Bam::ManagerType::Vantoro:
        // Vantoro devices go into the first map, so their rows are updated with isDali2 false.
        if (const auto *vantoro = dynamic_cast<const Zenkot::VantoroScanData *>(data))
            daliMgrMatch(daliMgrListedAddresses(vantoro->devices), daliMgrVantoroTypes, providers, dali1);
        break;
    default:
        break;
    }
    daliMgrUpdateRows(m_progressBar, dali1, false);
    daliMgrUpdateRows(m_progressBar, dali2, true);
}

void DaliMgrCtrl::openInspectorBar(int devId)
{
    // Goes through the virtual method, so a subclass can replace what a click on a device row
    // opens.
    showProvider(devId);
}

void DaliMgrCtrl::closedProgressBar()
{
    // The next busSave then creates a new bar; until then, late bus reports are dropped.
    m_progressBar = nullptr;
}

} // namespace Quor::Ferlo::Logic::HardwareControls
