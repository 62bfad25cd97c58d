#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

class QSettings;

namespace Quor::Ferlo::Logic {

class AuthData;
class IProjectSources;

// The three HTTPS bases of the cloud storage service, each ending in
// "/storage/". They are settings with deployment defaults, read once at start:
//   Cloud/ProductionBase, Cloud/BetaBase, Cloud/AlphaBase
// A stored value that is not an https URL ending in "/storage/" (or carries
// user information, a query or a fragment) is refused with a warning: that
// base stays empty and the cloud codes it would serve are refused.
struct CloudStorageBases
{
    QUrl production;
    QUrl beta;
    QUrl alpha;

    static CloudStorageBases defaults();
    static CloudStorageBases fromSettings(const QSettings &settings);
    // The bases of the settings file "pavik.conf".
    static CloudStorageBases fromSettingsFile();
    // Whether text may serve as a storage base.
    static bool isValidBase(const QString &text);
};

// Where a project-source record, a cloud code or a URL leads: the rules the
// UI session applies before it starts a transfer. Pure functions; showing a
// failure to the user is the caller's business.
namespace ProjectSourceRules {

// The record the session loads: settings unchanged unless its "type" is
// "auth"; an "auth" record becomes the "cloud" or "broker" record of its
// "data" (a project entry of the user service), or {} when it has no "data"
// or the entry is neither a cloud nor a Tolvex project with matching
// parameters. *isAuth (when given) tells whether the type was "auth". The
// entry reaches the session without its broker password; auth (when given)
// supplies it from the user information it holds.
QJsonObject normalizeSettings(const QJsonObject &settings, bool *isAuth, const AuthData *auth = nullptr);

// Whether code is a cloud code: exactly twelve ASCII digits.
bool isCloudCode(const QString &code);
// A refused code as the log shows it: its first characters, those outside
// printable ASCII as escapes, and its length when it was cut.
QString shownCloudCode(const QString &code);

// The storage URL of a cloud code: base + code + ".kpz", the base chosen by
// the digit sum modulo 10 (0 production, 1 beta, 2 alpha). A code that is not
// twelve digits, or whose sum modulo 10 is 3 to 9, gives an empty URL and
// sets *failed (when given); the digit sum is not taken for a malformed code.
// A code whose base was refused in the settings fails too and names that
// setting in *refusedSetting (when given; empty for any other outcome).
QUrl cloudUrl(const QString &code, const CloudStorageBases &bases, bool *failed, QString *refusedSetting = nullptr);

// "mqtts:" when ssl, else "mqtt:", with host and port, and the user name when
// there is one. The password never goes into the URL.
QUrl brokerUrl(const QString &host, int port, const QString &user, bool ssl);

// The record a portal URL names, or {} when the URL is to be ignored:
// - a branded scheme ("qelt", "orvak", "pavik", "quorin") with the host
//   "loadproject" and the query item "cloudCode": {"type": "cloud", "path": code};
// - "mqtt"/"mqtts" with an IP-address host, a port, a user name and a
//   password, and the optional query item "webPort" (80 when absent, 0 when
//   not a number): the "broker" record, its "ssl" true for "mqtts".
// *refusal (when given) says why an ignored URL is ignored ("it has no
// port"), never quoting its user information; it is empty otherwise.
QJsonObject openUrl(const QUrl &url, QString *refusal = nullptr);

// Hands a cloud code that came with a browser link to the keeper, which
// writes a "cloud" record and so starts a load. Without a keeper nothing happens.
void openCloudCode(IProjectSources *sources, const QString &code);

} // namespace ProjectSourceRules

} // namespace Quor::Ferlo::Logic
