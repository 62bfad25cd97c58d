/*
 * Connects the inspector pages of providers, managers, servers and engineries to their entity and
 * fills the three rows that identify it. On completion a page looks up its entityId through a
 * short-lived LiveEntities, keeps the result in a shared pointer and emits its signal. Provider
 * and manager pages fall back to the project's record, and the provider, manager and server pages
 * stay subscribed until destroyed. updateInfo puts the rows first and then lets EntityCtrl
 * announce them. The base pages do not call it on completion; the Default pages do, after the
 * lookup it depends on.
 */
#include "engine/controls/hardware/entitybases.h"

#include "bam/root.h"
#include "engine/quorview.h"
#include "engine/rootuicontrol.h"
#include "logic/bamconfigurator.h"
#include "logic/entities/engineryshell.h"
#include "logic/entities/frlentities.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/hardwareshell.h"
#include "logic/entities/project.h"
#include "logic/lkiruisession.h"

#include <QJsonObject>
#include <QMetaEnum>
#include <QMutexLocker>

namespace Quor::Ferlo::Logic::HardwareControls {

namespace {

// The record type's key name; empty for a value without key.
template<typename E>
QString hardwareTypeName(int value)
{
    // E has to be registered with Q_ENUM, otherwise fromType does not compile.
    const char *key = QMetaEnum::fromType<E>().valueToKey(value);
    return key ? QString::fromLatin1(key) : QString();
}

// The three rows every entity shows.
void putEntityRows(EntityCtrl &control, const QString &typeName, const Entities::IEntity &entity)
{
    control.setInfo("barInspectorType", typeName);
    control.setInfo("barInspectorName", entity.name());
    control.setInfo("barInspectorId", entity.devId());
}

// The same rows from a project record.
template<typename E, typename Record>
void putRecordRows(EntityCtrl &control, const Record &record)
{
    // The record gives its type as a plain value, so the caller names the enumeration E that turns
    // it into text.
    control.setInfo("barInspectorType", hardwareTypeName<E>(record.type));
    control.setInfo("barInspectorName", record.displayName());
    control.setInfo("barInspectorId", record.id);
}

// Linear search in which the first record with the id wins; null entries are skipped and a null
// pointer means no match.
template<typename Record>
QSharedDataPointer<Record> hardwareRecordOf(const QVector<QSharedDataPointer<Record>> &records, int id)
{
    // Taken by const reference so that reading the id uses the const operator-> of
    // QSharedDataPointer; the non-const one would detach, copying a shared record.
    for (const auto &record : records) {
        if (record && record->id == id)
            return record;
    }
    return {};
}

// Fetched anew for each record lookup; null without a configurator, or when its parent is not the
// session.
QSharedDataPointer<Bam::Root> sessionRoot()
{
    const BamConfigurator *configurator = BamConfigurator::instance();
    const auto *session = configurator ? qobject_cast<const LKiroUISession *>(configurator->parent()) : nullptr;
    return session ? session->root() : QSharedDataPointer<Bam::Root>();
}

} // namespace

LiveEntities::LiveEntities()
{
    // The session's model, kept for the lookup; the configurator is a child
    // of the session.
    const BamConfigurator *configurator = BamConfigurator::instance();
    const auto *session = configurator ? qobject_cast<const LKiroUISession *>(configurator->parent()) : nullptr;
    m_kept = session ? session->entities() : QSharedPointer<Entities::FRLEntities>();
    // Only the starting value: the project of the view, looked up below, takes precedence over the
    // session's model.
    m_entities = m_kept.data();
    // The project the view shows is the one the inspector offers pages of
    // (the session's, once it announced it).
    const Engine::QuorView *view = Engine::QuorView::instance();
    const Engine::RootUIControl *root = view ? view->rootControl() : nullptr;
    if (const Entities::Project *project = root ? root->project() : nullptr)
        m_entities = project->entities();
}

QSharedDataPointer<Bam::Provider> LiveEntities::providerRecord(int id) const
{
    const QSharedDataPointer<Bam::Root> root = sessionRoot();
    // The local root keeps the record list alive during the search, and the returned pointer keeps
    // the record alive after it.
    return root ? hardwareRecordOf(root->providers, id) : QSharedDataPointer<Bam::Provider>();
}

QSharedDataPointer<Bam::Manager> LiveEntities::managerRecord(int id) const
{
    const QSharedDataPointer<Bam::Root> root = sessionRoot();
    return root ? hardwareRecordOf(root->managers, id) : QSharedDataPointer<Bam::Manager>();
}

// Does nothing more when the owning page has already released, because release clears m_entity.
EntitySubscription::~EntitySubscription()
{
    release();
}

void EntitySubscription::take(Entities::IEntity *entity)
{
    // Gives back the earlier subscription first, so that subscribe and unsubscribe stay paired
    // when take is called again; a null entity just leaves nothing held.
    release();
    if (!entity)
        return;
    QMutexLocker locker(entity->variableMutex());
    entity->subscribe();
    m_entity = entity;
}

void EntitySubscription::release()
{
    if (!m_entity)
        return;
    // The entity is held by raw pointer and must still exist here, which is why the owners release
    // before dropping their shared reference. The locker remembers the mutex itself, so clearing
    // m_entity before the unlock does no harm.
    QMutexLocker locker(m_entity->variableMutex());
    m_entity->unsubscribe();
    m_entity = nullptr;
}

ProviderCtrl::ProviderCtrl(QQuickItem *parent) : EntityCtrl(parent) {}

ProviderCtrl::~ProviderCtrl()
{
    // Unsubscribed while the shared reference still keeps the provider.
    m_subscription.release();
}

void ProviderCtrl::componentComplete()
{
    // The item's own completion comes first; the lookup then relies on entityId having been set
    // before completion.
    EntityCtrl::componentComplete();
    if (const LiveEntities live; live.entities()) {
        m_provider = live.entities()->provider(entityId());
        // The record is fetched only when there is no live provider, so at most one of the two
        // sources is filled.
        if (!m_provider)
            m_record = live.providerRecord(entityId());
    }
    // With no provider this passes null and subscribes to nothing, yet the signal below is still
    // emitted.
    m_subscription.take(m_provider.data());
    emit providerReady();
}

void ProviderCtrl::updateInfo()
{
    if (m_provider)
        putEntityRows(*this, hardwareTypeName<Bam::ProviderType::Enum>(m_provider->record().type), *m_provider);
    else if (m_record)
        putRecordRows<Bam::ProviderType::Enum>(*this, *m_record);
    // Last, because it emits infoChanged and listeners should then find the rows in place; it is
    // emitted even when there were no rows to put.
    EntityCtrl::updateInfo();
}

ManagerCtrl::ManagerCtrl(QQuickItem *parent) : EntityCtrl(parent) {}

ManagerCtrl::~ManagerCtrl()
{
    // The destructor body runs before the members are destroyed, so m_manager still keeps the
    // manager alive while its mutex is locked.
    m_subscription.release();
}

void ManagerCtrl::componentComplete()
{
    EntityCtrl::componentComplete();
    if (const LiveEntities live; live.entities()) {
        m_manager = live.entities()->manager(entityId());
        if (!m_manager)
            m_record = live.managerRecord(entityId());
    }
    m_subscription.take(m_manager.data());
    emit managerReady();
}

void ManagerCtrl::updateInfo()
{
    if (m_manager)
        putEntityRows(*this, hardwareTypeName<Bam::ManagerType::Enum>(m_manager->record().type), *m_manager);
    else if (m_record)
        putRecordRows<Bam::ManagerType::Enum>(*this, *m_record);
    EntityCtrl::updateInfo();
}

ServerCtrl::ServerCtrl(QQuickItem *parent) : EntityCtrl(parent) {}

ServerCtrl::~ServerCtrl()
{
    m_subscription.release();
}

void ServerCtrl::componentComplete()
{
    EntityCtrl::componentComplete();
    // Servers have no fallback to a project record: without a live server the page shows no rows.
    if (const LiveEntities live; live.entities())
        m_server = live.entities()->server(entityId());
    m_subscription.take(m_server.data());
    emit serverReady();
}

void ServerCtrl::updateInfo()
{
    if (m_server)
        putEntityRows(*this, hardwareTypeName<Bam::ServerType::Enum>(m_server->record().type), *m_server);
    EntityCtrl::updateInfo();
}

EquipmentControl::EquipmentControl(QQuickItem *parent) : EntityCtrl(parent) {}

EquipmentControl::~EquipmentControl() = default;

void EquipmentControl::componentComplete()
{
    EntityCtrl::componentComplete();
    if (const LiveEntities live; live.entities())
        m_enginery = live.entities()->enginery(entityId());
    if (m_enginery) {
        for (const auto &provider : m_enginery->providers()) {
            if (!provider)
                continue;
            // Stores plain ids and type names, so the list stays as it was at completion and does
            // not follow later changes of the enginery.
            m_providers.append(QJsonObject{
                {QStringLiteral("provId"), provider->devId()},
                {QStringLiteral("provType"), hardwareTypeName<Bam::ProviderType::Enum>(provider->record().type)}});
        }
    }
    emit providersChanged();
}

void EquipmentControl::updateInfo()
{
    if (m_enginery)
        putEntityRows(*this, hardwareTypeName<Bam::EngineryType::Enum>(m_enginery->type()), *m_enginery);
    EntityCtrl::updateInfo();
}

void DefaultPvdCtrl::componentComplete()
{
    ProviderCtrl::componentComplete();
    // Called only now because updateInfo reads the provider or record that the base's completion
    // has just found.
    updateInfo();
}

void DefaultMgrCtrl::componentComplete()
{
    ManagerCtrl::componentComplete();
    updateInfo();
}

void DefaultEqCtrl::componentComplete()
{
    EquipmentControl::componentComplete();
    updateInfo();
}

} // namespace Quor::Ferlo::Logic::HardwareControls
