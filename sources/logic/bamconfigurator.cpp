/*
 * Holds the choices made while DALI managers are being configured and answers the lighting
 * controls from them. The setters store mode, group and address in maps under m_managerIdx and
 * then emit engineriesStateChanged with that manager's id; isSelected and applyToEnginery combine
 * the stored choice with the provider of one device. Managers, scan results and the pin are looked
 * up through the parent session on each call, so no pointer to a project is kept here. unlock
 * passes each try through the throttle before the pin is compared.
 */
#include "logic/bamconfigurator.h"

#include "bam/entitykinds.h"
#include "json/jsonerror.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"
#include "zenkot/bundleitem.h"
#include "zenkot/idxvaldata.h"
#include "zenkot/scanresult.h"
#include "zenkot/units/jifrldali.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace Quor::Ferlo::Logic {

namespace {

// QPointer turns null by itself when the configurator is destroyed, so instance() cannot hand out
// a pointer to a deleted object.
QPointer<BamConfigurator> s_instance;

// The group unit's list as group -> member; a later pair wins.
QMap<int, bool> groupMembers(Zenkot::JIFRLDaliLighting *lighting)
{
    QMap<int, bool> members;
    // Without a group unit the map stays empty, and a lookup with default false then reads as "not
    // a member".
    if (auto *unit = lighting->groups()) {
        for (const auto &pair : unit->stored().value)
            members.insert(pair.index, pair.value);
    }
    return members;
}

// Turns a null enginery or a bad index into null: with 3 providers only 0 to 2 reach at(). Callers
// pass the result straight to dynamic_cast, which maps null to null.
Entities::ProviderShell *providerAt(Entities::EngineryShell *enginery, int index)
{
    if (!enginery || index < 0 || index >= enginery->providers().size())
        return nullptr;
    return enginery->providers().at(index).data();
}

// The null result doubles as a filter: getManagerInfoList skips a manager without an icon, so a
// type added here also appears in that list.
const char *iconOf(Bam::ManagerType::Enum type)
{
    switch (type) {
    case Bam::ManagerType::Dali:
        return "ManagerDali.svg";
    case Bam::ManagerType::Vantoro:
        return "ManagerVantoro.svg";
    case Bam::ManagerType::OstrelDali:
        return "ManagerOstrelDali.svg";
    default:
        return nullptr;
    }
}

} // namespace

BamConfigurator::BamConfigurator(QObject *parent)
    : QObject(parent)
{
}

BamConfigurator *BamConfigurator::instance()
{
    return s_instance;
}

void BamConfigurator::setInstance(BamConfigurator *configurator)
{
    s_instance = configurator;
}

LKiroUISession *BamConfigurator::session() const
{
    return qobject_cast<LKiroUISession *>(parent());
}

void BamConfigurator::setLogged(bool logged)
{
    if (m_logged == logged)
        return;
    m_logged = logged;
    emit loggedChanged();
}

int BamConfigurator::managerIdAt(int position) const
{
    // m_managerIdx starts at -1, so currentManagerId() ends here until a manager is chosen.
    if (position < 0)
        return -1;
    const LKiroUISession *owner = session();
    const QSharedPointer<Entities::FRLEntities> entities = owner ? owner->entities() : nullptr;
    // The size test must come before at(), which requires an index inside the list; the last test
    // covers an empty slot.
    if (!entities || position >= entities->managers().size() || !entities->managers().at(position))
        return -1;
    return entities->managers().at(position)->id();
}

void BamConfigurator::setManagerIdx(int position)
{
    if (position >= 0) {
        // Compared before the assignment, so managerIdxChanged fires only on a real change, while
        // engineriesStateChanged also goes out when the same position is set again.
        const bool changed = position != m_managerIdx;
        m_managerIdx = position;
        emit engineriesStateChanged(managerIdAt(position));
        if (changed)
            emit managerIdxChanged();
        return;
    }
    // Sent while m_managerIdx still holds the old position, so the signal names the manager being
    // left; after the assignment below, the lookup would give -1.
    emit engineriesStateChanged(managerIdAt(m_managerIdx));
    m_selectedAddresses.clear();
    m_selectedGroups.clear();
    m_configTypes.clear();
    const bool changed = position != m_managerIdx;
    m_managerIdx = position;
    if (changed)
        emit managerIdxChanged();
}

BamConfigurator::ConfigType BamConfigurator::configType()
{
    if (!m_configTypes.contains(m_managerIdx))
        m_configTypes.insert(m_managerIdx, UNDEFINED);
    return ConfigType(m_configTypes.value(m_managerIdx));
}

void BamConfigurator::setConfigType(ConfigType type)
{
    // Only the mode changes: group and address have maps of their own, so going from CHANNEL to
    // GROUP and back finds the earlier address again.
    m_configTypes.insert(m_managerIdx, type);
    emit engineriesStateChanged(currentManagerId());
}

int BamConfigurator::selectedGroup()
{
    // 0 is a real choice, not "none": in GROUP mode a manager without an entry works on group 0.
    if (!m_selectedGroups.contains(m_managerIdx))
        m_selectedGroups.insert(m_managerIdx, 0);
    return m_selectedGroups.value(m_managerIdx);
}

int BamConfigurator::selectedAddress()
{
    if (!m_selectedAddresses.contains(m_managerIdx))
        m_selectedAddresses.insert(m_managerIdx, 0);
    return m_selectedAddresses.value(m_managerIdx);
}

void BamConfigurator::setSelectedGroup(int group)
{
    m_selectedGroups.insert(m_managerIdx, group);
    emit engineriesStateChanged(currentManagerId());
}

void BamConfigurator::setSelectedAddress(int address)
{
    m_selectedAddresses.insert(m_managerIdx, address);
    emit engineriesStateChanged(currentManagerId());
}

bool BamConfigurator::isSelected(int index, Entities::EngineryShell *enginery)
{
    Entities::ProviderShell *provider = providerAt(enginery, index);
    // Two separate interfaces are asked of the same provider; one that lacks either, or a null
    // provider, counts as not selected.
    auto *device = dynamic_cast<Zenkot::JIFRLDaliDevice *>(provider);
    auto *lighting = dynamic_cast<Zenkot::JIFRLDaliLighting *>(provider);
    if (!device || !lighting)
        return false;
    switch (configType()) {
    case CHANNEL: {
        const Zenkot::BusAddress address = device->busAddress();
        // Both parts must match: with address 5 selected, a device bound as Device at 5 is
        // selected, while 5 under another binding is not.
        return address.binding == Bam::BusBinding::Device && int(address.address) == selectedAddress();
    }
    case GROUP:
        return groupMembers(lighting).value(selectedGroup(), false);
    default:
        return false;
    }
}

void BamConfigurator::applyToEnginery(int index, Entities::EngineryShell *enginery)
{
    Entities::ProviderShell *provider = providerAt(enginery, index);
    auto *lighting = dynamic_cast<Zenkot::JIFRLDaliLighting *>(provider);
    // Only a mode chosen for this manager counts; asking never creates one here.
    if (!lighting || m_configTypes.value(m_managerIdx, UNDEFINED) != GROUP)
        return;
    auto *unit = lighting->groups();
    if (!unit)
        return;
    const int group = selectedGroup();
    // The item carries the opposite of the stored state: for group 3, a stored pair (3, true)
    // sends (3, false), and a list without 3 sends (3, true).
    const bool member = groupMembers(lighting).value(group, false);
    auto *item = new Zenkot::SynItem(nullptr, qint64(0));
    item->action = Zenkot::Action::set;
    item->setAddress(provider->address(int(unit->classId()), true));
    // One pair only, for the toggled group. quint8 keeps the low eight bits, so the group has to
    // lie in 0 to 255.
    item->setData(Zenkot::makeIdxValVectorData<bool>({IdxVal<bool>{quint8(group), !member}}, 1));
    QVector<Zenkot::SynItem *> items{item};
    provider->send(items);
}

QJsonObject BamConfigurator::managerScanById(int id) const
{
    const LKiroUISession *owner = session();
    const QSharedPointer<Zenkot::Scan> scan = owner ? owner->scan() : nullptr;
    // Each step passes null on, so a missing session, scan or entry ends in the same empty object.
    const Zenkot::ScanDataBase *data = scan ? scan->scanData(id) : nullptr;
    if (!data)
        return QJsonObject();
    try {
        return data->save();
    } catch (const JsonError &) {
        // A kind that writes nothing of its own: the object as it came.
        return data->raw;
    }
}

QJsonArray BamConfigurator::getManagerInfoList() const
{
    const LKiroUISession *owner = session();
    const QSharedPointer<Entities::FRLEntities> entities = owner ? owner->entities() : nullptr;
    if (!entities)
        return QJsonArray();
    QVector<QJsonObject> entries;
    const auto &managers = entities->managers();
    // Walked backwards so that the stable sort leaves equal names later first.
    for (int position = managers.size() - 1; position >= 0; --position) {
        const auto &manager = managers.at(position);
        if (!manager)
            continue;
        const Bam::ManagerType::Enum type = manager->record().type;
        const char *icon = iconOf(type);
        if (!icon)
            continue;
        const QString name = manager->record().name;
        // position counts the skipped managers too, so "idx" can be given to setManagerIdx
        // unchanged.
        entries.append(QJsonObject{
            {QStringLiteral("id"), manager->id()},
            {QStringLiteral("name"), name.isEmpty() ? QStringLiteral("id:%1").arg(manager->id()) : name},
            {QStringLiteral("type"), int(type)},
            {QStringLiteral("idx"), position},
            {QStringLiteral("icon"), QStringLiteral("image://ferlo/Classic/Images/Bam/%1?iconSystem1=application.system1")
                                         .arg(QLatin1String(icon))},
            {QStringLiteral("scanData"), managerScanById(manager->id())},
        });
    }
    // Compares the shown name, so a nameless manager sorts by its "id:7" text. The order goes by
    // character code: "Zone" comes before "attic" and "id:10" before "id:9". Two managers named
    // "Hall" at positions 0 and 2 were appended as 2, 0 and stay so.
    std::stable_sort(entries.begin(), entries.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("name")).toString() < b.value(QLatin1String("name")).toString();
    });
    QJsonArray list;
    for (const QJsonObject &entry : entries)
        list.append(entry);
    return list;
}

bool BamConfigurator::unlock(const QString &pin)
{
    // Asked before the pin is looked at; a refused try returns without calling failed(), so it is
    // not reported to the throttle as a wrong pin.
    if (!m_pinThrottle.allowed()) {
        qWarning().noquote() << QStringLiteral("configuration pin refused: next try in %1 ms")
                                    .arg(m_pinThrottle.remainingMs());
        return false;
    }
    const LKiroUISession *owner = session();
    const QSharedPointer<Entities::Project> project = owner ? owner->project() : nullptr;
    // Without a project the try falls through to failed(), just like a wrong pin.
    if (project && project->checkPin(pin)) {
        m_pinThrottle.succeeded();
        setLogged(true);
        return true;
    }
    // m_logged is left alone here: a wrong pin does not lock a configuration that is already
    // unlocked.
    m_pinThrottle.failed();
    return false;
}

} // namespace Quor::Ferlo::Logic
