#pragma once

#include "ews/ewsoperations.h"

#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>

namespace Quor::Ferlo::System {
class CoreOptions;
}

namespace Quor::Ferlo::Logic::Bars {

// Where an account check stands. The check runs to its end inside the call,
// so the configurator stays Idle; the states are there for QML to bind.
class CHKPassState
{
    Q_GADGET

public:
    enum Enum : int { Idle = 0, Request = 1, Success = 2, Error = 3 };
    Q_ENUM(Enum)
};

// The item behind the coworking page of the preferences: it checks an
// Exchange account of the settings by asking the server when the account's
// password expires, and shows the answer as one line (expirationInfo).
// Passwords stay in the credential store: QML names the account, never its
// password, and edits keep the stored password unless a new one is typed.
class CoworkingConfigurator : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(Quor::Ferlo::Logic::Bars::CHKPassState::Enum chkPassState READ chkPassState NOTIFY chkPassStateChanged)
    Q_PROPERTY(QString expirationInfo READ expirationInfo NOTIFY expirationInfoChanged)

public:
    // The password-expiry request; tests put another in its place.
    using AccountCheck = std::function<QJsonObject(const EWS::Service &, const QString &mailbox, int *error)>;

    explicit CoworkingConfigurator(QQuickItem *parent = nullptr);

    CHKPassState::Enum chkPassState() const { return m_chkPassState; }
    QString expirationInfo() const { return m_expirationInfo; }

    // The settings the accounts and their passwords come from (by default
    // the program's).
    System::CoreOptions *options() const;
    void setOptions(System::CoreOptions *options);
    void setAccountCheck(AccountCheck check) { m_check = std::move(check); }
    // The TLS policy of the requests (by default the settings file's).
    void setTlsPolicy(const Synchronizer::TlsPolicy &policy) { m_tlsPolicy = policy; }

    // The SMTP address asked about: the login's last backslash-separated
    // part at the domain ("dom\user" and "user" give "user@domain").
    static QString mailboxOf(const QString &login, const QString &domain);

    // Edits an account; an empty password keeps the one stored for it.
    Q_INVOKABLE void changeAccount(const QString &oldLogin, const QString &oldDomain, const QString &login,
                                   const QString &password, bool impersonate, const QString &host,
                                   const QString &domain);
    Q_INVOKABLE void resetExpirationInfo();

public slots:
    // Checks the stored account login/domain against host ("name" or
    // "name:port"); blocks until the server answered or the transfer failed.
    void validateAccount(const QString &login, const QString &host, const QString &domain);

signals:
    void chkPassStateChanged();
    void expirationInfoChanged();

private:
    void setExpirationInfo(const QString &text);

    CHKPassState::Enum m_chkPassState = CHKPassState::Idle;
    QString m_expirationInfo;
    QPointer<System::CoreOptions> m_options;
    AccountCheck m_check;
    std::optional<Synchronizer::TlsPolicy> m_tlsPolicy;
};

} // namespace Quor::Ferlo::Logic::Bars

Q_DECLARE_METATYPE(Quor::Ferlo::Logic::Bars::CHKPassState::Enum)
