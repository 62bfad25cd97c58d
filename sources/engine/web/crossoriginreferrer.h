#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace Quor::Ferlo::Web {

// A profile's request interceptor that tells another origin no more of the
// page than its origin as the referrer, whatever the page's own policy says:
// a page's address may carry a secret (the installation's web token rides in
// the query of its login page). A request to the requester's own origin keeps
// its referrer; one without a requester (the first page, the favicon, an
// opaque origin's) is sent none.
//
// Qt calls it on the GUI thread. Qt asks about a redirect's new address only
// once the redirect is followed, too late to change it: a same-origin request
// that the server sends on to another origin carries the referrer Chromium
// gives it.
class CrossOriginReferrer : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
};

} // namespace Quor::Ferlo::Web
