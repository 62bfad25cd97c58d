#include "app/processsetup.h"

#include <QByteArray>
#include <QtGlobal>

#include <malloc.h>
#include <time.h>
#include <unistd.h>

namespace Quor::Ferlo {

namespace {
// Kept free at the top of the heap before any is handed back.
constexpr int keptHeapBytes = 256 * 1024 * 1024;
// Blocks from this size on are mapped on their own (glibc's dynamic upper bound).
constexpr int mappedBlockBytes = 32 * 1024 * 1024;
} // namespace

void allowWebViewForUser(unsigned effectiveUserId)
{
    // Chromium will not run its sandbox as root; a value someone set is theirs.
    if (effectiveUserId == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", QByteArrayLiteral("1"));
}

void quietGenericBearer()
{
    if (!qEnvironmentVariableIsSet("QT_EXCLUDE_GENERIC_BEARER"))
        qputenv("QT_EXCLUDE_GENERIC_BEARER", QByteArrayLiteral("1"));
}

void setUpProcess()
{
    if (!qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
        tzset();
    }
    mallopt(M_MMAP_THRESHOLD, mappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, keptHeapBytes);
    allowWebViewForUser(unsigned(geteuid()));
    quietGenericBearer();
}

} // namespace Quor::Ferlo
