/*
 * Resolves the journal limits afresh on every call and caches nothing here. The values come from
 * one source, the installed function or else the application's options, and then each limit passes
 * the same lower-bound check.
 */
#include "logic/entities/history/journalsettings.h"

#include "system/coreoptions.h"

#include <QDebug>

namespace Quor::Ferlo::Logic::Entities {

namespace {

// Zero and negatives give the fallback: value 0 with fallback 100 returns 100, while 1 passes
// unchanged. The caller owns the flag, one per key, so a bad page limit does not silence the
// warning for a bad timeout.
int atLeastOne(int value, int fallback, const char *key, bool &reported)
{
    if (value >= 1)
        return value;
    if (!reported) {
        reported = true;
        qWarning().noquote() << QStringLiteral("%1 below 1 (%2), using %3").arg(QLatin1String(key)).arg(value).arg(fallback);
    }
    return fallback;
}

std::function<JournalSettings()> &provider()
{
    static std::function<JournalSettings()> installed;
    return installed;
}

} // namespace

JournalSettings JournalSettings::current()
{
    static bool pageReported = false;
    static bool rawReported = false;
    static bool timeoutReported = false;
    JournalSettings settings;
    if (provider()) {
        // The returned struct replaces all four fields; the application's options are not
        // consulted for those it left at their defaults.
        settings = provider()();
    } else if (const System::CoreOptions *options = System::CoreOptions::instance()) {
        settings.pageQueryLimit = options->pageQueryLimit();
        settings.rawQueryLimit = options->rawQueryLimit();
        settings.pendingQueryTimeout = options->pendingQueryTimeout();
        settings.useInternalChartKey = options->useInternalChartKey();
    }
    settings.pageQueryLimit = atLeastOne(settings.pageQueryLimit, 100, "Logging/PageQueryLimit", pageReported);
    settings.rawQueryLimit = atLeastOne(settings.rawQueryLimit, 1000, "Logging/RawQueryLimit", rawReported);
    settings.pendingQueryTimeout =
        atLeastOne(settings.pendingQueryTimeout, 30000, "Logging/PendingQueryTimeout", timeoutReported);
    return settings;
}

void JournalSettings::setProvider(std::function<JournalSettings()> installed)
{
    provider() = std::move(installed);
}

} // namespace Quor::Ferlo::Logic::Entities
