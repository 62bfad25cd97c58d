#pragma once

#include <functional>

namespace Quor::Ferlo::Logic::Entities {

// The journal's query settings, each at least 1: a value below 1 (a zero page
// limit would page for ever) is reported once and replaced by its default.
struct JournalSettings
{
    int pageQueryLimit = 100;
    int rawQueryLimit = 1000;
    int pendingQueryTimeout = 30000; // ms
    bool useInternalChartKey = true;

    // From the installed provider, else the running application's settings,
    // else the defaults; in every case each limit is at least 1.
    static JournalSettings current();
    // Tests supply their own settings; an empty function restores the default.
    static void setProvider(std::function<JournalSettings()> provider);
};

} // namespace Quor::Ferlo::Logic::Entities
