#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct zip;

namespace Quor::Ferlo::Synchronizer {

// The members of a project archive (a ZIP), read under a limit on what they
// unpack to. The project loader and the kpz tool share these rules.
//
// Invariants: opening lists the members with the sizes they claim and sums
// the claims, so an archive that claims more than the limit is refused
// before anything is inflated (claimsTooMuch); reading a member inflates at
// most what it claims and what is left of the limit (budget), so a member
// that holds more than it claims is refused while it is read, and the bytes
// read over all members never pass the limit. Members are read in chunks:
// nothing needs the whole archive or a whole member in memory.
//
// Not thread-safe; one reader per thread.
class KpzMembers
{
public:
    struct Member
    {
        quint64 index;
        QString name; // as stored (UTF-8), compared case-sensitively
        qint64 size;  // as the archive claims it; -1 when it does not say
    };
    enum class Read {
        Ok,
        Failed,   // the member cannot be inflated, or the sink refused a chunk
        TooLarge, // it holds more than its claim or than is left of the limit
    };
    // Takes each inflated chunk in order; false stops the read as failed.
    using Sink = std::function<bool(const char *data, qint64 length)>;

    explicit KpzMembers(qint64 limit);
    ~KpzMembers();
    KpzMembers(const KpzMembers &) = delete;
    KpzMembers &operator=(const KpzMembers &) = delete;

    // An archive held in memory: not copied, it must outlive this reader.
    bool openBuffer(const QByteArray &bytes);
    // An archive file, read from disk as the members are; error tells why not.
    bool openFile(const QString &path, QString *error = nullptr);

    // File members in archive order (folder entries, "name/", apart).
    const QVector<Member> &files() const { return m_files; }
    const QStringList &folders() const { return m_folders; }
    // The claims of all file members summed.
    qint64 claimed() const { return m_claimed; }
    qint64 limit() const { return m_limit; }
    bool claimsTooMuch() const { return m_claimed > m_limit; }
    // What is left of the limit after the members read so far.
    qint64 budget() const { return m_budget; }
    // The most the last member read could hold (for the report of TooLarge).
    qint64 lastBound() const { return m_lastBound; }

    Read read(const Member &member, const Sink &sink);
    // Into memory: also bounded by what one byte array can hold.
    Read read(const Member &member, QByteArray &bytes);

private:
    Read read(const Member &member, qint64 cap, const Sink &sink);
    void list();

    zip *m_zip = nullptr;
    qint64 m_limit;
    qint64 m_budget;
    qint64 m_claimed = 0;
    qint64 m_lastBound = 0;
    QVector<Member> m_files;
    QStringList m_folders;
};

// Where a member may be written under root, the canonical path of an
// existing folder. Names may hold folders ("media/a.png", separators "/" or
// "\"), made as needed; a name that is absolute, has a ".." step or is empty,
// a step or file that resolves outside root, a file that is a symbolic link,
// or (with one step) a name in keptNames is refused.
//
// The path to write, or a null string: with reason set when the name is
// refused, with reason empty when a folder could not be made or a file is in
// the way of one.
QString kpzMemberTarget(const QString &root, const QString &name, const QStringList &keptNames, QString &reason);
// The same for a folder entry ("media/"): the folder, made under root.
QString kpzFolderTarget(const QString &root, const QString &name, QString &reason);

} // namespace Quor::Ferlo::Synchronizer
