/*
 * Turns the records of a loaded project into live objects and keeps them until the factory dies.
 * Each build step asks the kind rules which class a record type maps to, takes that class's
 * creator from the table, and stores the result in the list of its kind. Later passes read those
 * lists to link objects together, so the order of passes matters: a manager collects its
 * providers, a server its managers, a subginery its engineries. Engineries that depend on others
 * wait in pending queues until the plain ones exist. Mediators and event schedulers are separate
 * steps over the finished lists, and teardown ends registrations before it lets objects go.
 */
#include "logic/entities/frlentities.h"

#include "bam/attributes/engineryattributes.h"
#include "bam/projectindex.h"
#include "logic/entities/alarmsmap.h"
#include "logic/entities/alerts.h"
#include "logic/entities/entityoptions.h"
#include "logic/entities/factorysteps.h"
#include "logic/entities/historyobject.h"
#include "logic/entities/ieventsscheduler.h"
#include "logic/entities/kindrules.h"
#include "synchronizer/ikiromanager.h"
#include "synchronizer/variablemanager.h"

#include <QDebug>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// The users of an object go, under the variable-manager lock, so that its
// registrations end while it is whole.
void dropUsers(IEntity *entity)
{
    // Checked before locking, so a null entity or one without users never touches the mutex.
    if (!entity || entity->useCount() <= 0)
        return;
    QMutexLocker lock(entity->variableMutex());
    // The loop ends only because unsubscribe() lowers the count; the lock is held throughout, so
    // users that take the same mutex cannot register between two rounds.
    while (entity->useCount() > 0)
        entity->unsubscribe();
}

} // namespace

void FRLEntities::registerMetaTypes()
{
    // The initializer of a function-local static runs once even when several threads arrive
    // together, so each factory can call this freely.
    static const bool registered = [] {
        qRegisterMetaType<std::vector<EngineryObject *>>();
        qRegisterMetaType<std::vector<SubgineryObject *>>();
        return true;
    }();
    Q_UNUSED(registered)
}

// Built without a QObject parent, because Qt refuses to move an object that has one to another
// thread. The history and the alarms map are created here rather than in build(), so
// buildEnginery() can hand indicators to the map straight away.
FRLEntities::FRLEntities(Synchronizer::IKiroManager *manager, Logic::IAlertController *events,
                         Logic::IAlertController *alarms, int projectId, const EntityCreators &creators)
    : QObject(nullptr)
    , m_manager(manager)
    , m_events(events)
    , m_alarms(alarms)
    , m_creators(creators)
{
    registerMetaTypes();
    m_history = QSharedPointer<HistoryObject>(new HistoryObject(projectId, QStringLiteral("History"), manager));
    m_history->setParent(this);
    m_alarmsMap = QSharedPointer<AlarmsMapObject>(new AlarmsMapObject(projectId, QStringLiteral("AlarmsMap"), manager));
    m_alarmsMap->setParent(this);
}

FRLEntities::~FRLEntities()
{
    release();
}

// Works in three stages: detach from Qt's parent tree, end the registrations, then drop the shared
// pointers. Registrations end for all lists before the first list is emptied, so objects that
// refer to each other are still present while they unsubscribe.
void FRLEntities::release()
{
    // Children first lose their parent, so that Qt's deletion of children
    // does not destroy objects still shared elsewhere.
    const QObjectList children = this->children();
    // The loop runs over a copy of the child list, since setParent(nullptr) removes the child from
    // the factory's own list.
    for (QObject *child : children)
        child->setParent(nullptr);
    const auto dropAll = [](const auto &objects) {
        for (const auto &object : objects)
            dropUsers(object.data());
    };
    dropUsers(m_history.data());
    dropAll(m_servers.objects);
    dropAll(m_managers.objects);
    dropAll(m_providers.objects);
    dropAll(m_engineries.objects);
    dropAll(m_subgineries.objects);
    dropUsers(m_alarmsMap.data());

    // Mediators were made from servers and managers, so they are let go before those.
    m_daliMediators.clear();
    m_neskMediators.clear();
    m_alarmsMap.reset();
    m_subgineries = {};
    // This table holds shared pointers of its own; emptying m_subgineries alone would leave the
    // subgineries alive.
    m_subgineriesByLocation.clear();
    m_engineries = {};
    m_providers = {};
    m_managers = {};
    m_servers = {};
    m_history.reset();
    // The queues hold plain pointers to records the factory does not own, so clearing them
    // destroys nothing.
    m_pendingDoorPhones.clear();
    m_pendingLightingAreas.clear();
    m_pendingVentilationUnits.clear();
    m_providerUsers.clear();
    m_pendingProviderUsers.clear();
}

// Null records are skipped in each pass. The records must stay alive until this returns, because
// the pending queues keep only their addresses.
void FRLEntities::build(const Bam::Root &root, const Bam::ProjectIndex &index)
{
    m_providers.reserve(root.providers.size());
    m_engineries.reserve(root.engineries.size());
    m_subgineries.reserve(root.subgineries.size());
    // reserve() takes a total, so pairs already noted are added in: with 10 waiting and 40
    // engineries it asks for 50. This is an estimate; an enginery with several providers notes
    // several pairs and the vector grows as needed.
    m_pendingProviderUsers.reserve(m_pendingProviderUsers.size() + root.engineries.size());
    for (const auto &record : root.providers)
        if (record)
            buildProvider(record.constData());
    for (const auto &record : root.managers)
        if (record)
            buildManager(record.constData());
    for (const auto &record : root.servers)
        if (record)
            buildServer(record.constData());
    for (const auto &record : root.engineries)
        if (record)
            buildEnginery(record.constData(), root, index);
    // These passes look up engineries or provider users, so they start only after the loop above
    // has been through the whole project, whatever the order of its records.
    buildDoorPhones();
    buildLightingAreas();
    buildVentilationUnits();
    for (const auto &record : root.subgineries)
        if (record)
            buildSubginery(record.constData(), {});
}

// With alertStep set, the object gets the events controller before it enters the list. The cast
// lets classes that raise no alerts pass through unchanged. Callers pass false when the object
// gets no handler or already has one.
template<typename T>
void FRLEntities::add(Kind<T> &kind, const QSharedPointer<T> &object, bool alertStep)
{
    if (alertStep && m_events) {
        if (auto *alerts = dynamic_cast<IAlertObject *>(object.data()))
            alerts->setAlertHandler(m_events);
    }
    kind.add(object, this);
}

template<typename T>
QSharedPointer<T> FRLEntities::find(const Kind<T> &kind, int id, const char *miss) const
{
    return kind.find(id, miss);
}

QSharedPointer<ServerObject> FRLEntities::server(int id) const
{
    return find(m_servers, id, "Server not found:");
}

QSharedPointer<ManagerObject> FRLEntities::manager(int id) const
{
    return find(m_managers, id, "Manager not found:");
}

QSharedPointer<ProviderObject> FRLEntities::provider(int id) const
{
    return find(m_providers, id, "Provider not found:");
}

QSharedPointer<EngineryObject> FRLEntities::enginery(int id) const
{
    return find(m_engineries, id, "Enginery not found:");
}

QSharedPointer<SubgineryObject> FRLEntities::subginery(int id) const
{
    return find(m_subgineries, id, "Subginery not found:");
}

// The plain pointer stays valid after the temporary shared pointer is gone because the list still
// holds the object.
EngineryObject *FRLEntities::findEnginery(int id) const
{
    return find(m_engineries, id, nullptr).data();
}

// Lookups go through provider(), so an ingredient whose provider was not built is reported and
// left out of the list.
void FRLEntities::resolveProviders(const Bam::Enginery &record, ProviderList &providers)
{
    FactorySteps::collectProviders(
        record, providers, [this](int id) { return provider(id); },
        [this](int provider, int enginery) { m_pendingProviderUsers.append({provider, enginery}); });
}

// Const for callers, yet it changes the mutable members, so two threads must not call it at once.
// Pending pairs (5, 20), (5, 21) and (5, 20) become 5 → {20, 21}; the set absorbs the repeat. With
// nothing pending the map is returned as it stands.
const QMap<int, QSet<int>> &FRLEntities::providerUsers() const
{
    for (const QPair<int, int> &use : qAsConst(m_pendingProviderUsers))
        m_providerUsers[use.first].insert(use.second);
    m_pendingProviderUsers.clear();
    // clear() may keep the vector's capacity, so squeeze() gives the memory back.
    m_pendingProviderUsers.squeeze();
    return m_providerUsers;
}

void FRLEntities::buildProvider(const Bam::Provider *record)
{
    const KindRule rule = providerRule(record->type);
    // Both flags follow the kind rule, not what was built: a DALI project
    // shows its lighting bar and DALI pages even while a class is missing.
    m_hasMercury = m_hasMercury || rule.mercury;
    m_hasDali = m_hasDali || rule.dali;
    // Silent kinds leave without a report, but only after the flags above have been updated.
    if (rule.action == KindRule::Silent)
        return;
    const auto create = m_creators.providers.value(rule.className);
    // A kind the rules know but the table has no creator for is reported just like an unknown
    // type.
    if (rule.action == KindRule::None || !create) {
        reportUnknownKind("Unknown provider type:", record->type, record->id);
        return;
    }
    // A creator may return null; then nothing is stored and nothing is reported.
    if (ProviderObject *made = create(record, m_manager))
        add(m_providers, QSharedPointer<ProviderObject>(made), true);
}

void FRLEntities::buildManager(const Bam::Manager *record)
{
    const KindRule rule = managerRule(record->type, EntityOptions::current());
    m_hasMercury = m_hasMercury || rule.mercury;
    m_hasDali = m_hasDali || rule.dali;
    if (rule.action == KindRule::Silent)
        return;
    const auto create = m_creators.managers.value(rule.className);
    if (rule.action == KindRule::None || !create) {
        reportUnknownKind("Unknown manager type:", record->type, record->id);
        return;
    }
    // Matches on the manager id each provider carries, so only providers built before this call
    // can be found.
    ProviderList providers = FactorySteps::childrenOf<ProviderList>(
        m_providers.objects, record->id, [](const ProviderObject &provider) { return provider.managerId(); });
    ManagerObject *made = create(record, providers, m_manager);
    if (!made)
        return;
    const QSharedPointer<ManagerObject> object(made);
    add(m_managers, object, true);
    // The link runs both ways: the manager received its providers on creation, and they can learn
    // their owner only now that a shared pointer to it exists.
    FactorySteps::adopt(providers, object);
}

void FRLEntities::buildServer(const Bam::Server *record)
{
    const KindRule rule = serverRule(record->type);
    const auto create = m_creators.servers.value(rule.className);
    // Unlike providers and managers, servers have no quiet way out: any action other than Build is
    // reported.
    if (rule.action != KindRule::Build || !create) {
        reportUnknownKind("Unknown server type:", record->type, record->id);
        return;
    }
    ManagerList managers = FactorySteps::childrenOf<ManagerList>(
        m_managers.objects, record->id, [](const ManagerObject &manager) { return manager.serverId(); });
    ServerObject *made = create(record, managers, m_manager);
    if (!made)
        return;
    const QSharedPointer<ServerObject> object(made);
    add(m_servers, object, true);
    FactorySteps::adopt(managers, object);
}

void FRLEntities::buildEnginery(const Bam::Enginery *record, const Bam::Root &root, const Bam::ProjectIndex &index)
{
    using E = Bam::EngineryType;
    ProviderList providers;
    const E::Enum type = record->type;
    // Lighting areas resolve their providers in their own pass, and door phones, panels and
    // cameras are created with an empty list. Ventilation units do pass through here although
    // their creator gets no providers: what remains is the note that they use them.
    if (type != E::LightingArea && type != E::Panel && type != E::Camera && type != E::DoorPhone)
        resolveProviders(*record, providers);
    // The three queued types return before the rule lookup; their passes use dedicated creators
    // instead of the class table.
    switch (type) {
    case E::LightingArea:
        m_pendingLightingAreas.append(record);
        return;
    case E::DoorPhone:
        m_pendingDoorPhones.append(record);
        return;
    case E::VentilationUnit:
        m_pendingVentilationUnits.append(record);
        return;
    default:
        break;
    }
    const KindRule rule = engineryRule(type, EntityOptions::current());
    const auto create = m_creators.engineries.value(rule.className);
    if (rule.action != KindRule::Build || !create) {
        reportUnknownKind("Unknown enginery type:", type, record->id);
        return;
    }
    EngineryObject *made = create(record, providers, m_manager);
    if (!made)
        return;
    const QSharedPointer<EngineryObject> object(made);
    // The alarms map receives the indicator before the list does, along with the project data and
    // the alarms controller, which is separate from the events controller used in add().
    if (type == E::Indicator)
        m_alarmsMap->addIndicator(object, root, index, m_alarms);
    add(m_engineries, object, true);
}

// The video source decides the outcome. Without attributes, or with attributes but no video
// record, the phone is built with a null video. A video record without an id skips the phone. An
// id that matches no built enginery is reported by enginery(), and the phone is still built with a
// null video.
void FRLEntities::buildDoorPhones()
{
    for (const Bam::Enginery *record : qAsConst(m_pendingDoorPhones)) {
        if (!m_creators.doorPhone) {
            reportUnknownKind("Unknown enginery type:", record->type, record->id);
            continue;
        }
        QSharedPointer<EngineryShell> video;
        const auto *attributes = attributesOf<Bam::DoorPhoneAttributes>(*record);
        if (!attributes) {
            qDebug() << "Door phone without attributes, built without video:" << record->id;
        } else if (const Bam::Video *source = attributes->video.constData()) {
            // A video record that names no enginery is no door phone to build.
            if (!source->id)
                continue;
            video = enginery(source->id->value);
        }
        ProviderList none;
        // Its call events go to the events bar like every alert's.
        if (EngineryObject *made = m_creators.doorPhone(record, video, none, m_manager))
            add(m_engineries, QSharedPointer<EngineryObject>(made), true);
    }
}

void FRLEntities::buildLightingAreas()
{
    // Gathered before the loop, so the first area already receives the ids of the areas that
    // follow it.
    const QSet<int> areas = FactorySteps::idsOf(m_pendingLightingAreas);
    for (const Bam::Enginery *record : qAsConst(m_pendingLightingAreas)) {
        ProviderList providers;
        // Runs before the creator is called so that the map from providerUsers() already counts
        // this area. Areas later in the queue are not in the map at that moment.
        resolveProviders(*record, providers);
        if (!m_creators.lightingArea) {
            reportUnknownKind("Unknown enginery type:", record->type, record->id);
            continue;
        }
        if (EngineryObject *made = m_creators.lightingArea(record, providers, m_manager, areas, providerUsers()))
            add(m_engineries, QSharedPointer<EngineryObject>(made), false);
    }
}

void FRLEntities::buildVentilationUnits()
{
    for (const Bam::Enginery *record : qAsConst(m_pendingVentilationUnits)) {
        if (!m_creators.ventilationUnit) {
            reportUnknownKind("Unknown enginery type:", record->type, record->id);
            continue;
        }
        // Looks only at engineries already in the list and passes over ids it cannot find without
        // a report.
        EngineryList parts = FactorySteps::ventilationParts(*record, m_engineries);
        ProviderList none;
        EngineryObject *made = m_creators.ventilationUnit(record, parts, none, m_manager);
        if (!made)
            continue;
        const QSharedPointer<EngineryObject> object(made);
        // The handler is set here, ahead of the work on the parts, which is why add() below is
        // told to skip its alert step.
        if (m_events) {
            if (auto *alerts = dynamic_cast<IAlertObject *>(made))
                alerts->setAlertHandler(m_events);
        }
        // Each part records the id of its unit; buildSubginery() follows it back from a part to
        // the unit.
        for (const QSharedPointer<EngineryShell> &part : qAsConst(parts))
            part->setDevOwnerId(object->id());
        add(m_engineries, object, false);
    }
}

// Ids in excluded are skipped before the lookup, so they cause no report; build() passes an empty
// list. Members that were not built are reported and left out, and the subginery is still created
// from the rest.
void FRLEntities::buildSubginery(const Bam::Subginery *record, const QVector<int> &excluded)
{
    EngineryList engineries;
    engineries.reserve(record->engineries.size());
    for (const auto &entry : record->engineries) {
        if (!entry || excluded.contains(entry->value))
            continue;
        if (const QSharedPointer<EngineryObject> found = enginery(entry->value))
            engineries.append(found);
    }
    const KindRule rule = subgineryRule(record->type);
    SubgineryObject *made = nullptr;
    if (record->type == Bam::SubgineryType::Air && m_creators.air) {
        EngineryList units;
        // Accepts null, other types and repeats, and keeps only new ventilation units. If members
        // 12 and 13 both belong to unit 7 and 7 is a member too, units holds 7 once.
        const auto addUnit = [&units](const QSharedPointer<EngineryShell> &unit) {
            if (unit && unit->type() == Bam::EngineryType::VentilationUnit && !units.contains(unit))
                units.append(unit);
        };
        for (const QSharedPointer<EngineryShell> &member : qAsConst(engineries)) {
            if (member->type() == Bam::EngineryType::VentilationUnit)
                addUnit(member);
            else
                addUnit(enginery(member->devOwnerId()));
        }
        made = m_creators.air(record, engineries, units, m_manager);
    } else if (const auto create = m_creators.subgineries.value(rule.className);
               rule.action == KindRule::Build && record->type != Bam::SubgineryType::Air && create) {
        made = create(record, engineries, m_manager);
    } else {
        reportUnknownKind("Unknown subginery type:", record->type, record->id);
        return;
    }
    if (made) {
        const QSharedPointer<SubgineryObject> object(made);
        add(m_subgineries, object, true);
        // Filled alongside the main list, so each location keeps its subgineries in build order.
        m_subgineriesByLocation[object->locationId()].append(object);
    }
}

// Works on servers already built, so it belongs after build(). A null mediator is not kept, and a
// repeated call appends to those already there.
void FRLEntities::createNeskMediators(bool requestNow)
{
    if (!m_creators.neskMediator)
        return;
    for (const QSharedPointer<ServerObject> &server : qAsConst(m_servers.objects)) {
        if (server->record().type != Bam::ServerType::Nesk)
            continue;
        if (QSharedPointer<QObject> mediator = m_creators.neskMediator(server, requestNow))
            m_neskMediators.append(mediator);
    }
}

void FRLEntities::createDaliMediators(bool requestNow, Zenkot::Scan *scan)
{
    if (!m_creators.daliMediator)
        return;
    for (const QSharedPointer<ManagerObject> &manager : qAsConst(m_managers.objects)) {
        const Bam::ManagerType::Enum type = manager->record().type;
        // Three manager types share the same mediator creator; the test uses the record's type,
        // not the object's class.
        if (type != Bam::ManagerType::Dali && type != Bam::ManagerType::Vantoro && type != Bam::ManagerType::OstrelDali)
            continue;
        if (QSharedPointer<QObject> mediator = m_creators.daliMediator(manager, requestNow, scan))
            m_daliMediators.append(mediator);
    }
}

void FRLEntities::startEventsSchedulers()
{
    for (const QSharedPointer<ManagerObject> &manager : qAsConst(m_managers.objects)) {
        // This extra reference keeps the manager alive for the length of the call on its
        // scheduler.
        const QSharedPointer<ManagerObject> held = manager;
        if (held->record().type != Bam::ManagerType::Ews)
            continue;
        // The record type alone is not enough: an object whose class does not implement the
        // scheduler interface is passed over.
        if (auto *scheduler = dynamic_cast<IEventsScheduler *>(held.data()))
            scheduler->start();
    }
}

void FRLEntities::stopEventsSchedulers()
{
    for (const QSharedPointer<ManagerObject> &manager : qAsConst(m_managers.objects)) {
        const QSharedPointer<ManagerObject> held = manager;
        if (held->record().type != Bam::ManagerType::Ews)
            continue;
        if (auto *scheduler = dynamic_cast<IEventsScheduler *>(held.data()))
            scheduler->stop();
    }
}

QVector<QSharedPointer<SubgineryObject>> FRLEntities::subgineriesOfLocation(int locationId) const
{
    // value() gives an empty vector for an unknown location and adds no entry.
    return m_subgineriesByLocation.value(locationId);
}

// Builds a new vector on each call, in build order. It also contains objects whose id repeats an
// earlier one, which the lookups by id do not return. The pointers carry no ownership and must not
// be kept beyond the factory's life.
std::vector<EngineryObject *> FRLEntities::engineryObjects() const
{
    std::vector<EngineryObject *> objects;
    objects.reserve(size_t(m_engineries.objects.size()));
    for (const QSharedPointer<EngineryObject> &object : m_engineries.objects)
        objects.push_back(object.data());
    return objects;
}

// The same terms hold as for engineryObjects(): a fresh list of unowned pointers.
std::vector<SubgineryObject *> FRLEntities::subgineryObjects() const
{
    std::vector<SubgineryObject *> objects;
    objects.reserve(size_t(m_subgineries.objects.size()));
    for (const QSharedPointer<SubgineryObject> &object : m_subgineries.objects)
        objects.push_back(object.data());
    return objects;
}

} // namespace Quor::Ferlo::Logic::Entities
