/*
 * Talks to a user service over blocking HTTP requests and keeps what it answers. A successful
 * logon() stores the token, and for tryLogon() the host too; getJson() builds its URL and header
 * from these, so log-on has to come first. Each reply object goes to a setter, which ignores an
 * unchanged value and otherwise updates the derived members before it emits its signal. Broker
 * passwords stay in m_userInfo, while m_publicUserInfo holds a copy without them.
 */
#include "logic/authdata.h"

#include "bam/requests/blockingrequests.h"

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSet>
#include <QUrl>

namespace Quor::Ferlo::Logic {

namespace {

const QLatin1String s_params("connection_params");
const QLatin1String s_password("password");
const QLatin1String s_projects("projects");

// The service URL of a host as typed: "https://" selects TLS, "http://" or
// nothing plain http; anything after the host and port is dropped. An empty
// URL when the text names no host or carries user information.
QUrl serviceUrl(const QString &typed, const QString &path, const QUrlQuery &query)
{
    QString authority = typed.trimmed();
    QString scheme = QStringLiteral("http");
    for (const char *prefix : {"https://", "http://"}) {
        const QLatin1String text(prefix);
        if (authority.startsWith(text, Qt::CaseInsensitive)) {
            scheme = QString(text).chopped(3);
            authority = authority.mid(text.size());
            break;
        }
    }
    authority = authority.section(QLatin1Char('/'), 0, 0);
    QUrl url;
    url.setScheme(scheme);
    // StrictMode makes a malformed host or port an invalid URL instead of letting Qt repair it, so
    // the check below can refuse it.
    url.setAuthority(authority, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return QUrl();
    url.setPath(path, QUrl::DecodedMode);
    url.setQuery(query);
    return url;
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// Credentials on the wire in clear to another machine: said once per host.
void warnPlainCredentials(const QUrl &url)
{
    // Static, so the hosts already warned about are shared by all AuthData objects in the process.
    static QSet<QString> warned;
    if (url.scheme() != QLatin1String("http") || isLoopback(url.host()) || warned.contains(url.host()))
        return;
    warned.insert(url.host());
    qWarning().noquote() << QStringLiteral("user service %1: credentials are sent without encryption (http)")
                                .arg(url.host());
}

int send(const QUrl &url, const QByteArray &body, const QHash<QByteArray, QByteArray> *headers, QByteArray *reply)
{
    // serviceUrl() returns an empty URL for a host it refuses; the caller then gets a positive
    // error code, as for a failed transfer.
    if (url.isEmpty())
        return QNetworkReply::HostNotFoundError; // nothing sent
    warnPlainCredentials(url);
    int error = 0;
    // A null body, as getJson() passes, goes without a content type; logon() sends JSON.
    const std::unique_ptr<QByteArray> data =
        Bam::blockingHttpRequest(url, body, body.isNull() ? QByteArray() : QByteArrayLiteral("application/json"),
                                 headers, &error, nullptr, nullptr, 0, AuthData::requestDeadlineMs);
    // The reply is written only on success. If error is 0 but no data came, it stays empty and the
    // caller's JSON parse fails, giving -1.
    if (error == 0 && data)
        *reply = *data;
    return error;
}

bool sameProject(const QJsonObject &a, const QJsonObject &b)
{
    // An id on either side decides alone: an entry with project_id 7 does not match one without an
    // id, even when name and type agree.
    const QLatin1String id("project_id");
    if (a.contains(id) || b.contains(id))
        return a.value(id) == b.value(id);
    return a.value(QLatin1String("name")) == b.value(QLatin1String("name"))
        && a.value(QLatin1String("type")) == b.value(QLatin1String("type"));
}

template<typename T>
void assign(AuthData *owner, T &member, const T &value, void (AuthData::*changed)())
{
    if (member == value)
        return;
    // Stored before the signal, so that a slot reading the property gets the new value.
    member = value;
    emit(owner->*changed)();
}

} // namespace

AuthData::AuthData(QObject *parent)
    : QObject(parent)
    // Parsed as a query, "?format=json" keeps its question mark in the key:
    // the service expects the URL to read "...??format=json".
    , m_fixedQuery(QStringLiteral("?format=json"))
{
}

AuthData::~AuthData() = default;

QJsonObject AuthData::withoutPassword(const QJsonObject &entry)
{
    if (!entry.value(s_params).isObject())
        return entry;
    QJsonObject params = entry.value(s_params).toObject();
    if (!params.contains(s_password))
        return entry;
    // toString() is empty for a value that is not a string, so a null or numeric password also
    // counts as none.
    const bool has = !params.value(s_password).toString().isEmpty();
    params.remove(s_password);
    params.insert(QLatin1String("hasPassword"), has);
    QJsonObject result = entry;
    result.insert(s_params, params);
    return result;
}

QJsonObject AuthData::completeEntry(const QJsonObject &entry) const
{
    if (!entry.value(s_params).isObject() || entry.value(s_params).toObject().contains(s_password))
        return entry;
    for (const QJsonValue &value : m_userInfo.value(s_projects).toArray()) {
        const QJsonObject project = value.toObject();
        const QJsonValue password = project.value(s_params).toObject().value(s_password);
        // Projects without a text password are passed over, so the search can go on to a later
        // match; the first match that has one wins.
        if (!password.isString() || !sameProject(project, entry))
            continue;
        QJsonObject params = entry.value(s_params).toObject();
        params.remove(QLatin1String("hasPassword"));
        params.insert(s_password, password);
        QJsonObject result = entry;
        result.insert(s_params, params);
        return result;
    }
    return entry;
}

int AuthData::tryLogon(const QString &host, const QString &login, const QString &password)
{
    return logon(host, login, password, true);
}

int AuthData::tryProlong(const QString &password)
{
    // Host and login are the stored ones, so only the password and the token can change, and a
    // refused log-on changes neither.
    return logon(m_authUrl, m_login, password, false);
}

int AuthData::tryFillUserInfo()
{
    return getJson(QStringLiteral("/auth/api/user/"), m_fixedQuery, &AuthData::setUserInfo);
}

int AuthData::tryFillServiceInfo()
{
    return getJson(QStringLiteral("/auth/api/info/"), m_fixedQuery, &AuthData::setServiceInfo);
}

int AuthData::tryFillConstraints(int projectId)
{
    QUrlQuery query = m_fixedQuery;
    query.addQueryItem(QStringLiteral("project"), QString::number(projectId));
    return getJson(QStringLiteral("/auth/get_perms/"), query, &AuthData::setConstraints);
}

int AuthData::logon(const QString &host, const QString &login, const QString &password, bool remember)
{
    const QUrl url = serviceUrl(host, QStringLiteral("/auth/api/login/"), m_fixedQuery);
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("username"), login}, {QStringLiteral("password"), password}})
            .toJson(QJsonDocument::Compact);
    QByteArray reply;
    if (const int error = send(url, body, nullptr, &reply))
        return error;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parse);
    const QJsonValue token = document.object().value(QLatin1String("token"));
    // Valid JSON without a text token counts as a failure too, and the credentials held stay as
    // they were.
    if (parse.error != QJsonParseError::NoError || !document.isObject() || !token.isString())
        return -1;
    if (remember) {
        assign(this, m_authUrl, host, &AuthData::authUrlChanged);
        assign(this, m_login, login, &AuthData::loginChanged);
    }
    assign(this, m_password, password, &AuthData::passwordChanged);
    // The token goes last, so a slot on tokenChanged sees the host, login and password it belongs
    // to. The same token again emits nothing; callers learn of success from the 0.
    assign(this, m_token, token.toString(), &AuthData::tokenChanged);
    return 0;
}

int AuthData::getJson(const QString &path, const QUrlQuery &query, void (AuthData::*setter)(const QJsonObject &))
{
    const QUrl url = serviceUrl(m_authUrl, path, query);
    const QHash<QByteArray, QByteArray> headers{
        {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Token ") + m_token.toUtf8()}};
    QByteArray reply;
    if (const int error = send(url, QByteArray(), &headers, &reply))
        return error;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject())
        return -1;
    (this->*setter)(document.object());
    return 0;
}

void AuthData::setUserInfo(const QJsonObject &info)
{
    if (info == m_userInfo)
        return;
    m_userInfo = info;
    m_publicUserInfo = info;
    if (info.value(s_projects).isArray()) {
        QJsonArray projects;
        // Entries that are not objects are kept as they are, so positions in the list match those
        // in m_userInfo.
        for (const QJsonValue &project : info.value(s_projects).toArray())
            projects.append(project.isObject() ? QJsonValue(withoutPassword(project.toObject())) : project);
        m_publicUserInfo.insert(s_projects, projects);
    }
    if (info.isEmpty()) {
        m_userData.reset();
    } else {
        // A new object rather than a refill: whoever still holds the pointer from userData() keeps
        // the old identity unchanged.
        auto *data = new Auth::SenderUserData;
        data->fill(info);
        m_userData = data;
    }
    emit userInfoChanged();
}

void AuthData::setServiceInfo(const QJsonObject &info)
{
    if (info == m_serviceInfo)
        return;
    m_serviceInfo = info;
    emit serviceInfoChanged();
}

void AuthData::setConstraints(const QJsonObject &constraints)
{
    if (constraints == m_constraints)
        return;
    m_constraints = constraints;
    if (constraints.isEmpty()) {
        m_constraintRoot = QSharedDataPointer<Auth::Root>(); // the evaluated rights stay
    } else {
        m_constraintRoot = QSharedDataPointer<Auth::Root>(Auth::Root::create(constraints));
        m_rights = QSharedPointer<const Auth::ConstraintTree>::create(m_constraintRoot);
    }
    emit constraintsChanged();
}

void AuthData::clear()
{
    // Each member is cleared and announced in turn, so a slot on authUrlChanged still finds the
    // old login, password and token.
    const auto empty = [this](QString &member, void (AuthData::*changed)()) {
        if (member.isEmpty())
            return;
        member.clear();
        emit(this->*changed)();
    };
    empty(m_authUrl, &AuthData::authUrlChanged);
    empty(m_login, &AuthData::loginChanged);
    empty(m_password, &AuthData::passwordChanged);
    empty(m_token, &AuthData::tokenChanged);
    // setUserInfo() sets these three members together, so testing m_userInfo covers the others.
    if (!m_userInfo.isEmpty()) {
        m_userInfo = QJsonObject();
        m_publicUserInfo = QJsonObject();
        m_userData.reset();
        emit userInfoChanged();
    }
    if (!m_serviceInfo.isEmpty()) {
        m_serviceInfo = QJsonObject();
        emit serviceInfoChanged();
    }
    // Rights kept from emptied constraints go too: nothing of the user stays.
    m_constraintRoot = QSharedDataPointer<Auth::Root>();
    m_rights.reset();
    if (!m_constraints.isEmpty()) {
        m_constraints = QJsonObject();
        emit constraintsChanged();
    }
}

} // namespace Quor::Ferlo::Logic
