#pragma once

#include "bam/auth/accessmap.h"
#include "bam/auth/authenums.h"
#include "synchronizer/variable.h"
#include "synchronizer/variablemanager.h"
#include "zenkot/units/jipacketwriter.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace Quor::Ferlo::Synchronizer {

class MQTTManagerObject;

// Tells that the held access rights were set or dropped. An object apart,
// as the interface's implementations are QObjects of their own kinds.
class AccessRightsNotifier : public QObject
{
    Q_OBJECT

signals:
    void changed();
};

// The one interface through which the live model talks to whatever stands
// for the controllers: the framed-protocol session or the gateway service.
// Every live object and couple holds a non-owning pointer to it, sends
// through it (send and sendAck of JIPacketWriter, and the operations below)
// and registers its readers in its variable manager.
//
// Invariants: the variable manager and the access rights live exactly as
// long as the interface; an implementation owns no second variable manager.
// The access rights are the one holder of the loaded project's rights: the
// model asks them what to show, the sending side whether a command may go.
// The access-rights operations take no lock and are used on the main thread;
// setting or dropping the rights announces it (accessRightsNotifier).
class IKiroManager : public Zenkot::JIPacketWriter
{
public:
    using AccessMap = QMap<QPair<int, int>, Auth::AccessRights::Enum>;

    IKiroManager();
    ~IKiroManager() override;
    IKiroManager(const IKiroManager &) = delete;
    IKiroManager &operator=(const IKiroManager &) = delete;

    // Opens the conversation with the peer; the flags are the implementation's.
    virtual void handshake(int flags) = 0;
    virtual void sendVariables(const QVector<Variable> &variables, bool request, bool rawData) = 0;
    virtual void upload(const QByteArray &data, const QString &name) = 0;
    // The topic manager; null where the implementation has none.
    virtual QSharedPointer<MQTTManagerObject> mqttManager() { return {}; }

    VariableManager *variableManager() { return &m_variableManager; }

    // Editor when no map is held; None when the held map lacks the key (or is
    // empty); otherwise the stored right. The first member of the key is the
    // asking equipment's scope, the second an entity id.
    Auth::AccessRights::Enum accessRights(const QPair<int, int> &key) const;
    // Swaps map with the held one (holding an empty map first when none was
    // held): the caller's map receives the previous content.
    void setAccessRights(AccessMap &&map);
    // Drops the held map; every later query answers Editor until a map is set.
    void clearAccessRights();
    // Whether a command to the entity may go out: always while no map is
    // held and for an entity no key names (hardware); otherwise when its best
    // right over its locations is Editor. *right (when given) receives that
    // best right (Editor when unchecked).
    bool permitsCommand(int entityId, Auth::AccessRights::Enum *right = nullptr) const;
    // Emits changed() after every setAccessRights and clearAccessRights.
    const AccessRightsNotifier *accessRightsNotifier() const { return &m_rightsNotifier; }

private:
    Auth::AccessHolder m_accessRights;
    AccessRightsNotifier m_rightsNotifier;
    VariableManager m_variableManager;
};

} // namespace Quor::Ferlo::Synchronizer
