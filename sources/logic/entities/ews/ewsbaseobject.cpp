/*
 * Joins the project's Exchange settings with the account chosen on the client, and keeps the
 * resulting endpoint, user and password in m_service. The endpoint has to be set before an account
 * is selected, because the selection also decides whether the credentials may go there. start and
 * stop switch the poller and the account refresh together. A changed account or password is
 * applied between a stop and a start. The refresh timer fires once, so each fillAccountData has to
 * arm it again.
 */
#include "logic/entities/ews/ewsbaseobject.h"

#include "ews/ewsenvelope.h"
#include "system/coreoptions.h"

#include <QDebug>
#include <QMetaEnum>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// One shared empty set of attributes, which lets attrs() return a reference even when the manager
// has none.
const Bam::EwsMgrAttributes &noEwsAttributes()
{
    static const Bam::EwsMgrAttributes none;
    return none;
}

// "name@domain" with the name after the last backslash of login.
QString mailboxOf(const QString &login, const QString &domain)
{
    // A login without a backslash is kept whole: split then returns it as the single element, so
    // last() has something to return even for an empty login.
    return QStringLiteral("%1@%2").arg(login.split(QLatin1Char('\\')).last(), domain);
}

} // namespace

EwsBaseObject::EwsBaseObject(const Bam::Manager *manager, QVector<QSharedPointer<ProviderShell>> &providers,
                             Synchronizer::IKiroManager *sender, System::CoreOptions *settings)
    : ManagerObjTemplate(manager, providers, sender),
      alert(this),
      settings(settings ? settings : System::CoreOptions::instance()),
      m_poller(this),
      m_accountTimer(this)
{
    m_accountTimer.setSingleShot(true);
    connect(&m_accountTimer, &QTimer::timeout, this, [this]() { fillAccountData(false); });
    for (const QSharedPointer<ProviderShell> &provider : providers) {
        if (provider)
            this->providers.insert(provider->uuid(), provider);
    }
    // Must precede selectAccount below, which compares this endpoint's scheme and host with those
    // the account allows.
    m_service.endpoint = buildServiceUrl(attrs().url);
    m_zone = EWS::timeZone(timeZoneIndex());
    if (!m_zone.isValid())
        m_zone = QTimeZone::systemTimeZone();
    const QString key = this->settings ? this->settings->ewsCurrentAccount() : QString();
    if (selectAccount(key))
        m_impersonatedMailbox = projectMailbox();
    if (this->settings) {
        m_service.callTimeoutMs = this->settings->ewsCallTimeout();
        // Queued, so the stop and restart run from the event loop and not inside the code that
        // changed the setting.
        connect(this->settings, &System::CoreOptions::ewsCurrentAccountChanged, this,
                &EwsBaseObject::currentAccountChanged, Qt::QueuedConnection);
        // A server the user has just trusted takes the credentials from now on.
        connect(this->settings, &System::CoreOptions::ewsConfirmedHostsChanged, this,
                [this] { currentAccountChanged(this->settings->ewsCurrentAccount()); }, Qt::QueuedConnection);
        connect(this->settings, &System::CoreOptions::ewsCurrentPasswordChanged, this,
                &EwsBaseObject::currentPasswordChanged, Qt::QueuedConnection);
    }
}

EwsBaseObject::~EwsBaseObject()
{
    // The derived part is already destroyed here and fillAccountData is pure virtual in this
    // class, so no timeout may reach it any more.
    m_accountTimer.disconnect(this);
    releaseHandlers();
}

// Copies only scheme, host, port and path; a user name or query in the project's url is left
// behind. For example, "//mail.example.com:8443" gives https, that host, port 8443 and the usual
// service path. A path of just "/" is not empty and so replaces the service path.
QUrl EwsBaseObject::buildServiceUrl(const QUrl &url)
{
    QUrl result;
    result.setPath(EWS::servicePath);
    result.setScheme(url.scheme().isEmpty() ? QStringLiteral("https") : url.scheme());
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        result.setHost(host, QUrl::DecodedMode);
    if (url.port() >= 0)
        result.setPort(url.port());
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.isEmpty())
        result.setPath(path, QUrl::DecodedMode);
    return result;
}

QString EwsBaseObject::hostOf(const QUrl &endpoint)
{
    return endpoint.host().toLower();
}

// Leaves its verdict in two places that must agree: credentialsWithheld for the service and
// m_withheld for start and the settings. Both are reset first, so the verdict on an earlier
// account does not linger. A null accountHost marks the project's own login, for which only the
// https test applies.
void EwsBaseObject::checkCredentialTarget(const QString &account, const QString &accountHost)
{
    m_withheld = QJsonObject();
    m_service.credentialsWithheld = false;
    if (m_service.user.isEmpty() && m_service.password.isEmpty())
        return;
    const QString target = hostOf(m_service.endpoint);
    QString reason;
    // Tested first, so a host the user has confirmed still gets no credentials over another
    // scheme.
    if (m_service.endpoint.scheme() != QLatin1String("https")) {
        reason = QStringLiteral("http");
    } else if (!accountHost.isNull() && target != hostOf(EWS::serviceUrl(accountHost))
               && !(settings && settings->ewsConfirmedHosts(account).contains(target))) {
        reason = QStringLiteral("host");
    }
    m_service.credentialsWithheld = !reason.isEmpty();
    if (!reason.isEmpty()) {
        m_withheld = QJsonObject{{QStringLiteral("account"), account},
                                 {QStringLiteral("host"), target},
                                 {QStringLiteral("reason"), reason}};
    }
}

const Bam::EwsMgrAttributes &EwsBaseObject::attrs() const
{
    return attributes() ? *attributes() : noEwsAttributes();
}

QString EwsBaseObject::projectMailbox() const
{
    return mailboxOf(attrs().login, attrs().domain);
}

bool EwsBaseObject::selectAccount(const QString &key)
{
    // An empty key selects the project's own login. It needs no impersonation, hence false.
    if (key.isEmpty()) {
        m_service.user = attrs().login;
        m_service.password = attrs().password;
        checkCredentialTarget(QString(), QString());
        account.email = projectMailbox();
        usePrivateProcessing = false;
        tellHandlers(true);
        return false;
    }
    const QJsonArray accounts = settings ? settings->ewsAccounts() : QJsonArray();
    for (const QJsonValue &value : accounts) {
        const QJsonObject entry = value.toObject();
        const QString login = entry.value(QLatin1String("login")).toString();
        const QString domain = entry.value(QLatin1String("domain")).toString();
        if (QStringLiteral("%1@%2").arg(login, domain) != key)
            continue;
        m_service.user = login;
        // The settings file keeps no passwords: the credential store does.
        m_service.password = settings->ewsPassword(login, domain);
        // The default is not null, so an entry without a host still goes through the host test
        // instead of passing as the project's login.
        checkCredentialTarget(key, entry.value(QLatin1String("host")).toString(QLatin1String("")));
        account.email = mailboxOf(login, domain);
        const bool impersonate = entry.value(QLatin1String("impersonate")).toBool(false);
        usePrivateProcessing = !impersonate;
        tellHandlers(true);
        return impersonate;
    }
    return false;
}

void EwsBaseObject::currentAccountChanged(const QString &key)
{
    // start returns at once while running is set, so without this stop the new account would not
    // reach the poller.
    stop();
    m_impersonatedMailbox = selectAccount(key) ? projectMailbox() : QString();
    start();
}

void EwsBaseObject::currentPasswordChanged(const QString &password)
{
    stop();
    m_service.password = password;
    start();
}

void EwsBaseObject::start()
{
    if (running)
        return;
    // Nothing is asked of a server the credentials may not go to: the
    // Coworking page shows why.
    if (settings && talksToServer()) {
        // The notice lives in the settings, beyond this object. It is withdrawn only if it names
        // this endpoint's host, so one about a different host stays.
        const QJsonObject shown = settings->ewsWithheld();
        if (!m_withheld.isEmpty())
            settings->setEwsWithheld(m_withheld);
        else if (shown.value(QLatin1String("host")).toString() == hostOf(m_service.endpoint))
            settings->setEwsWithheld(QJsonObject());
    }
    // Returns with running still false, so a later start, for instance after the user confirms the
    // host, goes through the checks again.
    if (!m_withheld.isEmpty() && talksToServer()) {
        qWarning().noquote() << QStringLiteral("Exchange: credentials withheld from %1 (%2)")
                                    .arg(m_withheld.value(QLatin1String("host")).toString(),
                                         m_withheld.value(QLatin1String("reason")).toString() == QLatin1String("http")
                                             ? QStringLiteral("not https")
                                             : QStringLiteral("not the account's host"));
        return;
    }
    IEventsScheduler::start();
    QMetaObject::invokeMethod(&m_poller, "startFilling", Qt::QueuedConnection);
    QMetaObject::invokeMethod(this, [this]() { fillAccountData(true); }, Qt::QueuedConnection);
}

void EwsBaseObject::stop()
{
    if (!running)
        return;
    // Queued like startFilling in start, so a stop right after a start is also delivered after it.
    // A fillAccountData queued by start can still arrive later, which is why implementations must
    // test running before arming the timer.
    QMetaObject::invokeMethod(&m_poller, "stopFilling", Qt::QueuedConnection);
    IEventsScheduler::stop();
    m_accountTimer.stop();
}

// Both rates and results are in milliseconds. A rate of 30000 gives 1800000, half an hour. The
// limits meet the formula at 10000 and 60000, and the upper one also keeps the product within int.
int EwsBaseObject::refreshInterval(quint32 pollRate)
{
    if (pollRate <= 9999)
        return 600000;
    if (pollRate > 60000)
        return 3600000;
    return int(pollRate * 60);
}

QPair<QString, QString> EwsBaseObject::resourceMailbox(const QUuid &resource) const
{
    return m_poller.resourceMailbox(resource);
}

QSharedPointer<INameSolver> EwsBaseObject::nameSolver(const QUuid &resource) const
{
    // An unknown resource yields a null provider, and the cast of null is null, so it ends in the
    // same empty pointer as a provider that solves no names.
    const QSharedPointer<ProviderShell> provider = providers.value(resource);
    // The deleter holds the provider: the solver shares its ownership.
    if (auto *solver = dynamic_cast<INameSolver *>(provider.data()))
        return QSharedPointer<INameSolver>(solver, [provider](INameSolver *) { Q_UNUSED(provider) });
    return {};
}

QString EwsBaseObject::distributionGroup() const
{
    return attrs().distributionGroup;
}

QVariant EwsBaseObject::memberData(int row, int column) const
{
    if (row < 0 || row >= members.size())
        return {};
    return columnValue<MailBoxColumn>(members.at(row).toObject(), column);
}

quint32 EwsBaseObject::pollRate() const
{
    return attrs().pollRate;
}

QString EwsBaseObject::login() const
{
    return attrs().login;
}

QString EwsBaseObject::domain() const
{
    return attrs().domain;
}

quint8 EwsBaseObject::daysToPasswordExpirationWarning() const
{
    return attrs().daysToPasswordExpirationWarning;
}

quint16 EwsBaseObject::timeZoneIndex() const
{
    return attrs().timeZoneIndex;
}

QByteArray EwsBaseObject::timeZoneWindowsId() const
{
    // Taken from the zone in use rather than from the manager's index, so it also fits when the
    // system's zone has stepped in.
    return QTimeZone::ianaIdToWindowsId(timeZone().id());
}

void EwsBaseObject::raisePasswordExpirationAlert(const QDateTime &expiration, const QDateTime &now)
{
    alert.report(QString(), true, QStringLiteral("barEventsPasswordExpirationWarning"), expiration, now);
}

} // namespace Quor::Ferlo::Logic::Entities
