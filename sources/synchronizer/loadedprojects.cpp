/*
 * Keeps a process-wide list of loaded projects so that a second load of the same archive bytes can
 * take over the sections already read. The list and its mutex are function-local statics, and
 * publishing, withdrawing and finding hold the mutex while they touch the list. Publishing and
 * withdrawing go by owner, finding goes by content.
 */
#include "synchronizer/loadedprojects.h"

#include <QMutex>
#include <QMutexLocker>
#include <QVector>

namespace Quor::Ferlo::Synchronizer {

namespace {

struct PublishedProject
{
    // Compared as an address only, never dereferenced; one owner has at most one entry.
    const void *owner = nullptr;
    QByteArray archive; // shares the publisher's bytes
    LoadedProjects::Loaded loaded;
};

QMutex &publishedMutex()
{
    static QMutex mutex;
    return mutex;
}

// A handful at most: one per in-process gateway.
QVector<PublishedProject> &publishedProjects()
{
    static QVector<PublishedProject> projects;
    return projects;
}

} // namespace

void LoadedProjects::publish(const void *owner, const QByteArray &archive, const QSharedDataPointer<Bam::Root> &root,
                             SectionFlags sections)
{
    QMutexLocker lock(&publishedMutex());
    QVector<PublishedProject> &projects = publishedProjects();
    for (PublishedProject &project : projects) {
        if (project.owner == owner) {
            project.archive = archive;
            project.loaded = Loaded{root, sections};
            return;
        }
    }
    projects.append(PublishedProject{owner, archive, Loaded{root, sections}});
}

void LoadedProjects::withdraw(const void *owner)
{
    // Released outside the lock: the last reference may free a large project.
    PublishedProject released;
    {
        QMutexLocker lock(&publishedMutex());
        QVector<PublishedProject> &projects = publishedProjects();
        for (int i = 0; i < projects.size(); ++i) {
            if (projects.at(i).owner == owner) {
                released = projects.takeAt(i);
                break;
            }
        }
    }
}

LoadedProjects::Loaded LoadedProjects::find(const QByteArray &archive)
{
    QMutexLocker lock(&publishedMutex());
    for (const PublishedProject &project : qAsConst(publishedProjects())) {
        // Entries published without a root are passed over, so a non-null root in the result means
        // a match. Different sizes rule an archive out before its bytes are compared.
        if (project.loaded.root && project.archive.size() == archive.size() && project.archive == archive)
            return project.loaded;
    }
    return Loaded();
}

} // namespace Quor::Ferlo::Synchronizer
