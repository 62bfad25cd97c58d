#pragma once

#include "engine/web/crossoriginreferrer.h"

#include <QQuickWebEngineProfile>

namespace Quor::Ferlo::Web {

// A web profile for one page whose address carries a secret (QML
// "PrivateWebProfile"): off the record, so its cache and cookies live in
// memory and go with it, and other origins get no more than the page's
// origin as the referrer (CrossOriginReferrer). A page given it as its
// profile owns it; the views of other pages keep the shared profile.
class PrivateWebProfile : public QQuickWebEngineProfile
{
    Q_OBJECT

public:
    explicit PrivateWebProfile(QObject *parent = nullptr);
    ~PrivateWebProfile() override;

private:
    CrossOriginReferrer m_referrer;
};

} // namespace Quor::Ferlo::Web
