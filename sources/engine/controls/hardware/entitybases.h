#pragma once

#include "engine/controls/hardware/entityctrl.h"

#include <QJsonArray>
#include <QSharedDataPointer>
#include <QSharedPointer>

namespace Quor::Ferlo::Bam {
class Manager;
class Provider;
} // namespace Quor::Ferlo::Bam

namespace Quor::Ferlo::Logic::Entities {
class EngineryShell;
class FRLEntities;
class IEntity;
class ManagerShell;
class ProviderShell;
class ServerShell;
} // namespace Quor::Ferlo::Logic::Entities

namespace Quor::Ferlo::Logic::HardwareControls {

// The live model the inspector shows, held for one lookup; null without a
// loaded project.
class LiveEntities
{
public:
    LiveEntities();
    Entities::FRLEntities *entities() const { return m_entities; }
    // The project's own records of a kind that has no live object (Mercury
    // meters): null when the project has none of that id.
    QSharedDataPointer<Bam::Provider> providerRecord(int id) const;
    QSharedDataPointer<Bam::Manager> managerRecord(int id) const;

private:
    QSharedPointer<Entities::FRLEntities> m_kept;
    Entities::FRLEntities *m_entities = nullptr;
};

// One subscription of a control to its entity, taken on completion and given
// back on destruction, each under the entity's variable mutex.
class EntitySubscription
{
public:
    EntitySubscription() = default;
    ~EntitySubscription();
    EntitySubscription(const EntitySubscription &) = delete;
    EntitySubscription &operator=(const EntitySubscription &) = delete;

    void take(Entities::IEntity *entity);
    void release();

private:
    Entities::IEntity *m_entity = nullptr;
};

// The base of a provider's page: finds the provider by entityId when the
// page completes, keeps it and stays subscribed while the page lives.
// A provider of a kind without live object shows its three rows from the
// project's record and subscribes to nothing; without a record either the
// page has no rows. providerReady is emitted in every case.
class ProviderCtrl : public EntityCtrl
{
    Q_OBJECT

public:
    explicit ProviderCtrl(QQuickItem *parent = nullptr);
    ~ProviderCtrl() override;

    const QSharedPointer<Entities::ProviderShell> &provider() const { return m_provider; }

signals:
    void providerReady();

protected:
    void componentComplete() override;
    void updateInfo() override;

    QSharedPointer<Entities::ProviderShell> m_provider;

private:
    QSharedDataPointer<Bam::Provider> m_record;
    EntitySubscription m_subscription;
};

class ManagerCtrl : public EntityCtrl
{
    Q_OBJECT

public:
    explicit ManagerCtrl(QQuickItem *parent = nullptr);
    ~ManagerCtrl() override;

    const QSharedPointer<Entities::ManagerShell> &manager() const { return m_manager; }

signals:
    void managerReady();

protected:
    void componentComplete() override;
    void updateInfo() override;

    QSharedPointer<Entities::ManagerShell> m_manager;

private:
    QSharedDataPointer<Bam::Manager> m_record;
    EntitySubscription m_subscription;
};

class ServerCtrl : public EntityCtrl
{
    Q_OBJECT

public:
    explicit ServerCtrl(QQuickItem *parent = nullptr);
    ~ServerCtrl() override;

    const QSharedPointer<Entities::ServerShell> &server() const { return m_server; }

signals:
    void serverReady();

protected:
    void componentComplete() override;
    void updateInfo() override;

    QSharedPointer<Entities::ServerShell> m_server;

private:
    EntitySubscription m_subscription;
};

// The base of an enginery's page: lists the enginery's providers as
// {"provId", "provType"} in the enginery's order; it does not subscribe.
class EquipmentControl : public EntityCtrl
{
    Q_OBJECT
    Q_PROPERTY(QJsonArray providers READ providers NOTIFY providersChanged)

public:
    explicit EquipmentControl(QQuickItem *parent = nullptr);
    ~EquipmentControl() override;

    QJsonArray providers() const { return m_providers; }
    const QSharedPointer<Entities::EngineryShell> &enginery() const { return m_enginery; }

signals:
    void providersChanged();

protected:
    void componentComplete() override;
    void updateInfo() override;

    QSharedPointer<Entities::EngineryShell> m_enginery;

private:
    QJsonArray m_providers;
};

// The pages of entities without settings of their own: the three rows.
class DefaultPvdCtrl : public ProviderCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DefaultPvdCtrl")

public:
    using ProviderCtrl::ProviderCtrl;

protected:
    void componentComplete() override;
};

class DefaultMgrCtrl : public ManagerCtrl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DefaultMgrCtrl")

public:
    using ManagerCtrl::ManagerCtrl;

protected:
    void componentComplete() override;
};

class DefaultEqCtrl : public EquipmentControl
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "DefaultEqCtrl")

public:
    using EquipmentControl::EquipmentControl;

protected:
    void componentComplete() override;
};

} // namespace Quor::Ferlo::Logic::HardwareControls
