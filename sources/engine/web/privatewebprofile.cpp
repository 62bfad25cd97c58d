#include "engine/web/privatewebprofile.h"

namespace Quor::Ferlo::Web {

PrivateWebProfile::PrivateWebProfile(QObject *parent)
    : QQuickWebEngineProfile(parent)
{
    // A profile without a storage name starts off the record; said here so
    // that it stays so.
    setOffTheRecord(true);
    setUrlRequestInterceptor(&m_referrer);
}

PrivateWebProfile::~PrivateWebProfile()
{
    // The interceptor goes before the profile's base does.
    setUrlRequestInterceptor(nullptr);
}

} // namespace Quor::Ferlo::Web
