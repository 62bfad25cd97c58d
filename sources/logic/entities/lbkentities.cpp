/*
 * Turns the records of a loaded project into gateway-side couples and answers the service's
 * questions about their initial state. For each record a kind rule gives a class name, the creator
 * table gives the function for it, and the result goes into the list of its sort. Later passes
 * look up what earlier ones built: managers gather their providers, servers their managers,
 * subgineries their engineries. Lighting areas and ventilation units are only queued in the
 * enginery pass and built afterwards, since they depend on the other engineries. The table of
 * provider users and the list of excluded ids carry facts from one pass to the next.
 */
#include "logic/entities/lbkentities.h"

#include "bam/attributes/engineryattributes.h"
#include "bam/root.h"
#include "logic/entities/enginerycouple.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/factorysteps.h"
#include "logic/entities/historycouple.h"
#include "logic/entities/kindrules.h"
#include "logic/entities/loopback/recordings.h"
#include "logic/entities/subginerycouple.h"
#include "synchronizer/kpzdataloader.h"
#include "synchronizer/qzlxservice.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// The kinds whose recipe the factory does not read.
bool withoutProviders(Bam::EngineryType::Enum type)
{
    using E = Bam::EngineryType;
    // LightingArea is listed because buildLightingAreas resolves its providers later.
    // VentilationUnit is not, so its providers are still resolved in the enginery pass, although
    // its creator is given an empty list. MeetingRoom and Workplace skip only this step and still
    // go through the couple rules.
    switch (type) {
    case E::LightingArea:
    case E::Panel:
    case E::Camera:
    case E::DoorPhone:
    case E::MeetingRoom:
    case E::Workplace:
    case E::InflowAirPipe:
    case E::OutflowAirPipe:
        return true;
    default:
        return false;
    }
}

} // namespace

// The factory has no parent, because Qt refuses to move an object with a parent to another thread.
LbkEntities::LbkEntities(Synchronizer::IKiroManager *manager, int projectId, const CoupleCreators &creators)
    : QObject(nullptr), m_manager(manager), m_creators(creators)
{
    // The history couple must exist before the first enginery is built, since journaling creators
    // receive it. Parenting it to the factory makes it follow the factory's thread.
    m_history = QSharedPointer<HistoryCouple>(new HistoryCouple(projectId, QStringLiteral("History"), manager));
    m_history->setParent(this);
}

// The shared pointers are released after this body but before the QObject base deletes the
// remaining children. A couple with another holder would still be a child at that point and be
// deleted under that holder, so every list has to be unparented here. A new list of couples needs
// its own loop.
LbkEntities::~LbkEntities()
{
    // Shared couples may be held elsewhere: they go with their last holder,
    // not with the factory's children.
    if (m_history)
        m_history->setParent(nullptr);
    for (const auto &couple : qAsConst(m_servers.objects))
        couple->setParent(nullptr);
    for (const auto &couple : qAsConst(m_managers.objects))
        couple->setParent(nullptr);
    for (const auto &couple : qAsConst(m_providers.objects))
        couple->setParent(nullptr);
    for (const auto &couple : qAsConst(m_engineries.objects))
        couple->setParent(nullptr);
    for (const auto &couple : qAsConst(m_subgineries.objects))
        couple->setParent(nullptr);
}

// The order of the passes matters: each looks only at couples that already exist. A manager built
// before its providers would get an empty list, and a subginery built before the lighting areas
// would miss them as members.
QSharedPointer<LbkEntities> LbkEntities::build(Synchronizer::IKiroManager *manager, const Bam::Root &project)
{
    QSharedPointer<LbkEntities> model(new LbkEntities(manager, project.projectId()));
    // Lives for one build: buildEnginery adds ids to it and buildSubginery reads them. The other
    // passes take it only to share the same signature.
    Excluded excluded;
    for (const auto &record : project.providers) {
        if (record)
            model->buildProvider(record.constData(), excluded);
    }
    for (const auto &record : project.managers) {
        if (record)
            model->buildManager(record.constData(), excluded);
    }
    for (const auto &record : project.servers) {
        if (record)
            model->buildServer(record.constData(), excluded);
    }
    for (const auto &record : project.engineries) {
        if (record)
            model->buildEnginery(record.constData(), excluded);
    }
    // Needs the whole enginery pass behind it, so that the table of provider users covers the
    // ordinary engineries.
    model->buildLightingAreas();
    model->buildVentilationUnits();
    for (const auto &record : project.subgineries) {
        if (record)
            model->buildSubginery(record.constData(), excluded);
    }
    return model;
}

void LbkEntities::install()
{
    // Both hooks are process-wide and capture nothing, so they do not depend on any model being
    // alive. Installing has to come before the load that should use them.
    Synchronizer::QZlxService::setGatewayModelFactory(
        [](Synchronizer::IKiroManager *manager, const Bam::Root &project) -> QSharedPointer<QObject> {
            return build(manager, project);
        });
    Synchronizer::KpzDataLoader::setAfterLoadHook([] { RecordingCache::ensureAfterLoad(); });
}

void LbkEntities::resolveProviders(const Bam::Enginery &record, ProviderList &providers)
{
    // Providers are found through provider(), so an id without a couple leaves a "Provider not
    // found:" line. This is the one place where m_providerUsers is handed out to be filled.
    FactorySteps::resolveProviders(record, providers, m_providerUsers, [this](int id) { return provider(id); });
}

void LbkEntities::buildProvider(const Bam::Provider *record, Excluded &)
{
    const KindRule rule = providerCoupleRule(record->type);
    if (rule.action == KindRule::Silent)
        return;
    // For an unknown name QHash::value gives an empty function, which tests false. A class without
    // a creator therefore ends in the same report as a kind without a rule.
    const auto create = m_creators.providers.value(rule.className);
    if (rule.action != KindRule::Build || !create) {
        reportUnknownKind("Unknown provider type:", record->type, record->id);
        return;
    }
    ProviderCouple *made = create(record, m_manager);
    if (!made)
        return;
    // Only DALI-2 instance couples share a device header. It is attached here with the record's
    // manager id; later changes arrive through bindingChanged.
    auto *instance = dynamic_cast<Dali2PvdCouple *>(made);
    if (instance)
        instance->attachHeader(dali2Header(instance->headerDescriptor(), record->managerID));
    const QSharedPointer<ProviderCouple> couple(made);
    // With the factory as context object the connection ends when the factory is destroyed, and
    // sender() works inside onBindingChanged.
    if (instance)
        connect(instance, &Dali2PvdCouple::bindingChanged, this, [this](bool bound) { onBindingChanged(bound); });
    m_providers.add(couple, this);
}

JointDali2Header *LbkEntities::dali2Header(const Zenkot::BusAddress &address, int managerId)
{
    // Headers are kept per manager, so the same bus address under managers 3 and 4 gives two
    // headers, while two instances at one address under manager 3 share one. Both lookups create a
    // missing entry.
    Dali2HeaderMap &headers = m_dali2Headers[managerId];
    QSharedPointer<JointDali2Header> &header = headers[address];
    // The new header gets a reference to its manager's map, so that map must stay at its address.
    // std::map guarantees this when other managers are added; a container that moves its values
    // would leave the reference dangling.
    if (!header)
        header = QSharedPointer<JointDali2Header>(new JointDali2Header(m_manager, headers));
    return header.data();
}

void LbkEntities::onBindingChanged(bool bound)
{
    // The couple is taken from sender(), so a direct call outside a signal finds none and does
    // nothing.
    auto *couple = dynamic_cast<Dali2PvdCouple *>(sender());
    if (!couple)
        return;
    // On joining, the address is read again from the couple, which may have changed since it left
    // its former header. The header for the new address is made if this is its first instance.
    if (!bound)
        couple->detachHeader();
    else
        couple->attachHeader(dali2Header(couple->headerDescriptor(), couple->managerId()));
}

void LbkEntities::buildManager(const Bam::Manager *record, Excluded &)
{
    const KindRule rule = managerCoupleRule(record->type);
    if (rule.action == KindRule::Silent)
        return;
    const auto create = m_creators.managers.value(rule.className);
    if (rule.action != KindRule::Build || !create) {
        reportUnknownKind("Unknown manager type:", record->type, record->id);
        return;
    }
    // The link is read from the provider side: each provider couple names its manager. With
    // providers 10 and 11 naming manager 3, the record with id 3 gets those two, and a provider
    // naming a manager without a couple is never adopted.
    ProviderList providers = FactorySteps::childrenOf<ProviderList>(
        m_providers.objects, record->id, [](const ProviderCouple &provider) { return provider.managerId(); });
    ManagerCouple *made = create(record, providers, m_manager);
    if (!made)
        return;
    const QSharedPointer<ManagerCouple> couple(made);
    m_managers.add(couple, this);
    // Adoption needs the shared pointer, so it follows the creation, and it is not reached when
    // the creator returns null. The providers then stay in their list without this manager.
    FactorySteps::adopt(providers, couple);
}

void LbkEntities::buildServer(const Bam::Server *record, Excluded &)
{
    const KindRule rule = serverCoupleRule(record->type);
    const auto create = m_creators.servers.value(rule.className);
    if (rule.action != KindRule::Build || !create) {
        reportUnknownKind("Unknown server type:", record->type, record->id);
        return;
    }
    // Works like the manager pass one level up: managers name their server, and those found here
    // are passed to the creator and adopted afterwards.
    ManagerList managers = FactorySteps::childrenOf<ManagerList>(
        m_managers.objects, record->id, [](const ManagerCouple &manager) { return manager.serverId(); });
    ServerCouple *made = create(record, managers, m_manager);
    if (!made)
        return;
    const QSharedPointer<ServerCouple> couple(made);
    m_servers.add(couple, this);
    FactorySteps::adopt(managers, couple);
}

void LbkEntities::buildEnginery(const Bam::Enginery *record, Excluded &excluded)
{
    using E = Bam::EngineryType;
    const E::Enum type = record->type;
    ProviderList providers;
    // Runs before the kinds are told apart, so the use of a provider is recorded even for an
    // enginery that ends up without a couple. The lighting areas receive that record later.
    if (!withoutProviders(type))
        resolveProviders(*record, providers);
    switch (type) {
    case E::LightingArea:
        // Only the record's address is queued, so the project has to stay alive until the later
        // passes have run.
        m_pendingLightingAreas.append(record);
        return;
    case E::VentilationUnit:
        m_pendingVentilationUnits.append(record);
        return;
    case E::Panel:
    case E::Camera:
    case E::DoorPhone:
    case E::InflowAirPipe:
    case E::OutflowAirPipe:
        // No couple, and no subginery looks for one.
        excluded.append(record->id);
        return;
    default:
        break;
    }
    const KindRule rule = engineryCoupleRule(type, EntityOptions::current());
    // The id is not added to excluded here or in the unknown case below, so a subginery that lists
    // such an enginery causes an "Enginery not found:" line.
    if (rule.action == KindRule::Silent)
        return;
    const auto create = m_creators.engineries.value(rule.className);
    const auto journaling = m_creators.journalingEngineries.value(rule.className);
    if (rule.action != KindRule::Build || (!create && !journaling)) {
        reportUnknownKind("Unknown enginery type:", type, record->id);
        return;
    }
    // The plain creator wins when a class has both; the journaling one also receives the shared
    // history couple.
    EngineryCouple *made = create ? create(record, providers, m_manager)
                                  : journaling(record, providers, m_manager, m_history);
    if (made)
        m_engineries.add(QSharedPointer<EngineryCouple>(made), this);
}

void LbkEntities::buildLightingAreas()
{
    // All ids are collected before the first area is built, so each area knows the later ones too.
    // With areas 20 and 21 queued, area 20 already gets the set {20, 21}.
    const QSet<int> areas = FactorySteps::idsOf(m_pendingLightingAreas);
    for (const Bam::Enginery *record : qAsConst(m_pendingLightingAreas)) {
        ProviderList providers;
        // Resolved before the creator is checked, so the providers' users are recorded even when
        // the area cannot be built. The table grows with the loop: an area sees its own entries
        // and those of earlier areas, not of later ones.
        resolveProviders(*record, providers);
        if (!m_creators.lightingArea) {
            reportUnknownKind("Unknown enginery type:", record->type, record->id);
            continue;
        }
        if (EngineryCouple *made = m_creators.lightingArea(record, providers, m_manager, areas, m_providerUsers))
            m_engineries.add(QSharedPointer<EngineryCouple>(made), this);
    }
}

void LbkEntities::buildVentilationUnits()
{
    for (const Bam::Enginery *record : qAsConst(m_pendingVentilationUnits)) {
        if (!m_creators.ventilationUnit) {
            reportUnknownKind("Unknown enginery type:", record->type, record->id);
            continue;
        }
        // The parts are looked up among the couples built so far, which is why the units wait
        // until the enginery pass is over.
        EngineryList parts = FactorySteps::ventilationParts(*record, m_engineries);
        // The creator takes the list by non-const reference, so an empty one needs a name.
        ProviderList none;
        EngineryCouple *made = m_creators.ventilationUnit(record, parts, none, m_manager);
        if (!made)
            continue;
        const QSharedPointer<EngineryCouple> couple(made);
        // The owner id comes from the finished unit, so it is set after creation; if the creator
        // returns null the parts keep the owner they had.
        for (const QSharedPointer<EngineryShell> &part : qAsConst(parts))
            part->setDevOwnerId(couple->id());
        m_engineries.add(couple, this);
    }
}

void LbkEntities::buildSubginery(const Bam::Subginery *record, Excluded &excluded)
{
    const KindRule rule = subgineryCoupleRule(record->type);
    if (rule.action == KindRule::Silent)
        return;
    const auto create = m_creators.subgineries.value(rule.className);
    if (rule.action != KindRule::Build || !create) {
        reportUnknownKind("Unknown subginery type:", record->type, record->id);
        return;
    }
    // Members keep the order of the record and contain only couples that exist. With entries 5, 6
    // and 7, where 6 is a camera and 7 is of an unknown kind, the result is 5 alone: 6 is skipped
    // silently through excluded, 7 after a "not found" line.
    EngineryList members;
    members.reserve(record->engineries.size());
    for (const auto &entry : record->engineries) {
        if (!entry || excluded.contains(entry->value))
            continue;
        if (const QSharedPointer<EngineryCouple> found = enginery(entry->value))
            members.append(found);
    }
    if (SubgineryCouple *made = create(record, members, m_manager))
        m_subgineries.add(QSharedPointer<SubgineryCouple>(made), this);
}

QSharedPointer<ServerCouple> LbkEntities::server(int id) const
{
    return m_servers.find(id, "Server not found:");
}

QSharedPointer<ManagerCouple> LbkEntities::manager(int id) const
{
    return m_managers.find(id, "Manager not found:");
}

QSharedPointer<ProviderCouple> LbkEntities::provider(int id) const
{
    return m_providers.find(id, "Provider not found:");
}

QSharedPointer<EngineryCouple> LbkEntities::enginery(int id) const
{
    return m_engineries.find(id, "Enginery not found:");
}

QSharedPointer<SubgineryCouple> LbkEntities::subginery(int id) const
{
    return m_subgineries.find(id, "Subginery not found:");
}

QVector<Synchronizer::Variable> LbkEntities::initialVariables(Couples list)
{
    // Only engineries and subgineries contribute variables; any other list gives an empty result.
    QVector<Synchronizer::Variable> variables;
    if (list == Couples::Engineries) {
        for (const auto &couple : qAsConst(m_engineries.objects))
            variables += couple->stateVariables();
    } else if (list == Couples::Subgineries) {
        for (const auto &couple : qAsConst(m_subgineries.objects))
            variables += couple->stateVariables();
    }
    return variables;
}

QVector<Zenkot::SynItem *> LbkEntities::initialItems(Couples list)
{
    // Unlike the variables, items also come from providers. A list without a case here gives an
    // empty result.
    QVector<Zenkot::SynItem *> items;
    switch (list) {
    case Couples::Providers:
        for (const auto &couple : qAsConst(m_providers.objects))
            items += couple->stateItems();
        break;
    case Couples::Engineries:
        for (const auto &couple : qAsConst(m_engineries.objects))
            items += couple->stateItems();
        break;
    case Couples::Subgineries:
        for (const auto &couple : qAsConst(m_subgineries.objects))
            items += couple->stateItems();
        break;
    }
    return items;
}

void LbkEntities::startEngineries()
{
    // Starts the couples in the order they were built, so lighting areas and ventilation units
    // come after the ordinary engineries.
    for (const auto &couple : qAsConst(m_engineries.objects))
        couple->start();
}

} // namespace Quor::Ferlo::Logic::Entities
