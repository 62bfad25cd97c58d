#pragma once

#include "bam/attributes/exchangeattributes.h"
#include "ews/ewsoperations.h"
#include "logic/entities/alerts.h"
#include "logic/entities/hardwareobjects.h"
#include "logic/entities/ews/ewseventsdumper.h"
#include "logic/entities/ieventsscheduler.h"

#include <QMap>
#include <QTimer>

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
    // The zone Exchange reads the times of requests in: that of the
    // manager's time-zone index, or the system's when Qt knows no zone for it.
    QTimeZone timeZone() const override { return m_zone; }
    QByteArray timeZoneWindowsId() const override;

    const EWS::Service &service() const { return m_service; }
    QString impersonatedMailbox() const { return m_impersonatedMailbox; }
    EwsEventsDumper &poller() { return m_poller; }

    // The period of the account refresh for a poll rate: once every sixty
    // polls, between 10 minutes and an hour.
    static int refreshInterval(quint32 pollRate);
    int refreshTimerInterval() const { return m_accountTimer.interval(); }
    bool refreshActive() const { return m_accountTimer.isActive(); }

    // The endpoint of the project's url: its scheme (or "https"), host, port
    // and path (or the usual service path).
    static QUrl buildServiceUrl(const QUrl &url);
    // The host of an endpoint in lower case (its port aside: the same
    // machine).
    static QString hostOf(const QUrl &endpoint);
    // Why the credentials are not sent to the endpoint (see
    // CoreOptions::ewsWithheld); empty when they are.
    QJsonObject withheld() const { return m_withheld; }

public slots:
    void currentAccountChanged(const QString &key);
    void currentPasswordChanged(const QString &password);
    // Refreshes the account's identity and checks its password's expiry;
    // reset: forget the identity first. Re-arms the refresh while running.
    virtual void fillAccountData(bool reset = false) = 0;

protected:
    // Whether the operations go to the endpoint (the demo answers itself).
    virtual bool talksToServer() const { return true; }
    // "user@domain" of the project's login (after its last backslash).
    QString projectMailbox() const;
    void raisePasswordExpirationAlert(const QDateTime &expiration, const QDateTime &now);
    quint16 timeZoneIndex() const;
    void armAccountRefresh() { m_accountTimer.start(refreshInterval(pollRate())); }

    QMap<QUuid, QSharedPointer<ProviderShell>> providers;
    Alert alert;
    System::CoreOptions *settings;
    QJsonArray members;

private:
    // True when the chosen account impersonates the project's.
    bool selectAccount(const QString &key);
    // Credentials go over https only, and an account's only to its own host
    // or one the user confirmed for it: the project names the endpoint, and
    // a project from outside must not collect the operator's password.
    void checkCredentialTarget(const QString &account, const QString &accountHost);
    const Bam::EwsMgrAttributes &attrs() const;

    EWS::Service m_service;
    QJsonObject m_withheld;
    QTimeZone m_zone;
    QString m_impersonatedMailbox;
    EwsEventsDumper m_poller;
    QTimer m_accountTimer;
};

} // namespace Quor::Ferlo::Logic::Entities
