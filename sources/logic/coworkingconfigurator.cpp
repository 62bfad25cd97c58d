/*
 * Checks an Exchange account by asking the server for its mailbox's password expiry, and turns
 * every outcome, be it a transfer error, an unknown account or a date, into one display text.
 * Login, domain and host come from the caller; the password and timeout come from the settings
 * object, which also carries out account edits. The check is a replaceable function that returns
 * JSON and an error code, and its result is used in the same call.
 */
#include "logic/coworkingconfigurator.h"

#include "app/utilities.h"
#include "system/coreoptions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkReply>

namespace Quor::Ferlo::Logic::Bars {

CoworkingConfigurator::CoworkingConfigurator(QQuickItem *parent)
    : QQuickItem(parent), m_check(&EWS::checkAccount)
{
}

System::CoreOptions *CoworkingConfigurator::options() const
{
    // A settings object that has been destroyed leaves the QPointer null, so the program-wide
    // instance takes over again.
    return m_options ? m_options.data() : System::CoreOptions::instance();
}

void CoworkingConfigurator::setOptions(System::CoreOptions *options)
{
    m_options = options;
}

QString CoworkingConfigurator::mailboxOf(const QString &login, const QString &domain)
{
    // With empty parts kept the split has at least one element, so constLast() is valid even for
    // an empty login.
    const QString user = login.split(QLatin1Char('\\'), Qt::KeepEmptyParts).constLast();
    return QStringLiteral("%1@%2").arg(user, domain);
}

void CoworkingConfigurator::changeAccount(const QString &oldLogin, const QString &oldDomain, const QString &login,
                                          const QString &password, bool impersonate, const QString &host,
                                          const QString &domain)
{
    System::CoreOptions *settings = options();
    if (!settings)
        return;
    // Looked up under the old login and domain, before the change below can rename the account.
    const QString kept = password.isEmpty() ? settings->ewsPassword(oldLogin, oldDomain) : password;
    settings->changeEWSAccount(oldLogin, oldDomain, login, kept, impersonate, host, domain);
}

void CoworkingConfigurator::validateAccount(const QString &login, const QString &host, const QString &domain)
{
    EWS::Service service;
    service.endpoint = EWS::serviceUrl(host);
    service.user = login; // "DOMAIN\user" as given: NTLM needs the domain
    if (System::CoreOptions *settings = options()) {
        service.password = settings->ewsPassword(login, domain);
        service.callTimeoutMs = settings->ewsCallTimeout();
    }
    service.tlsPolicy = m_tlsPolicy;

    // Starts as a failure: a check that never writes the code is not taken for success.
    int error = -1;
    // A missing or non-array "Items" also becomes an empty array, which ends in the unknown
    // account text.
    const QJsonArray items = m_check(service, mailboxOf(login, domain), &error).value(QStringLiteral("Items")).toArray();
    if (error != 0) {
        setExpirationInfo(QStringLiteral("Network error: %1\ncode: %2")
                              .arg(networkErrorName(QNetworkReply::NetworkError(error)))
                              .arg(error));
    } else if (items.isEmpty()) {
        setExpirationInfo(QStringLiteral("Unknown account"));
    } else {
        // A text that is no date still says so, with an empty date.
        const QDateTime expires = QDateTime::fromString(items.first().toString(), Qt::ISODateWithMs);
        setExpirationInfo(QStringLiteral("Account will expire\nat %1").arg(expires.toLocalTime().toString(Qt::TextDate)));
    }
}

void CoworkingConfigurator::resetExpirationInfo()
{
    m_expirationInfo = QString();
    emit expirationInfoChanged();
}

void CoworkingConfigurator::setExpirationInfo(const QString &text)
{
    // Equal text emits nothing, whereas resetExpirationInfo() notifies in any case.
    if (text == m_expirationInfo)
        return;
    m_expirationInfo = text;
    emit expirationInfoChanged();
}

} // namespace Quor::Ferlo::Logic::Bars
