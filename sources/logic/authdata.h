#pragma once

#include "bam/auth/constraints.h"
#include "bam/auth/constrainttree.h"
#include "bam/auth/sender.h"

#include <QExplicitlySharedDataPointer>
#include <QJsonObject>
#include <QObject>
#include <QSharedDataPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrlQuery>

namespace Quor::Ferlo::Logic {

// The client of the installation's user service: log-on, the user's
// information (with the projects the user may open), the service's own
// description and the user's permissions for one project. QML drives the
// flow through the invokables; the UI session reads the credentials, the
// sender identity and the constraints.
//
// The service host may be typed as "host[:port]" (plain http, as existing
// services expect) or with "https://" (TLS verified by the settings' TLS
// policy); credentials sent over plain http to a host off this machine log
// one warning per host. Neither the password nor the token is ever logged.
//
// The password never reaches QML: QML sees hasPassword, and the broker
// passwords of the user's projects are taken out of the user information QML
// sees; completeEntry puts one back for the session.
//
// Result codes of the requests: 0 success; a positive QNetworkReply error of
// a failed transfer; -1 when the reply is not the expected JSON.
//
// A request ends when its transfer goes idle for 5 s, and in any case after
// requestDeadlineMs: the password bar cannot be closed while its log-on
// waits, so a service that drips its answer must not hold it for good.
class AuthData : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString authUrl READ authUrl NOTIFY authUrlChanged)
    Q_PROPERTY(QString token READ token NOTIFY tokenChanged)
    Q_PROPERTY(QString login READ login NOTIFY loginChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY passwordChanged)
    Q_PROPERTY(QJsonObject userInfo READ publicUserInfo NOTIFY userInfoChanged)
    Q_PROPERTY(QJsonObject serviceInfo READ serviceInfo NOTIFY serviceInfoChanged)
    Q_PROPERTY(QJsonObject constraints READ constraints NOTIFY constraintsChanged)

public:
    static constexpr int requestDeadlineMs = 20000;

    explicit AuthData(QObject *parent = nullptr);
    ~AuthData() override;

    QString authUrl() const { return m_authUrl; }
    QString login() const { return m_login; }
    // C++ only: the session logs a project user in with it.
    QString password() const { return m_password; }
    bool hasPassword() const { return !m_password.isEmpty(); }
    QString token() const { return m_token; }
    // The user information as the service sent it.
    QJsonObject userInfo() const { return m_userInfo; }
    // The same without the broker passwords of its projects (each project's
    // "connection_params" tells "hasPassword" instead).
    QJsonObject publicUserInfo() const { return m_publicUserInfo; }
    QJsonObject serviceInfo() const { return m_serviceInfo; }
    QJsonObject constraints() const { return m_constraints; }

    // The sender identity read from the user information; null without it.
    QExplicitlySharedDataPointer<Auth::SenderUserData> userData() const { return m_userData; }
    // The constraints document and its evaluated tree; null without constraints.
    QSharedDataPointer<Auth::Root> constraintRoot() const { return m_constraintRoot; }
    QSharedPointer<const Auth::ConstraintTree> rights() const { return m_rights; }

    // A project entry with its broker password put back from the user
    // information held (matched by "project_id", else by "name" and "type");
    // the entry unchanged when nothing matches or it already has one.
    QJsonObject completeEntry(const QJsonObject &entry) const;
    // A project entry without its broker password, as QML and the stored
    // settings may see it.
    static QJsonObject withoutPassword(const QJsonObject &entry);

    Q_INVOKABLE int tryLogon(const QString &host, const QString &login, const QString &password);
    // Logs on again with the stored host and login and a new password.
    Q_INVOKABLE int tryProlong(const QString &password);
    Q_INVOKABLE int tryFillUserInfo();
    Q_INVOKABLE int tryFillServiceInfo();
    Q_INVOKABLE int tryFillConstraints(int projectId);
    Q_INVOKABLE void clear();

    void setUserInfo(const QJsonObject &info);
    void setServiceInfo(const QJsonObject &info);
    void setConstraints(const QJsonObject &constraints);

signals:
    void authUrlChanged();
    void tokenChanged();
    void loginChanged();
    void passwordChanged();
    void userInfoChanged();
    void serviceInfoChanged();
    void constraintsChanged();

private:
    int logon(const QString &host, const QString &login, const QString &password, bool remember);
    int getJson(const QString &path, const QUrlQuery &query, void (AuthData::*setter)(const QJsonObject &));

    QString m_authUrl;
    QString m_login;
    QString m_password;
    QString m_token;
    QJsonObject m_userInfo;
    QJsonObject m_publicUserInfo;
    QJsonObject m_serviceInfo;
    QJsonObject m_constraints;
    QExplicitlySharedDataPointer<Auth::SenderUserData> m_userData;
    QSharedDataPointer<Auth::Root> m_constraintRoot;
    QSharedPointer<const Auth::ConstraintTree> m_rights;
    QUrlQuery m_fixedQuery;
};

} // namespace Quor::Ferlo::Logic
