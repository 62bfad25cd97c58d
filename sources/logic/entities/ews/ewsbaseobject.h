#pragma once

#include "bam/attributes/exchangeattributes.h"
#include "ews/ewsoperations.h"
#include "logic/entities/alerts.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/ieventsscheduler.h"

#include <QMap>

namespace Quor::Ferlo::System {
class CoreOptions;
}

namespace Quor::Ferlo::Logic::Entities {

// The live object of an Ews manager: the project's Exchange settings joined
// with the account chosen in the client settings. The server-facing
// operations belong to the real and the demo manager.
class EwsBaseObject : public ManagerObjTemplate<Bam::EwsMgrAttributes, void>,
                      public IAlertObject,
                      public IDistributionGroup,
                      public IEventsScheduler
{
    Q_OBJECT
    Q_INTERFACES(Quor::Ferlo::Logic::Entities::IAlertObject Quor::Ferlo::Logic::Entities::IDistributionGroup
                     Quor::Ferlo::Logic::Entities::IEventsScheduler)
    Q_PROPERTY(int group READ group CONSTANT)

public:
    // settings null: the process's settings.
    EwsBaseObject(const Bam::Manager *manager, QVector<QSharedPointer<ProviderShell>> &providers,
                  Synchronizer::IKiroManager *sender, System::CoreOptions *settings = nullptr);
    ~EwsBaseObject() override;

    int classId() const override { return 0; }
    // The Coworking subginery type.
    int group() const { return 8; }

    void setAlertHandler(Logic::IAlertController *handler) override { alert.setHandler(handler); }

    void start() override;
    void stop() override;
    QPair<QString, QString> resourceMailbox(const QUuid &resource) const override;
    QSharedPointer<INameSolver> nameSolver(const QUuid &resource) const override;
    QString distributionGroup() const override;
    void clearMembers() override { members = QJsonArray(); }
    int memberCount() const override { return members.size(); }
    QVariant memberData(int row, int column) const override;
    quint32 pollRate() const override;
    QString login() const override;
    QString domain() const override;
    quint8 daysToPasswordExpirationWarning() const override;
    QTimeZone timeZone() const override { return QTimeZone::systemTimeZone(); }
    QByteArray timeZoneWindowsId() const override;

    const EWS::Service &service() const { return m_service; }
    QString impersonatedMailbox() const { return m_impersonatedMailbox; }
    // Where the poller found each resource's mailbox (name, address).
    void setResourceMailbox(const QUuid &resource, const QPair<QString, QString> &mailbox);

    // The endpoint of the project's url: its scheme (or "https"), host, port
    // and path (or the usual service path).
    static QUrl buildServiceUrl(const QUrl &url);

public slots:
    void currentAccountChanged(const QString &key);
    void currentPasswordChanged(const QString &password);

protected:
    // "user@domain" of the project's login (after its last backslash).
    QString projectMailbox() const;
    void raisePasswordExpirationAlert(const QDateTime &expiration, const QDateTime &now);
    quint16 timeZoneIndex() const;

    QMap<QUuid, QSharedPointer<ProviderShell>> providers;
    Alert alert;
    System::CoreOptions *settings;
    QJsonArray members;

private:
    // True when the chosen account impersonates the project's.
    bool selectAccount(const QString &key);
    const Bam::EwsMgrAttributes &attrs() const;

    EWS::Service m_service;
    QString m_impersonatedMailbox;
    QMap<QUuid, QPair<QString, QString>> m_resourceMailboxes;
};

} // namespace Quor::Ferlo::Logic::Entities
