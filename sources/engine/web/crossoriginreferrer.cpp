/*
 * Compares requester and target of a web request by scheme, host and effective port, and leaves
 * the request alone when they match. Otherwise it replaces the referrer with the requester's bare
 * origin, or with an empty value when there is no requester host.
 */
#include "engine/web/crossoriginreferrer.h"

#include <QUrl>

namespace Quor::Ferlo::Web {

namespace {

int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme();
    const int standard = scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443
        : scheme == QLatin1String("http") || scheme == QLatin1String("ws")                ? 80
                                                                                          : -1;
    // An explicit port wins over the scheme's: https without a port and https with port 443 both
    // give 443.
    return url.port(standard);
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && effectivePort(a) == effectivePort(b);
}

} // namespace

void CrossOriginReferrer::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    const QUrl requester = info.initiator();
    if (requester.isValid() && !requester.host().isEmpty() && sameOrigin(requester, info.requestUrl()))
        return;
    // Qt hands a "Referer" set here to Chromium as the request's referrer;
    // an empty one leaves it without.
    QByteArray referrer;
    if (requester.isValid() && !requester.host().isEmpty()) {
        QUrl origin(requester.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment));
        // The adjustment above keeps the path, which would otherwise still reach the other origin.
        origin.setPath(QStringLiteral("/"));
        referrer = origin.toEncoded();
    }
    info.setHttpHeader("Referer", referrer);
}

} // namespace Quor::Ferlo::Web
