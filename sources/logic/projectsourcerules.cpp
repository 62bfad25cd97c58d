/*
 * Turns the ways of naming a project source (a stored record, a twelve-digit code, a link) into
 * the record or URL to load from. The storage bases come from the settings or the defaults, and
 * cloudUrl picks one of them by the code's digit sum. Links go through openUrl, which yields a
 * "cloud" or "broker" record or a reason for refusing. An empty result, an empty QUrl or an empty
 * object, stands for refusal throughout, and the optional out-parameters carry the detail.
 */
#include "logic/projectsourcerules.h"

#include "app/settingsfile.h"
#include "app/utilities.h"
#include "bam/auth/serviceinfo.h"
#include "logic/authdata.h"
#include "logic/iprojectsources.h"

#include <QDebug>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QUrlQuery>

namespace Quor::Ferlo::Logic {

namespace {

const char *const s_storageSuffix = "/storage/";

// Deployment defaults of the storage service.
const char *const s_defaultProduction = "https://cloud.quorin.net/storage/";
const char *const s_defaultBeta = "https://beta.cloud.quorin.net/storage/";
const char *const s_defaultAlpha = "https://alpha.cloud.quorin.net/storage/";

// The fallback applies only when the key is absent. A stored but empty value counts as configured,
// fails isValidBase and gives the empty URL that cloudUrl later reports as a refused setting.
QUrl baseSetting(const QSettings &settings, const char *key, const char *fallback)
{
    const QString name = QLatin1String(key);
    const QUrl byDefault(QString::fromLatin1(fallback));
    if (!settings.contains(name))
        return byDefault;
    const QString text = settings.value(name).toString();
    if (CloudStorageBases::isValidBase(text))
        return QUrl(text, QUrl::StrictMode);
    // Another host than the one configured would get the cloud code: the
    // base stays unusable and its codes are refused, naming the setting.
    qWarning().noquote() << QStringLiteral("%1: \"%2\" is not an https URL ending in \"%3\"; its cloud codes are refused")
                                .arg(name, text, QLatin1String(s_storageSuffix));
    return QUrl();
}

// Written in lower case because QUrl::scheme() returns the scheme in lower case, so a link typed
// with capitals still matches.
const QStringList &brandedSchemes()
{
    static const QStringList schemes{QStringLiteral("qelt"), QStringLiteral("orvak"), QStringLiteral("pavik"),
                                     QStringLiteral("quorin")};
    return schemes;
}

// Lets a caller store the reason and return the empty record in one statement; the reason is
// dropped when the caller passed no pointer.
QJsonObject refused(QString *refusal, const QString &why)
{
    if (refusal)
        *refusal = why;
    return {};
}

// The checks run in order and the first failure gives the reason, so a URL lacking both port and
// password reports the port. The reasons are fixed texts and do not repeat any part of the URL.
QJsonObject brokerRecord(const QUrl &url, QString *refusal)
{
    const QString host = url.host(QUrl::FullyDecoded);
    QHostAddress address;
    // setAddress parses literal IPv4 or IPv6 addresses only and looks up no names, so a host name
    // is refused without network traffic.
    if (!address.setAddress(host))
        return refused(refusal, QStringLiteral("its host is not an IP address"));
    // An absent port reads as -1 and fails the test below together with an explicit port 0; no
    // default is filled in for the scheme.
    const int port = url.port(-1);
    const QString user = url.userName(QUrl::FullyDecoded);
    const QString password = url.password(QUrl::FullyDecoded);
    if (port <= 0)
        return refused(refusal, QStringLiteral("it has no port"));
    if (user.isEmpty())
        return refused(refusal, QStringLiteral("it has no user name"));
    if (password.isEmpty())
        return refused(refusal, QStringLiteral("it has no password"));
    int webport = 80;
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("webPort"))) {
        bool ok = false;
        // toUShort also fails on values outside 0 to 65535: webPort=8080 gives 8080, webPort=70000
        // gives 0, and an absent item keeps 80.
        const ushort value = query.queryItemValue(QStringLiteral("webPort"), QUrl::FullyDecoded).toUShort(&ok, 10);
        webport = ok ? value : 0;
    }
    return QJsonObject{
        {QStringLiteral("type"), QStringLiteral("broker")},
        {QStringLiteral("host"), host},
        {QStringLiteral("port"), port},
        {QStringLiteral("webport"), webport},
        {QStringLiteral("user"), user},
        {QStringLiteral("pass"), password},
        {QStringLiteral("ssl"), url.scheme() == QLatin1String("mqtts")},
    };
}

} // namespace

CloudStorageBases CloudStorageBases::defaults()
{
    return {QUrl(QString::fromLatin1(s_defaultProduction)), QUrl(QString::fromLatin1(s_defaultBeta)),
            QUrl(QString::fromLatin1(s_defaultAlpha))};
}

CloudStorageBases CloudStorageBases::fromSettings(const QSettings &settings)
{
    return {baseSetting(settings, "Cloud/ProductionBase", s_defaultProduction),
            baseSetting(settings, "Cloud/BetaBase", s_defaultBeta),
            baseSetting(settings, "Cloud/AlphaBase", s_defaultAlpha)};
}

CloudStorageBases CloudStorageBases::fromSettingsFile()
{
    const QSettings settings(settingsFilePath(), QSettings::IniFormat);
    return fromSettings(settings);
}

bool CloudStorageBases::isValidBase(const QString &text)
{
    // The code is appended to the text as it stands, so the text itself must
    // end in the folder; user information, a query or a fragment would change
    // what the appended code means.
    const QUrl url(text, QUrl::StrictMode);
    // The suffix test alone is not enough: a text ending in "?x=/storage/" would pass it, but the
    // query test refuses it. The suffix is compared with the raw text, the other parts with the
    // parsed URL.
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
        && url.userInfo().isEmpty() && !url.hasQuery() && !url.hasFragment()
        && text.endsWith(QLatin1String(s_storageSuffix));
}

namespace ProjectSourceRules {

// A record of another type passes through untouched. For an "auth" record, isAuth is set before
// the data is looked at, so a caller can tell an unusable "auth" record from an empty one of
// another type.
QJsonObject normalizeSettings(const QJsonObject &settings, bool *isAuth, const AuthData *auth)
{
    const bool authRecord = settings.value(QLatin1String("type")).toString() == QLatin1String("auth");
    if (isAuth)
        *isAuth = authRecord;
    if (!authRecord)
        return settings;
    if (!settings.contains(QLatin1String("data")))
        return {};
    QJsonObject entry = settings.value(QLatin1String("data")).toObject();
    // The entry must be completed before info is filled from it, or the broker password would be
    // missing from the resulting record.
    if (auth)
        entry = auth->completeEntry(entry);
    Auth::ServiceInfo info;
    info.fill(entry);
    return Auth::projectSource(info);
}

bool isCloudCode(const QString &code)
{
    // Matched as a whole: "$" alone would also accept a trailing line break.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{12})$"));
    const QRegularExpressionMatch match = pattern.match(code);
    return match.hasMatch() && match.capturedLength(0) == code.size();
}

QString shownCloudCode(const QString &code)
{
    constexpr int shownLength = 24;
    QString shown = loggedExcerpt(code, shownLength);
    // The length is added only when something was cut: 24 characters are shown without it, 25 get
    // "(25 characters)".
    if (code.size() > shownLength)
        shown += QStringLiteral(" (%1 characters)").arg(code.size());
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

QUrl cloudUrl(const QString &code, const CloudStorageBases &bases, bool *failed, QString *refusedSetting)
{
    // Failure is assumed first, so the early returns below need not set it; only the path that
    // reaches a usable base clears it.
    if (failed)
        *failed = true;
    if (refusedSetting)
        refusedSetting->clear();
    if (!isCloudCode(code))
        return QUrl();
    int sum = 0;
    // digitValue() gives -1 for a character that is not a digit, so the sum relies on the
    // isCloudCode check above. For 100000000009 the sum is 10, and 10 % 10 = 0 selects production.
    for (const QChar digit : code)
        sum += digit.digitValue();
    const QUrl *base = nullptr;
    const char *setting = nullptr;
    switch (sum % 10) {
    case 0:
        base = &bases.production;
        setting = "Cloud/ProductionBase";
        break;
    case 1:
        base = &bases.beta;
        setting = "Cloud/BetaBase";
        break;
    case 2:
        base = &bases.alpha;
        setting = "Cloud/AlphaBase";
        break;
    default:
        return QUrl();
    }
    // An empty base is what baseSetting leaves for a refused value. Naming the setting lets the
    // caller tell this case from a bad code, where refusedSetting stays empty.
    if (base->isEmpty()) {
        if (refusedSetting)
            *refusedSetting = QLatin1String(setting);
        return QUrl();
    }
    if (failed)
        *failed = false;
    // Plain concatenation works because an accepted base ends in a slash; the code becomes the
    // file name, as in 100000000009.kpz.
    return QUrl(base->toString() + code + QStringLiteral(".kpz"), QUrl::TolerantMode);
}

QUrl brokerUrl(const QString &host, int port, const QString &user, bool ssl)
{
    QUrl url(ssl ? QStringLiteral("mqtts:") : QStringLiteral("mqtt:"));
    // DecodedMode takes the text literally, so a percent sign in the user name below is data and
    // not the start of an escape.
    url.setHost(host, QUrl::DecodedMode);
    url.setPort(port);
    if (!user.isEmpty())
        url.setUserName(user, QUrl::DecodedMode);
    return url;
}

QJsonObject openUrl(const QUrl &url, QString *refusal)
{
    // Cleared first so that a reason left from an earlier call cannot be mistaken for a refusal of
    // this URL.
    if (refusal)
        refusal->clear();
    if (!url.isValid())
        return refused(refusal, QStringLiteral("it is not a valid URL"));
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        return refused(refusal, QStringLiteral("it has no scheme"));
    if (brandedSchemes().contains(scheme)) {
        if (url.host() != QLatin1String("loadproject"))
            return refused(refusal, QStringLiteral("its host is not \"loadproject\""));
        const QUrlQuery query(url);
        if (!query.hasQueryItem(QStringLiteral("cloudCode")))
            return refused(refusal, QStringLiteral("it has no query item \"cloudCode\""));
        // The code is passed on without a check of its form, so even an empty value yields a
        // record; the twelve-digit rule is applied by isCloudCode and cloudUrl.
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("cloud")},
                           {QStringLiteral("path"), query.queryItemValue(QStringLiteral("cloudCode"), QUrl::FullyDecoded)}};
    }
    if (scheme == QLatin1String("mqtt") || scheme == QLatin1String("mqtts"))
        return brokerRecord(url, refusal);
    return refused(refusal, QStringLiteral("its scheme \"%1\" opens no project").arg(scheme));
}

void openCloudCode(IProjectSources *sources, const QString &code)
{
    if (sources)
        sources->setProjectCloud(code);
}

} // namespace ProjectSourceRules

} // namespace Quor::Ferlo::Logic
