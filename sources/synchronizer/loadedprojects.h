#pragma once

#include "bam/root.h"
#include "synchronizer/kpzdataloader.h"

#include <QByteArray>
#include <QSharedDataPointer>

namespace Quor::Ferlo::Synchronizer {

// The projects loaded in this process, each under the archive bytes it was
// read from. The in-process gateway publishes the project it loaded; a later
// load of the same bytes (the session's, over the in-process connection)
// takes the record sections already read instead of reading them again, so
// their records are held once.
//
// Ownership: a published root stays alive while it is published and while
// any taker holds its records (shared, read-only: a holder that writes to a
// record detaches a copy of its own). The publisher withdraws it when it
// releases the project; takers keep what they took.
// Threads: every call is safe from any thread.
class LoadedProjects
{
public:
    struct Loaded
    {
        QSharedDataPointer<Bam::Root> root; // null when nothing matched
        SectionFlags sections;              // the sections read into root
    };

    // Publishes (or replaces) owner's project, read from archive.
    static void publish(const void *owner, const QByteArray &archive, const QSharedDataPointer<Bam::Root> &root,
                        SectionFlags sections);
    // Removes owner's project; nothing when it has none.
    static void withdraw(const void *owner);
    // A published project read from exactly these bytes.
    static Loaded find(const QByteArray &archive);
};

} // namespace Quor::Ferlo::Synchronizer
