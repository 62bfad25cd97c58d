#pragma once

#include "app/qloader.h"
#include "bam/entitykinds.h"
#include "bam/root.h"
#include "synchronizer/loadfailure.h"

#include <QByteArray>
#include <QFlags>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>

#include <functional>

namespace Quor::Ferlo::Synchronizer {

// The parts of a project a loader is asked for.
class FirmwareParts
{
    Q_GADGET
public:
    enum Enum : int {
        Equipment = 1, // engineries and subgineries
        Hardware = 2,  // servers, managers and providers
        Other = 4,     // models, locations, users, custom types and values, geometry
    };
    Q_ENUM(Enum)
};
using FirmwarePartFlags = QFlags<FirmwareParts::Enum>;
using SectionFlags = QFlags<Bam::EntityType::Enum>;

// Reads a project archive (.kpz, a ZIP held in memory) into a project root on
// a loader thread: "header.json" always, the section files that the asked-for
// parts select, and, with unpackMedia, every other member into the per-run
// folder (sessionFolder()) after cleaning it ("*.log" files stay).
//
// Invariants: the archive bytes are not copied and must outlive the run;
// nothing is written outside the per-run folder (a member whose name is
// absolute, has a ".." step or resolves outside it is refused and reported);
// an archive whose members claim more than archiveLimit() bytes in all is
// refused before anything is inflated or the folder is touched, and one whose
// members turn out to hold more than they claim is refused while it is read
// (KpzMembers); media files go to disk in chunks; a section's records are
// parsed and filled one at a time where a scan finds them (JsonSectionScan),
// so its whole parsed document never exists; a section document without its
// list ends the load as failed, while a section whose text is not JSON is
// read as empty and the load goes on (unreadSections names it).
class KpzDataLoader : public QLoader
{
    Q_OBJECT

public:
    // Settings key (in "pavik.conf") of the limit on the unpacked size of an
    // archive, in bytes; defaultArchiveLimit when absent or not positive.
    static const char archiveLimitKey[];
    static constexpr qint64 defaultArchiveLimit = qint64(512) * 1024 * 1024;

    KpzDataLoader(QEventLoop *loop, const QByteArray *data, FirmwarePartFlags parts, bool unpackMedia);

    // The section bits a set of parts selects.
    static SectionFlags sectionsOf(FirmwarePartFlags parts);
    // Member name to section bit; 0 for members that are never read nor unpacked.
    static const QMap<QString, unsigned int> &sectionFileMap();
    // The limit as configured in the settings file.
    static qint64 configuredArchiveLimit();

    // What runs after every successful load, on the loader thread: the
    // object model installs its demo-data preloads here (each must do
    // nothing when its data is already in memory). Set once at start-up.
    static void setAfterLoadHook(std::function<void()> hook);

    SectionFlags sections() const { return m_sections; }
    // Sections the caller has no use for are passed over, not inflated.
    void skipSections(SectionFlags skipped) { m_sections &= ~skipped; }
    bool unpackMedia() const { return m_unpackMedia; }
    qint64 archiveLimit() const { return m_archiveLimit; }
    void setArchiveLimit(qint64 bytes) { m_archiveLimit = bytes; }

    // The root being filled; the caller takes it after a successful run.
    QSharedDataPointer<Bam::Root> root() const { return m_root; }
    // Why the last read failed; empty after a successful one.
    QString errorText() const { return m_error; }
    // The same as the user is told; None after a successful read.
    LoadFailure failure() const { return m_failure; }
    // The sections whose text was not JSON, read as empty, in archive order
    // (SectionUnreadable: the member and the parser's reason).
    const QVector<LoadFailure> &unreadSections() const { return m_unread; }
    // The sections asked for, less those read as empty for text that was
    // not JSON.
    SectionFlags readSections() const;

    // The load itself (also callable without a thread): false when the
    // bytes are not an archive, the archive is refused or a section fails.
    bool readArchive();

protected:
    // The loader body: readArchive, then the after-load hook. A failed read
    // throws std::runtime_error with errorText().
    void load() override;

private:
    bool fail(const QString &text, const LoadFailure &failure);

    SectionFlags m_sections;
    const QByteArray *m_data;
    bool m_unpackMedia;
    QSharedDataPointer<Bam::Root> m_root;
    qint64 m_archiveLimit;
    QString m_error;
    LoadFailure m_failure;
    QVector<LoadFailure> m_unread;
};

} // namespace Quor::Ferlo::Synchronizer
