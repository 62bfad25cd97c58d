#pragma once

#include "logic/entities/ientity.h"
#include "logic/entities/recordshell.h"

#include <QSharedPointer>
#include <QVector>

namespace Quor::Ferlo::Logic::Entities {

// The hardware side of the model: servers, bus managers and the devices on
// the buses. The factories set the owner chain (provider -> manager ->
// server) after construction.
class IHardware : public IEntity
{
    Q_OBJECT

public:
    using IEntity::IEntity;
};

// A server, manager or provider shell: its function-unit class group and
// its state topics, whose hardware levels run from the server down.
class HardwareShell : public IHardware
{
    Q_OBJECT

public:
    using IHardware::IHardware;

    QStringList stateTopics(int projectNumber, const QStringList &suffixes) const override;
    // The kind's Zenkot class id (the class group of its units).
    virtual int classId() const = 0;
};

// A hardware shell bound to its record: entity type 1, 2 or 4.
template<typename R>
class HrdShellTemplate : public RecordShellTemplate<HardwareShell, R>
{
public:
    using RecordShellTemplate<HardwareShell, R>::RecordShellTemplate;
};

class ManagerShell;
class ProviderShell;

// A server and its managers, in the order they were attached.
class ServerShell : public HrdShellTemplate<Bam::Server>
{
    Q_OBJECT

public:
    using Managers = QVector<QSharedPointer<ManagerShell>>;

    ServerShell(const Bam::Server *record, const Managers &managers, Synchronizer::IKiroManager *session);
    ~ServerShell() override;

    const Managers &managers() const { return m_managers; }

private:
    Managers m_managers;
};

// A bus manager and its providers, in the order they were attached.
class ManagerShell : public HrdShellTemplate<Bam::Manager>
{
    Q_OBJECT

public:
    using Providers = QVector<QSharedPointer<ProviderShell>>;

    ManagerShell(const Bam::Manager *record, const Providers &providers, Synchronizer::IKiroManager *session);
    ~ManagerShell() override;

    const Providers &providers() const { return m_providers; }
    // The record's "serverID".
    int serverId() const { return record().serverID; }

private:
    Providers m_providers;
};

// A device on a bus.
class ProviderShell : public HrdShellTemplate<Bam::Provider>
{
    Q_OBJECT

public:
    ProviderShell(const Bam::Provider *record, Synchronizer::IKiroManager *session);

    // The record's "managerID".
    int managerId() const { return record().managerID; }
};

} // namespace Quor::Ferlo::Logic::Entities
